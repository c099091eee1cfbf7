// Cycles: start block: "cycle"; "@I"; "1"; "1"; @I < 4. ... end block:
// "cycle"; "@I". The start sets the counter @I and the step @DI (variables
// of the block "cyc @I") and tests the condition; the end adds the step
// and sends the run back to the start, which tests again. When the test
// fails the run goes to the end sentence, or, before the end is known,
// passes over the sentences up to it (end_cycle_flag, chk_end_cycle).
//
// Start and end positions are kept per counter (cycle_pos, end_cycle_pos in
// the notebook text, cycle_cpos, end_cycle_cpos in a chain run). A cycle
// started afresh forgets the end position of any earlier cycle over the
// same counter, so it never jumps to an end sentence that is not its own.
#pragma once

#include <string>

#include "runtime/term.h"
#include "terms/dialogue_run.h"

namespace lumden::scripts {

// The cycle start for the clauses [K, Var, Init, Step | Condition]; false
// for an empty counter, or an initial value or step that is no number.
bool cycle_start(DialogueRun& run, const Terms& clauses);
// The test at the start: the condition b(Clauses) proved, or the way to
// the end sentence. Always succeeds.
bool exe_cycle(DialogueRun& run, const std::string& var, const Term& condition);
// The cycle end for the counter (in capitals); false when the cycle has no
// real counter and step or no start position (the end then closes it).
bool exe_end_cycle(DialogueRun& run, const std::string& var);
// The skip of a cycle whose test failed: false for its own end sentence.
bool chk_end_cycle(const std::string& var, const Term& sent);
// The step's name: "@D" and the counter without its first character.
std::string step_name(const std::string& var);

}  // namespace lumden::scripts
