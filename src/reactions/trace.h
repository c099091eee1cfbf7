// The command trace: with the trace switch on, a "Try: " line before a
// command (then a wait for Continue) and a "Success: " line after it.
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


}  // namespace lumden::reactions
