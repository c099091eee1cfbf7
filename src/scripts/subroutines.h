// Subroutine calls: "call:" continues the script at the header of the named
// subroutine (block: "subroutine" "Name".) and keeps where to come back;
// the subroutine's end (scripts/compile.h) goes back there.
//
// Return positions are a stack per name: every call adds one in front
// (ret_sub_pos for the notebook text, ret_sub_cpos for a chain run) and
// every end takes the newest, so a subroutine that calls itself comes back
// through every level. A subroutine whose header has not been met yet is
// searched for from the start of the text or chain (call_flag, chk_sub).
#pragma once

#include <string>

#include "runtime/term.h"
#include "terms/dialogue_run.h"

namespace lumden::scripts {

// How many calls of one subroutine may wait for their return at once.
inline constexpr int kMaxCallDepth = 10000;

// The call; `length` is the call sentence's length in the notebook text
// (its blanks before it included). False only in a chain run that has been
// asked to stop while the subroutine must be searched for.
bool exe_call(DialogueRun& run, int length, const std::string& name);
// The jumps: in a chain run (exe_call1, exe_call3 with its return
// position) and in the notebook text (exe_call2).
bool exe_call1(DialogueRun& run, const std::string& name);
void exe_call2(DialogueRun& run, const std::string& name);
bool exe_call3(DialogueRun& run, const std::string& name);
// Moves the run's position past the call sentence, unless a jump has
// fixed it.
void shift_pos1(DialogueRun& run, int length);

// The search for a subroutine's header: false for that header (the command
// then opens the subroutine), true for every other sentence, which is
// passed over.
bool chk_sub(const std::string& name, const Term& sent);

// The header sentence of subroutine `name` in stored form, as a call finds
// it at a recorded entry.
bool is_sub_header(const Term& entry, const std::string& name);

}  // namespace lumden::scripts
