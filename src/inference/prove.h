// The proof of rule bodies: a stored body proved goal by goal against the
// built-in commands, functions and logical expressions and the clauses of
// the knowledge base, with conjunction, disjunction, negation, "call", cut
// and variable goals.
//
// The proof is a machine, not a recursion of C++ calls: the goals still to
// prove are frames in an array (each names the frame to go on with), the
// pending alternatives are choice points in another, and backing out of a
// choice undoes the store to its mark and drops the frames made since. A
// cut drops the choice points above its barrier. So a rule that calls
// itself a hundred thousand goals deep needs heap, not stack, and a
// repeat/fail loop runs in constant memory. Past kMaxProofFrames frames or
// choice points (half a million; a goal takes one to three) the run stops
// with err_code::kProofTooDeep; past kMaxProofBytes of live cells, trail,
// frames and choice points together, as taken from the system, or past
// kMaxLiveCells cells (a proof that is broad rather than deep, or whose
// goals are large) with err_code::kProofTooLarge. So one sentence makes a
// few hundred megabytes resident at most; once the outermost proof that used
// many of them has ended, however it ended, the allocator's free memory goes
// back to the system, and only what is kept for the next proof on purpose
// stays (the first live cells, kKeptLiveCells, and some spare stacks).
//
// Each knowledge-base goal takes its candidate clauses at once (the word
// index's cursors are back where they were before the first body goal
// runs, whatever happens later) and the choice point owns that list, so a
// cut or a first-proof caller simply drops it.
//
//   // Every proof of a question, each as the instantiated body:
//   unify_body1(sc("s", args), new_env(), [&](const Term& body) { answer(body); return kNext; });
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "inference/live.h"
#include "runtime/function_ref.h"
#include "runtime/term.h"

namespace lumden::inference {

namespace err_code {
inline constexpr int kProofTooDeep = 1314;
inline constexpr int kProofTooLarge = 1315;
}  // namespace err_code

inline constexpr std::uint32_t kMaxProofFrames = 1u << 19;
inline constexpr std::size_t kMaxProofBytes = std::size_t{384} << 20;

// unify_body1 mode 1: every proof of the body in the environment, in proof
// order, each given as the instantiated body. The callback's kStop keeps the
// bindings of that proof; running out leaves the store as it was.
bool unify_body1(const Term& body, Live env, Yield<const Term&> proof);
// The first proof only; its bindings stay.
bool prove_first(const Term& body, Live env);
// trace_call: the goal (name, live arguments) of a logical expression's "s"
// (a statement) or "fun" (a built-in function used as a condition) proved
// by a machine of its own; the first proof decides and its bindings stay.
bool prove_goal(const std::string& name, Live args);

// Forward inference: every conclusion of the stored rules (the clauses
// whose body is not a("true")), rule by rule in the knowledge base's order,
// proof by proof: c(Name, Args) with each proof's bindings. A cut in a body
// commits the whole walk. Mode 0 reads every chain that clause() reads,
// mode 1 the one named chain.
bool frw_inf(Yield<const Term&> conclusion);
bool frw_inf(std::string_view chain, Yield<const Term&> conclusion);

// One trace line for a sentence: "\n", the prefix and the English text,
// then the wait for Continue or Break. The text, or "" after "Trace error.".
std::string showtrace1(const Term& sent, const std::string& prefix);

// A proof is running (it may be waiting in the trace or in a built-in's
// wait): what would free the knowledge base or the store under it (a
// second GO, loading, erasing or closing the knowledge base, Exit) must be
// refused or deferred while this holds.
bool proof_running();

// The clauses of the knowledge base are taken again at the next goal (the
// engine keeps the list with Indexing off while nothing changes it).
void kb_changed();

// Whether the proof takes the clauses of the store in their compiled form
// (numbered variables: always, with Indexing off) or unifies and proves each
// from its stored form, as it does with Indexing on. The program never turns
// it off; it is the one way to hold the compiled form to the proofs of the
// stored form over the same clauses, which the proof's tests do.
void compile_clauses(bool on);

}  // namespace lumden::inference
