// Proving a question against the knowledge base: the one proof step of
// every answer (yes/no, full and short, adverbial, amounts).
//
//   Live env = new_env();
//   proc_unif(question, env, [&](const Term& answer) { write(answer); return kNext; });
#pragma once

#include "inference/live.h"
#include "runtime/function_ref.h"
#include "runtime/term.h"

namespace lumden::inference {

// Each solution of the question as a sentence, in proof order, with the
// bindings of the question's variables in env while the callback runs. A
// simple question s(Subj, Pred, Type) is proved as the statement
// s(Subj, Pred, s("n")) and answered by a statement; a compound b([s(...),
// ...]) as the conjunction of its clauses, the first one a statement, and
// answered by the instantiated conjunction (pred(",", ...)). Any other
// sentence has no solution.
bool proc_unif(const Term& question, Live env, Yield<const Term&> answer);

// A yes/no question: true at its first solution (nothing is written).
bool prove_yes_no(const Term& question);

}  // namespace lumden::inference
