// The command goals of proofs: the commands a rule body or a compound
// sentence holds ("remember:", "forget:", "write:", "forecast:", "run:",
// "behavior:", "contents:" and the assignment ":="), carried out when the
// proof reaches them. Each succeeds once or fails; a command of another
// name, or with arguments of the wrong form, fails without a message.
#pragma once

#include <string>

#include "inference/builtin_calls.h"
#include "inference/live.h"

namespace lumden::functions {

// A goal comm, comm1 or comm2 of the proof: runs the command of its name
// with the goal's arguments (the engine's BuiltinCalls::comm).
bool command_goal(inference::CommandForm form, const std::string& name, inference::Live args);

}  // namespace lumden::functions
