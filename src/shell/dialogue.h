// The dialogue loop: takes one sentence after another out of a text from the
// position `pos`, skips comments, switches the talk partner, sends sentences
// to a remote partner, and hands every other sentence to the analyser and the
// reactions (shell/hooks.h: tokl, parse, reaction) under an error trap.
//
// A sentence ends at ".", "?" or "!" standing as a token of its own (so the
// "." of 3.5 does not end one); quoted strings are skipped whole; text after
// the last end mark is a sentence of its own. The position moves past a
// sentence only when it was handled without failure or error.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lumden {

// Runs the notebook text tmp_str1 from pos to its end or to a stop. The
// caller (GO) has set tmp_str1 and pos and cleared break_flag; afterwards it
// puts the caret at get_err_pos(). A call while a local run is in progress
// (noexit_flag) starts nothing.
void dialogue();
// Runs a text that came from the peer from its start; its answers go back to
// the peer.
void inet_dialogue(const std::string& text);

// The length of the next sentence in the text: up to and including its end
// mark, or up to its last token when no end mark follows. Quoted strings are
// skipped; an unclosed quote writes "\n   Quotation marks not closed.", adds
// edit_flag and counts as an ordinary token.
std::size_t search_endmark(std::string_view text);
// The next sentence from pos in the text; nullopt (after "\nSet cursor in
// front of the sentence." and edit_flag) when only blanks are left.
std::optional<std::string> get_sent(std::string_view text);

// The quoted-string scanner. Given the text after an opening quote: the
// string with its escapes removed (a backslash makes the next character
// literal), the text after the closing quote, and the number of escapes.
struct ScannedString {
  std::string value;
  std::string_view rest;
  int escapes = 0;
  std::size_t raw = 0;  // characters after the opening quote, closing quote included
};
std::optional<ScannedString> find_closing_quote(char quote, std::string_view text);
// As find_closing_quote; without a closing quote it reports "   Quotation
// marks not closed." on a new line, moves pos forward by the running
// position, adds edit_flag and fails (the tokenizer's use).
std::optional<ScannedString> scan_str(int running_pos, char quote, std::string_view text);
// The analyser's error report: the message on a new line, pos moved forward
// by the running position, edit_flag added.
void scan_error(const std::string& message, int running_pos);

// Succeeds for the remote partners "remote_machine" and "remote_user".
bool chk_talk_to1(std::string_view partner);
// The current talk partner ("" when none).
std::string current_talk_to();

}  // namespace lumden
