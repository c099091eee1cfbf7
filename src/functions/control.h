// The functions that steer the dialogue from inside a sentence or rule.
//
//   #stop()             the dialogue run ends before its next sentence
//   #tell("chain")      tells the stored chain (the scripts' tell_o)
//   #beep()             the beep
//   #note(Title, Text)  a note box, each value as English text
//   #goto("here")       the run goes on behind the label "%here." of the
//                       notebook text
//   #trace("on")        the step trace of the proof, "off" to end it
//
// They act on the dialogue run in progress (terms/dialogue_run.h), which the
// proof that calls them does not hand on. goto searches the run's text from its
// start for "%" label "." and moves the run's position behind it; an empty
// label, a label the text does not hold, a run from the peer (whose text is
// not the notebook) and a call between runs make it fail.
#pragma once

namespace lumden::functions {

void install_control();

}  // namespace lumden::functions
