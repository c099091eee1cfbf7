// The command trace: with the trace switch on, a "Try: " line before a
// command (then a wait for Continue) and a "Success: " line after it; and
// the stop requests of the imperative "stop", an undefined script variable
// and the behaviours.
//
// The trace lines go to the message window even while the answer file is
// the current output.
#pragma once

#include <string>

#include "runtime/term.h"

namespace lumden::reactions {

// With trace_flag: writes "\nTry: " and the sentence as English, waits for
// the user's Continue, and gives the English text; without: "".
std::string trace_comm(const Term& sent);
// With trace_flag: writes "\n", prefix and text; without: nothing.
void trace_comm1(const std::string& prefix, const std::string& text);

// A request to stop: while a chain is run or told, stop_flag (the chain runs
// and tellings end at their next step, the dialogue goes on); otherwise
// edit_flag (the dialogue's pass ends after the current sentence). Writes
// nothing: the caller gives its own reply.
void put_stop();

}  // namespace lumden::reactions
