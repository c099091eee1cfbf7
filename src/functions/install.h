// The built-in functions' start: every group of this library registers its
// clauses in the function table, and the engine's function slots are
// filled from the table. Called once when the program starts (again at a
// restart: each group replaces its clauses).
#pragma once

namespace lumden::functions {

void install_functions();

}  // namespace lumden::functions
