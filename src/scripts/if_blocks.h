// Conditional blocks: start block: "if"; John is a teacher. ... end block:
// "if". Each block takes the next number of the block-number stack (if_flag)
// and opens the block "if N"; when its condition fails, the sentences up to
// its end are passed over (end_if_flag, chk_end_if).
#pragma once

#include <string>

#include "runtime/term.h"

namespace lumden::scripts {

// Pushes the next block number ("1" when the stack is empty) and gives it.
std::string make_if_flag();
// The start for the clauses [K | Condition]. Always succeeds.
bool if_start(const Terms& clauses);
// The test: the condition b(Clauses) proved, or the skip. Always succeeds.
bool exe_if(const std::string& n, const Term& condition);
// The skip of block N: false for an if end that closes block N.
bool chk_end_if(const std::string& n, const Term& sent);
// The end "end block: "if".": closes a block whose condition failed.
bool if_end();

}  // namespace lumden::scripts
