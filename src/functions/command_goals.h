// The command goals of proofs: the commands a rule body or a compound
// sentence holds ("remember:", "forget:", "write:", "forecast:", "run:",
// "behavior:", "contents:" and the assignment ":="), carried out when the
// proof reaches them. Each succeeds once or fails; a command of another
// name, or with arguments of the wrong form, fails without a message.
#pragma once

#include <string>

#include "inference/live.h"
#include "inference/services.h"

namespace lumden::functions {

// comm (one sentence, live), comm1 (the live generic terms of the
// command's tokens) and comm2 (the variable's name and the expression), by
// command name.
bool comm_goal(inference::CommandGoal which, const std::string& name, inference::Live args);

// Fills the engine's command-goal slot.
void install_command_goals();

}  // namespace lumden::functions
