// The network functions: "#open_inet", "#close_inet", "#inet_protocol",
// "#write_inet" and "#conv_rates" drive the talk with the peer from
// sentences and rules. The talk itself is the shell's (shell/talk.h), which
// stands above them: it installs the Talk below when the program starts.
//
//   #open_inet("client", "127.0.0.1", 50100)   connect (or "server": listen)
//   #inet_protocol("natural")                  the peer runs our messages as dialogue
//   #write_inet("Hello")                       one message to the peer
//   #close_inet()                              close everything: "Closed."
//   #conv_rates("12.5 USD")                    12.5: the number in front of a text
#pragma once

#include <string>
#include <string_view>

namespace lumden::functions {

// What the network functions ask of the talk, which is the shell's and
// stands above them: opening and closing it. The shell installs it with the
// talk; the talk's writes go through the answer output's link to the peer
// (inference/answer_output.h), as the answers to the peer do.
class Talk {
 public:
  virtual ~Talk() = default;
  // Opens the talk: mode "client" or "server", host, port; false after the
  // error's message.
  virtual bool inetmsg_open(const std::string& mode, const std::string& host, int port) = 0;
  // Closes every connection, writes "\nClosed.".
  virtual void inetmsg_close() = 0;
};
Talk& talk();
void set_talk(Talk* talk);

// The first token of the text read as a number, 0.0 when the text is empty
// or begins with anything but a number (a minus sign is a token of its own).
double conv_rates(std::string_view text);

// Registers the five functions in the function table.
void install_net_functions();

}  // namespace lumden::functions
