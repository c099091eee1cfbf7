// The built-in functions' start: every group of this library registers its
// clauses in the function table, and the engine's built-in calls
// (inference/builtin_calls.h) are installed: its functions from the table,
// its command goals from functions/command_goals.h. Called once when the
// program starts (again at a restart: each group replaces its clauses).
#pragma once

namespace lumden::functions {

void install_functions();

}  // namespace lumden::functions
