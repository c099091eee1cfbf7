// The functions that steer the dialogue from inside a sentence or rule.
//
//   #stop()             the run ends before its next sentence (edit_flag)
//   #tell("chain")      tells the stored chain (the scripts' tell_o)
//   #beep()             the beep
//   #note(Title, Text)  a note box, each value as English text
//   #goto("here")       the run goes on behind the label "%here." of the
//                       notebook text
//   #trace("on")        the step trace of the proof, "off" to end it
//
// goto searches the notebook text (tmp_str1) from its start for "%" label
// "." and moves the dialogue's position behind it; an empty label, a label
// the text does not hold, and a run from the peer (whose text is not the
// notebook) make it fail.
#pragma once

namespace lumden::functions {

void install_control();

}  // namespace lumden::functions
