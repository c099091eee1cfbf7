// One run of the dialogue over a text: the notebook's text from GO, or a
// text the peer sent. The run is a value that the dialogue makes and hands
// down its road (the analyser, the reactions, the scripts' commands, chain
// runs and tellings); what one function of the road tells the next (the
// sentence failed, a jump moved the position, the chains are to stop) is a
// field of it, not a fact. What outlives the run, what the user sets and what
// the files hold stay in the fact tables (terms/shared_state.h).
//
//   DialogueRun run{text, caret - 1};
//   while (!run.halted) { ... cut the sentence at run.pos, hand it on ... }
#pragma once

#include <string>

namespace lumden {

struct DialogueRun {
  // The text being run.
  std::string text;
  // The characters of the text in front of the next sentence (0: its start).
  int pos = 0;
  // The editor position (from 1) of the first non-blank character of the
  // sentence last handed to the analyser: where the caret goes after the run.
  int sentence_start = 0;
  // A jump (a block, a subroutine call, #goto) has put pos at its target:
  // the sentence that asked for it is not stepped over.
  bool jumped = false;
  // The run stops in front of the next sentence, its position kept where it
  // is: a sentence that failed, an error, a stop of the notebook's run.
  bool halted = false;
  // The chain runs and tellings of the run end before their next entry
  // ("stop." in a chain, a sentence nothing reacts to, an error in a chain).
  bool chains_stopped = false;
  // "pause.": a telling holds before its next entry while the user's
  // events run, until "continue.", a stop or a Break.
  bool paused = false;
  // A chain run or telling has just begun: it takes its chain's first entry
  // next.
  bool chain_begins = false;
  // A jump (a block, a subroutine call) has put the innermost chain run's
  // position at its target: the entry there is taken next, not the one
  // after it.
  bool chain_jumped = false;
  // Where the run's answers go: "ansfile" (the answer file and window, for
  // the notebook's text) or "inet" (back to the peer, for the peer's text);
  // empty for a run a built-in function makes of its own between runs,
  // whose answers go to neither.
  std::string routing = {};
};

// The run in progress, for what reaches it from outside its road: the
// built-in functions and command goals, which the proof calls through
// slots that carry no run (#stop, #goto, #tell, "run:" in a rule), and the
// events handled while it goes on (a timer's handler rule, an error at the
// desktop's boundary). nullptr between runs. Code on the road takes its
// run as an argument instead.
DialogueRun* run_in_progress();

// Runs `step` with the run in progress, or, between runs (a timer's
// handler rule), with a run of its own.
template <class Step>
auto in_run(Step step) {
  if (DialogueRun* run = run_in_progress()) return step(*run);
  DialogueRun own;
  return step(own);
}

// Makes the run the run in progress for the scope's length (the one before
// it comes back at the end).
class RunInProgress {
 public:
  explicit RunInProgress(DialogueRun& run);
  ~RunInProgress();
  RunInProgress(const RunInProgress&) = delete;
  RunInProgress& operator=(const RunInProgress&) = delete;

 private:
  DialogueRun* outer_;
};

}  // namespace lumden
