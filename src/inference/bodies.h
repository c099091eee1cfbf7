// Structural matching of rule bodies: a stored body related to a live one
// goal by goal, without proving it. The conjunction "," of exactly two
// goals is walked; every other goal (a compound, a variable goal v(Name),
// an atom, the empty body a("true")) is made live or matched as a term, so
// the goals inside ";", "not" and the like are plain arguments here.
//
// The environment is the one the clause's head was made live in (or is
// matched in), so a variable of the head and of the body is one cell.
//
//   Live env = new_env();
//   Live head = *unify_term1(stored_head, env);
//   Live body = *unify_bodies(stored_body, env);    // mode 1
//   unify_bodies(body, other_stored_body, env);     // mode 2: does it match?
#pragma once

#include <optional>

#include "inference/live.h"
#include "runtime/term.h"

namespace lumden::inference {

// Mode 1: the live body of a stored one; nothing for a body with a
// conjunction-level part of another shape (a formula l(...), say), or
// whose goal arguments have no live form.
std::optional<Live> unify_bodies(const Term& stored, Live env);
// Mode 2: the live body matches the stored one (the goals' names exactly,
// their arguments by the full unification; a stored variable goal always
// matches, entered by name into env). A failure leaves the store as it was.
bool unify_bodies(Live live, const Term& stored, Live env);

}  // namespace lumden::inference
