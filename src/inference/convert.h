// The conversions between stored terms (`sterm`, as the knowledge base, the
// sentence converters and the script variables hold them) and live terms.
//
// The family unify_term1 / unify_terml1 has three modes, told apart here by
// what is given; the live term always comes first, the stored term second
// and the environment last:
//
//   unify_term1(live, env)          -> stored   mode 0: free cells get names
//                                                (the variable generator)
//   unify_term1(stored, env)        -> live     mode 1: v(Name) is the cell the
//                                                environment binds to Name
//   unify_term1(live, stored, env)  -> bool     mode 2: full unification
//                                                (inference/unify.h)
//
// A pending break stops every conversion of a term or sub-term with run
// error 0; a value needed from an unbound cell is run error 1040. A failed
// conversion gives nothing and leaves the store as it found it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "inference/live.h"
#include "runtime/term.h"

namespace lumden::inference {

// ---- mode 0: stored from live -------------------------------------------------

std::optional<Term> unify_term1(Live live, Live env);
std::optional<Term> unify_terml1(Live list, Live env);
// The parts of speech and the integer and string lists (they need no
// environment): an unbound part becomes v with an empty list, an unbound
// list end is closed.
std::optional<Term> unify_part(Live part);
std::optional<Term> unify_refil(Live list);
std::optional<Term> unify_refsl(Live list);
// The noun test: the stored part is n(...) and the live one n(...) or
// unbound (then opened to n with a fresh list).
bool unify_part1(Live part, const Term& stored_part);

// ---- mode 1: live from stored ---------------------------------------------------

std::optional<Live> unify_term1(const Term& stored, Live env);
std::optional<Live> unify_terml1(const Term& stored_list, Live env);
std::optional<Live> live_part(const Term& stored_part);

// The live alternative of a stored part of speech and what it holds: a form
// list (v, n, adj, adv), a group (art, pro) or nothing (pre, c, unknown);
// nothing at all for pt, which has no live twin, and for what is no part.
enum class PartShape : std::uint8_t { forms, group, bare };
struct PartAlt {
  Alt alt;
  PartShape shape;
};
std::optional<PartAlt> part_alt(const Term& stored_part);

// ---- the stored side -------------------------------------------------------------

// The alternatives of `sterm`, in declaration order, and `other` for a term
// of none of them.
enum class S : std::uint8_t {
  v, c, l, n, n1, ml, ll, a, i, r, s, ch, w, e, le, p, fun, pred, comm, no, sck, other,
};
S salt(const Term& t);

// Script variables: the stored value of the first proc_var(Block, Name, V)
// in the order of the running blocks (block_flag facts in table order, then
// the top level ""); nothing when no block holds the name.
std::optional<Term> script_var(const std::string& name);
// Some script variable holds a value (else script_var finds none): the
// proc_var facts, read at every goal and so in line.
const FactDb::KindRef& script_var_facts();
inline bool any_script_var() {
  static const FactDb::KindRef& facts = script_var_facts();
  return !facts.empty();
}

namespace detail {
// The engine's inner forms (no anchoring of the stored term: the caller's
// entry has done it).
std::optional<Term> to_stored(Live live, Live env);
// Mode 0 for its effects alone: the names it gives free cells (the variable
// generator counts on), the list ends it closes, the parts it opens and its
// errors, without the stored term; false where mode 0 fails. The caller
// undoes what it bound, as after mode 0.
bool stored_effects(Live live, Live env);
bool stored_list_effects(Live list, Live env);
// The same in a new environment that nobody reads afterwards, where the
// names given count and not the bindings that hold them; the roots all in
// one such environment.
bool stored_list_effects(Live list);
bool stored_effects_of(const std::uint32_t* roots, std::size_t n);
std::optional<Live> to_live(const Term& stored, Live env);
std::optional<Live> to_live_list(const Term& stored_list, Live env);
// A stored list that mode 1 (in any environment) and then mode 0 give back
// unchanged: it holds no variable, no phrase variable and nothing either
// mode refuses, and is shallow enough that neither can fail on depth; a
// statement's head made live and stored again at its exit is then itself.
bool stores_as_itself(const Term& stored_list);
}  // namespace detail

}  // namespace lumden::inference
