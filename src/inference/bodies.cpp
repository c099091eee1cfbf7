/*
 * Turns a stored rule body into live cells, or matches one against a live body. Both entries take
 * a mark, anchor the stored term and start a recursive walk, which splits two-part conjunctions
 * and hands other goals' argument lists to unify_terml1. A walk that fails midway leaves its
 * partial work for the entry to undo.
 */
#include "inference/bodies.h"

#include "inference/convert.h"
#include "inference/env.h"
#include "inference/unify.h"
#include "terms/shared_types.h"

namespace lumden::inference {

namespace {

bool is_conj(const Term& g) {
  return g.is(alt::c, 2) && g.arg(0).is_str() && g.arg(0).as_str() == "," && g.arg(1).is_list() &&
         g.arg(1).elements().size() == 2;
}
// Also true of a conjunction, so is_conj is tested first; "," with three goals fails there and is
// taken here as an ordinary goal.
bool is_goal(const Term& g) { return g.is(alt::c, 2) && g.arg(0).is_str() && g.arg(1).is_list(); }
bool is_named(const Term& g, Name alternative) { return g.is(alternative, 1) && g.arg(0).is_str(); }

// The stored body is anchored by the entry, so its strings outlive the cells.
std::optional<Live> live_body(const Term& s, Live env) {
  Deeper d;
  if (is_conj(s)) {
    const Terms& ab = s.arg(1).elements();
    auto a = live_body(ab[0], env);
    if (!a) return std::nullopt;
    auto b = live_body(ab[1], env);
    if (!b) return std::nullopt;
    return make(Alt::c, {c_str(&s.arg(0).as_str()), c_ref(live_list({*a, *b}))});
  }
  if (is_goal(s)) {
    // Only the arguments go through the term conversion: given the whole goal, it could turn
    // c("fx", [s("y")]) into a phrase-variable form.
    auto args = unify_terml1(s.arg(1), env);
    if (!args) return std::nullopt;
    return make(Alt::c, {c_str(&s.arg(0).as_str()), c_ref(*args)});
  }
  // Goes straight to env: unlike in an argument, "_" gets no fresh cell here and no script
  // variable's value is put in.
  if (is_named(s, alt::v)) return emember_by_name(s.arg(0).as_str(), env);
  if (is_named(s, alt::a)) return make(Alt::a, {c_str(&s.arg(0).as_str())});
  return std::nullopt;
}

// The live goal's name and argument list, opening an unbound goal to c.
bool open_goal(Live live, const std::string& name, Live* args) {
  if (!open_to(live, Alt::c)) return false;
  // Dereferenced again, since opening an unbound goal binds its cell to the new structure.
  Live g = deref(live);
  if (!unify_str(slot(g, 0), name)) return false;
  *args = slot(g, 1);
  return true;
}

bool match_body(Live live, const Term& s, Live env) {
  Deeper d;
  if (is_conj(s)) {
    Live args;
    // The goal's name is the stored term's own string: a cell keeps a
    // pointer to the text it is bound to.
    if (!open_goal(live, s.arg(0).as_str(), &args)) return false;
    Live parts[2];
    if (!detail::unify_list_n(args, 2, [&](Live cell_at, std::size_t k) {
          parts[k] = cell_at;
          return true;
        }))
      return false;
    const Terms& ab = s.arg(1).elements();
    // Left before right, so the second goal is matched under the first one's bindings.
    return match_body(parts[0], ab[0], env) && match_body(parts[1], ab[1], env);
  }
  if (is_goal(s)) {
    Live args;
    return open_goal(live, s.arg(0).as_str(), &args) && unify_terml1(args, s.arg(1), env);
  }
  if (is_named(s, alt::v)) return emember_add(binding(s.arg(0).as_str(), live), env);
  if (is_named(s, alt::a)) return open_to(live, Alt::a) && unify_str(slot(deref(live), 0), s.arg(0).as_str());
  return false;
}

}  // namespace

std::optional<Live> unify_bodies(const Term& stored, Live env) {
  Mark m = mark();
  anchor(stored);
  if (auto live = live_body(stored, env)) return live;
  // If the second goal has no live form, the first one's cells and env entries already exist.
  undo(m);
  return std::nullopt;
}

bool unify_bodies(Live live, const Term& stored, Live env) {
  Mark m = mark();
  anchor(stored);
  if (match_body(live, stored, env)) return true;
  undo(m);
  return false;
}

}  // namespace lumden::inference
