// The question cases of reaction: a yes/no question is proved and answered
// " Yes." or " No."; "What do you know about X?" lists the stored
// statements about X in the answer window; every other question is answered
// by the knowledge base into the answer output, and " I don't know." only
// when that answering fails. A yes/no verdict for the peer's sentence is
// also sent back as #msg("Yes") or #msg("No").
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "runtime/term.h"

namespace lumden::reactions {

// The shell's answer window and answer file, which stand above the
// reactions: the shell fills these slots when the program starts.
struct AnswerWindow {
  // clear_txt: empties the answer window unless add_flag holds; false when
  // there is no window to empty. Empty slot: there is no answer window.
  std::function<bool()> clear_txt;
  // clear_txt2 / add_txt1: while answers go to the file, empties the window
  // (whatever add_flag says) / appends the text to it; false when there is
  // no window. Empty slots: nothing is shown.
  std::function<bool()> clear_txt2;
  std::function<bool(const std::string& text)> add_txt1;
  // open_ansstream / close_ansstream: the answer file as the current output
  // and back. Empty: the lines go to the current output.
  std::function<void()> open_ansstream, close_ansstream;
  // stream_str: the answer file's whole text ("" when answers do not go to
  // the file). Empty: "".
  std::function<std::string()> stream_str;
  // chk_write_inet: for a sentence of the peer, sends the text back.
  // Empty: nothing is sent.
  std::function<void(const std::string& text)> chk_write_inet;
};
AnswerWindow& answer_window();

// Cases 31 to 35 in their order; true when one took the question. A sentence
// that is no question is never taken.
bool question_case(const Term& sent);

// The noun-phrase element X of "What do you know about X?" (the first of
// its list); nothing for every other sentence.
std::optional<Term> know_about_subject(const Term& sent);

}  // namespace lumden::reactions
