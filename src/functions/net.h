// The network functions: "#open_inet", "#close_inet", "#inet_protocol",
// "#write_inet" and "#conv_rates" drive the talk with the peer from
// sentences and rules. The talk itself is the shell's (shell/talk.h), which
// stands above them: it fills the slots below when the program starts.
//
//   #open_inet("client", "127.0.0.1", 50100)   connect (or "server": listen)
//   #inet_protocol("natural")                  the peer runs our messages as dialogue
//   #write_inet("Hello")                       one message to the peer
//   #close_inet()                              close everything: "Closed."
//   #conv_rates("12.5 USD")                    12.5: the number in front of a text
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace lumden::functions {

// The talk's opening and closing, which the shell installs with the talk;
// its writes go through the answer output's link to the peer
// (inference/answer_output.h), as the answers to the peer do.
struct NetServices {
  // Opens the talk: mode "client" or "server", host, port; false after the
  // error's message.
  std::function<bool(const std::string& mode, const std::string& host, int port)> inetmsg_open;
  // Closes every connection, writes "\nClosed.".
  std::function<void()> inetmsg_close;
};
NetServices& net_services();

// The first token of the text read as a number, 0.0 when the text is empty
// or begins with anything but a number (a minus sign is a token of its own).
double conv_rates(std::string_view text);

// Registers the five functions in the function table.
void install_net_functions();

}  // namespace lumden::functions
