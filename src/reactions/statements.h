// Statement acceptance: what the dialogue does with a statement. Four ways
// are tried in this order, the first that applies takes the sentence:
//
//   - the conscience is on (conscience_flag): the statement is stored in
//     the current work chain, then the rules of the chain "consc_rules"
//     draw their conclusions into the chain "conscience"; "Got it.";
//   - a problem is open (probl_id0): the statement goes to the problem's
//     chain "pr_sp_" + name; the first sentence after "solve problem" (the
//     problem's goal) keeps its own type, even a question; "Accepted.";
//   - a word definition (definitions.h): "Semantics accepted.";
//   - an ordinary statement, stored in the work chain of the current
//     section (by default "general") as c(Head, a("true")); "Accepted.".
//
// Stored heads have the statement type s("n") ("!" is not kept).
#pragma once

#include <optional>

#include "runtime/term.h"

namespace lumden::reactions {

// Takes the sentence as above and writes its reply; false, with nothing
// stored or written, when it is not a statement to store here.
bool ins_statem(const Term& sent);

// The conscience: passes of forward inference over "consc_rules", each
// conclusion not yet in "conscience" appended there (and seen by the proofs
// that follow), until a pass finds nothing new. Rules that never reach that
// point are stopped, with the message kConscBound, after kMaxConscPasses
// passes or kMaxConscConclusions new conclusions for one statement,
// whichever comes first; what was stored stays.
void insert_consc();
inline constexpr int kMaxConscPasses = 100;
inline constexpr int kMaxConscConclusions = 1000;
inline constexpr const char* kConscBound = "Conscience stopped: its rules reach no end.";

// The type to store for a sentence of an open problem: its own type for the
// first sentence after "solve problem" (probl_flag, consumed), s("n") for a
// statement, nothing for a question or an imperative.
std::optional<Term> chk_get_probl(const Term& type);

}  // namespace lumden::reactions
