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

// The quoted-string scanner (find_closing_quote, scan_str) is the analyser's.
#include "analyser/tokens.h"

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

// Succeeds for the remote partners "remote_machine" and "remote_user".
bool chk_talk_to1(std::string_view partner);
// The current talk partner ("" when none).
std::string current_talk_to();

}  // namespace lumden
