// The command sentences (cases 7 to 25 of reaction): "run:", "remember:",
// "forget:", "write:", "contents:", ":=", the block and problem commands.
#pragma once

#include <string>

#include "runtime/term.h"

namespace lumden::reactions {

// Tries the command cases in their order; true when one was taken. A
// command whose shape or handler fails gives false (reaction then ends in
// its last case).
bool command_case(int leading_blanks, const std::string& text, const Term& sent);

}  // namespace lumden::reactions
