// The dialogue loop: takes one sentence after another out of a text from the
// position `pos`, skips comments, switches the talk partner, sends sentences
// to a remote partner, and hands every other sentence to the analyser and the
// reactions under an error trap.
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
#include "runtime/term.h"

namespace lumden {

// The steps a sentence takes once the loop has cut it out, and the way a
// sentence goes to a remote partner. The program's are the analyser (the
// previous sentence's readings forgotten, tokl, then parse), the reactions
// and the talk; a test of the loop puts steps of its own in their place.
class DialogueSteps {
 public:
  virtual ~DialogueSteps() = default;
  // The token list of the text (`offset` blanks stood before it); nullopt
  // when the sentence fails (the tokenizer has said why).
  virtual std::optional<Term> tokens(int offset, const std::string& text);
  // The sentence term of the tokens of the text; nullopt (after the
  // analyser's report and edit_flag) for a sentence that cannot be parsed.
  virtual std::optional<Term> parse(const Term& tokens, const std::string& text);
  // What the sentence does; false when it could not be handled.
  virtual bool react(int offset, const std::string& text, const Term& sent);
  // The text to the peer; false when no connection takes it.
  virtual bool send(const std::string& text);
};
// Puts a test's steps in place; nullptr gives the program's back.
void set_dialogue_steps(DialogueSteps* steps);

// Runs the notebook text tmp_str1 from pos to its end or to a stop. The
// caller (GO) has set tmp_str1 and pos and cleared break_flag; afterwards it
// puts the caret at get_err_pos(). A call while a local run is in progress
// (noexit_flag) starts nothing.
void dialogue();
// Runs a text that came from the peer from its start; its answers go back to
// the peer. A Break asked for before it starts is dropped, as GO drops one;
// a Break during it ends it.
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
