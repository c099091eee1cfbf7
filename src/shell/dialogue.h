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

// What the loop asks for each sentence once it has cut it out, and for a
// sentence that goes to a remote partner. The program's steps
// (program_dialogue_steps) are the analyser, the reactions and the talk;
// install_subsystems (shell/subsystems.h) installs them, and a test of the
// loop installs steps of its own (tests/support/dialogue_steps.h). A run
// with no steps installed is a fault of the program (std::logic_error).
class DialogueSteps {
 public:
  virtual ~DialogueSteps() = default;
  // The token list of the text (`offset` blanks stood before it); nullopt
  // when the sentence fails (the tokenizer has said why).
  virtual std::optional<Term> tokens(DialogueRun& run, int offset, const std::string& text) = 0;
  // The sentence term of the tokens of the text; nullopt (after the
  // analyser's report, the run halted) for a sentence that cannot be parsed.
  virtual std::optional<Term> parse(DialogueRun& run, const Term& tokens, const std::string& text) = 0;
  // What the sentence does; false when it could not be handled.
  virtual bool react(DialogueRun& run, int offset, const std::string& text, const Term& sent) = 0;
  // The text to the peer; false when no connection takes it.
  virtual bool send(const std::string& text) = 0;
};
// The steps the loop takes; nullptr: none.
void set_dialogue_steps(DialogueSteps* steps);
// The program's: the previous sentence's readings forgotten, tokl and
// parse_typed (the analyser), reaction (the reactions), and the talk's
// write to the peer.
DialogueSteps& program_dialogue_steps();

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
// a run is in progress (run_in_progress) starts nothing.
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
