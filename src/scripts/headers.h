// Block headers written with raw tokens: block: "subroutine" "Name".,
// block: "statements" "Section"., block: "rules" "Chain"., block: "compile
// to" "Chain".
#pragma once

#include "runtime/term.h"
#include "terms/dialogue_run.h"

namespace lumden::scripts {

// The "block" command; false for tokens of no header.
bool exe_block1(const DialogueRun& run, const Term& tokens);

}  // namespace lumden::scripts
