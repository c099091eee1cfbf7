// The command goals of proofs: the commands a rule body or a compound
// sentence holds ("remember:", "forget:", "write:", "forecast:", "run:",
// "behavior:", "contents:" and the assignment ":="), carried out when the
// proof reaches them. Each succeeds once or fails; a command of another
// name, or with arguments of the wrong form, fails without a message.
#pragma once

#include <string>

#include "inference/live.h"

namespace lumden::functions {

// Fills the engine's command-goal slot: a goal comm, comm1 or comm2 runs the
// command of its name with the goal's arguments.
void install_command_goals();

}  // namespace lumden::functions
