// The chain runner: a named chain of the knowledge base run as a script,
// its stored sentences handed one by one to the reaction dispatcher as if
// the user had typed them.
//
// A run keeps its state in the stack facts of dialogue_state: cur_chain and
// run_chain_flag (added at the front when a run starts, the first of each
// removed when it ends) and cpos (the entry last taken; the first fact is
// the innermost run's). The dialogue run's chain_begins makes the next
// fetch take the chain's first entry, its chain_jumped the entry at the
// first cpos itself (a jump of a block or subroutine has put its target
// there). A stop of the
// dialogue run's chains (DialogueRun::chains_stopped) ends every active run before
// its next sentence; break_flag raises the break (error code 0) there. Runs
// nest: a sentence of a running chain may run another chain, and the outer
// run goes on after it where it was.
//
//   run_chain(run, "chain1");   // returns when the chain has ended
#pragma once

#include <string>
#include "terms/dialogue_run.h"

namespace lumden::scripts {

// Runs the chain until its end, a stop or an error in one of its
// sentences (reported with proc_err_ch). A missing or empty chain runs
// nothing. A break met by the runner itself leaves as RunError(0) after the
// run's facts are removed, so the nearest enclosing trap reports it.
void run_chain(DialogueRun& run, const std::string& chain);

// The report of an error in a chain run: a beep (sound switch on), the
// run's chains stopped and the run halted, the message in an error box, the
// answer file closed.
void proc_err_ch(DialogueRun& run, int code);
// The text of the code for the error box, as the dialogue shows it (from
// "sarvel.err", runtime/error_messages.h): " Break." for code 0.
std::string get_errmsg_ch(int code);

// One more chain run or telling nested in the ones in progress. A chain
// that runs or tells itself, directly or through others, would otherwise
// nest until the stack is gone: past kMaxRunNesting levels, or when the
// nested runs have used kMaxRunStack bytes of stack, the constructor
// throws RunError(1314), which the enclosing sentence reports.
inline constexpr int kMaxRunNesting = 1000;
inline constexpr long kMaxRunStack = 3L << 20;
class RunNesting {
 public:
  RunNesting();
  ~RunNesting();
  RunNesting(const RunNesting&) = delete;
  RunNesting& operator=(const RunNesting&) = delete;
};


}  // namespace lumden::scripts
