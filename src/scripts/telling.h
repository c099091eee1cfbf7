// Telling a chain: its entries shown to the user one by one in the answer
// file ("answer.txt" of the work directory) and the answer window, with the
// pause of wait_t after each. The chain's first entry is its heading; its
// statements, imperatives and questions are written as English (told, not
// carried out), its function sentences are carried out, and a "use chapter"
// entry tells the named chapter in turn, nested.
//
// A telling keeps its state in the stack facts of dialogue_state it shares
// with the chain runner: cur_chain and tell_flag (front, the first removed at
// the end) and cpos (the entry last taken), and the dialogue run's
// chain_begins and chain_jumped.
// A stop of the dialogue run's chains (DialogueRun::chains_stopped) ends it before
// its next entry, break_flag raises the break (error code 0) there, and the
// run's pause (DialogueRun::paused) holds it while the user's events run.
//
//   tell_o(run, "Intro");   // returns when the chapter has been told
#pragma once

#include <optional>
#include <string>

#include "runtime/errors.h"
#include "runtime/term.h"
#include "terms/dialogue_run.h"

namespace lumden::scripts {

// wait_tim: waits the wait time (wait_t hundredths of a second) letting the
// user's events run, and gives the processor away between two looks at them;
// returns at once when no wait time is set, and early on Break. The pause of
// a telling and #wait. In a run of the peer's sentence it lasts at most the
// talk's idle timeout (talk_idle_timeout), whatever the wait time: the peer's
// run does not hold this side longer than the peer's silence would.
void wait_tim();

// Tells the chain; returns when the telling has ended (its end, a stop, an
// error reported in its box). A missing or empty chain tells nothing. A
// break met before an entry leaves as RunError(0), the telling's facts
// removed.
void tell_o(DialogueRun& run, const std::string& chain);
// One entry: a function sentence carried out, an imperative or question
// told, a statement or "use chapter" through tell_sent1. False when the
// entry is not told (a rule, a stored sentence that is no statement,
// another command, or answers that do not go to the answer file).
bool tell_sent(DialogueRun& run, const Term& entry, int first_flag);
// The heading rule: the chain's first entry (first_flag 1) gets "\n"
// before it unless mark_head_flag holds, and "\n" after it; any other
// entry clears mark_head_flag.
std::string mark_head(int first_flag, const std::string& text);
// Writes one told text into the answer file and the answer window, then
// waits. False when answers do not go to the answer file.
bool tell_sent5(const DialogueRun& run, const std::string& text);
// The separator question answering writes while a telling is active: at
// an empty answer file it only sets mark_head_flag; otherwise the text goes
// into the file and the window. False when answers do not go to the answer
// file, or after an error (reported in its box).
bool tell_sent3(DialogueRun& run, const std::string& text);

// The report of an error in a telling or a chain run: a beep (sound on),
// the run's chains stopped and the run halted, the message in an error box,
// the answer file closed.
void report_chain_error(DialogueRun& run, const RunError& e);


}  // namespace lumden::scripts
