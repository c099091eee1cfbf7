// Behaviours: chains switched on and off by name with the command
// behavior: "on" "X". (run chain X), behavior: "on" "conversation" "X".
// (tell chain X after the answers given so far) and
// behavior: "off" "<any>" "X". (stop what runs and unwind the stack of
// current chains down to X); and the command use chapter: "X"., which
// tells chapter X.
#pragma once

#include <optional>
#include <string>

#include "runtime/term.h"
#include "terms/dialogue_run.h"

namespace lumden::scripts {

// The behaviour command on its raw tokens; false when no form fits or a
// step of the chosen form fails.
bool exe_behav(DialogueRun& run, const Term& tokens);
// Takes the current chains off their stack, innermost first, down to and
// including the first one named `chain`, with one tell_flag each.
void del_behav_flags(const std::string& chain);
// The chapter named by the quoted text that is the sentence's whole
// subject, told nested in any telling in progress; false for any other
// sentence.
bool run_chapt(DialogueRun& run, const Term& sent);
// The name of a string clause: a clause whose subject is one noun element
// whose word is a quoted text.
std::optional<std::string> string_clause_name(const Term& sent);

}  // namespace lumden::scripts
