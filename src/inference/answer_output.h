// The answer output: where the answer lines of a run go. For the local
// dialogue they go into "answer.txt" in the work directory and are shown in
// the answer window (the "Description" editor of the Command dialog, the
// window of txt_flag); for a sentence the peer sent they go back to the peer.
//
// An answer is a bracket: open_ansstream, write_stream per line,
// close_ansstream. Inside a local bracket the current output is the answer
// file. The add-answer mode (add_flag) appends to the file and the window.
// The routing of the run in progress, "ansfile" (local) or "inet" (peer),
// tells where answers go; outside a run they go to neither.
//
// The answers of the knowledge base write here, and so does everything above
// them that shows a text in the answer window: the reactions, the tellings
// of the scripts, the built-in functions, the shell.
//
//   open_ansstream();
//   write_stream(" JOHN likes MARY.\n");   // into "answer.txt" and the window
//   close_ansstream();
#pragma once

#include <functional>
#include <string>

#include "runtime/desktop.h"
#include "runtime/function_ref.h"

namespace lumden::inference {

// The answer window (the first txt_flag window); 0 when none is open.
WinHandle answer_window();
// "answer.txt" in the work directory (bare when no work directory is recorded).
std::string answer_file();

void open_ansstream();
void close_ansstream();

// The answer bracket as a scope: open_ansstream on entry, close_ansstream on
// every way out (a close that fails in the destructor is left for the next
// answer to close).
class AnswerStream {
 public:
  AnswerStream() { open_ansstream(); }
  ~AnswerStream();
  AnswerStream(const AnswerStream&) = delete;
  AnswerStream& operator=(const AnswerStream&) = delete;
};
// One answer line: to the peer for a peer run; otherwise to the current
// output, and into the answer window (replacing it unless add_flag holds).
// False when the local line finds no answer window (the line is written).
bool write_stream(const std::string& s);
// To the peer when the run came from the peer; otherwise nothing.
void chk_write_inet(const std::string& s);
// The answer file's whole text ("" when answers do not go to the file).
std::string stream_str();

// The answer stream of the run in progress: its routing ("ansfile" for the
// local dialogue, "inet" for a run from the peer), "" outside a run.
std::string stream_type();

// Writes into the answer file (appended to with add_flag, else emptied
// first; an answer being written around the call keeps its stream open),
// then shows the whole file in the answer window; false when there is no
// answer window (the file is written all the same).
bool write_answer_file(FunctionRef<void()> write);
// The line writer of the "write" commands: a line break and the line into
// the answer file and window when write_to("answer") holds in a local run,
// otherwise (or when the answer window is missing) to the current output.
// Never fails.
void cond_write(const std::string& line);

// The answer window; each fails (false) when there is none.
bool replace_txt(const std::string& s);
bool clear_txt();   // unless add_flag holds
bool clear_txt1();
bool clear_txt2();  // when answers go to the file
bool add_txt(const std::string& s);
bool add_txt1(const std::string& s);  // when answers go to the file

// What the answer output asks of the talk with the peer, which is the
// shell's (shell/talk.h) and stands above every library that answers: the
// link that takes the answers of a sentence the peer sent, and #write_inet,
// back to the peer. The shell installs it when the program starts.
class PeerLink {
 public:
  virtual ~PeerLink() = default;
  // Echoes "\nWrite: " and the text in the message window and sends the
  // text; false when no connection takes it.
  virtual bool write(const std::string& text) = 0;
};
void set_peer_link(PeerLink* link);
// The text to the peer through the link.
bool inetmsg_write(const std::string& text);

}  // namespace lumden::inference
