// The dialogue loop: takes one sentence after another out of a text from a
// position, skips comments, switches the talk partner, sends sentences to a
// remote partner, and hands every other sentence to the analyser and the
// reactions under an error trap. Each run is a value
// (terms/dialogue_run.h): the caller hands the text and the caret in and
// gets back where the run stopped and why.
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
#include "terms/dialogue_run.h"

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
  virtual std::optional<Term> tokens(DialogueRun& run, int offset, const std::string& text);
  // The sentence term of the tokens of the text; nullopt (after the
  // analyser's report, the run halted) for a sentence that cannot be parsed.
  virtual std::optional<Term> parse(DialogueRun& run, const Term& tokens, const std::string& text);
  // What the sentence does; false when it could not be handled.
  virtual bool react(DialogueRun& run, int offset, const std::string& text, const Term& sent);
  // The text to the peer; false when no connection takes it.
  virtual bool send(const std::string& text);
};
// Puts a test's steps in place; nullptr gives the program's back.
void set_dialogue_steps(DialogueSteps* steps);

// How a run ended.
enum class RunEnd {
  not_started,   // a local run was in progress already: nothing ran
  text_done,     // only blanks were left ("Set cursor in front of the sentence.")
  halted,        // a sentence failed, met an error or asked for the stop
  send_failed,   // a sentence could not be sent to the remote partner
};
// What a run did.
struct RunOutcome {
  RunEnd end = RunEnd::not_started;
  // The characters of the text in front of the sentence where it stopped.
  int pos = 0;
  // The editor position (from 1) of the first non-blank character of the
  // last sentence handed to the analyser, in this run or, when this one
  // handed none, the runs before; 0 before any. The caret goes there.
  int caret = 0;
  // The code of the run error that stopped it (0: Break), when one did.
  std::optional<int> error;
};

// Runs the text from the caret (an editor position, from 1) to its end or
// to a stop, its answers going to the answer file and window. A call while
// a local run is in progress (noexit_flag) starts nothing.
RunOutcome dialogue(const std::string& text, int caret);
// Runs a text that came from the peer from its start; its answers go back to
// the peer. A Break asked for before it starts is dropped, as GO drops one;
// a Break during it ends it.
RunOutcome inet_dialogue(const std::string& text);

// The length of the next sentence in the text: up to and including its end
// mark, or up to its last token when no end mark follows. Quoted strings are
// skipped; an unclosed quote writes "\n   Quotation marks not closed.",
// halts the run and counts as an ordinary token.
std::size_t search_endmark(DialogueRun& run, std::string_view text);
// The next sentence from the run's position in its text; nullopt (after
// "\nSet cursor in front of the sentence.", the run halted) when only blanks
// are left.
std::optional<std::string> get_sent(DialogueRun& run);

// Succeeds for the remote partners "remote_machine" and "remote_user".
bool chk_talk_to1(std::string_view partner);
// The current talk partner ("" when none).
std::string current_talk_to();

}  // namespace lumden
