// Compile recording and the ends of the token blocks: while a compile block
// is open every sentence is stored in its chain instead of being acted on,
// until end block: "compile".; end block: "subroutine" "Name". returns from
// a subroutine; the ends of statements and rules blocks restore where new
// statements and rules go.
#pragma once

#include "runtime/term.h"
#include "terms/dialogue_run.h"

namespace lumden::scripts {

// Records the sentence into the compiled chain; false only for the compile
// end, which the command then carries out.
bool chk_compile(const Term& sent);
// "end block" with raw tokens; false for tokens of no such end and for a
// subroutine end that has no way back.
bool exe_end_block1(DialogueRun& run, const Term& tokens);

}  // namespace lumden::scripts
