// Full unification of a stored term with a live term (unify_term1 mode 2):
// the stored term is the pattern, the live term the instance, with the
// sentence vocabulary built in (phrase variables, "and"/"or" lists, words by
// form, tense, base word and "is a", proper names, numbers across integer
// and real, logical expressions, negation, script variables).
//
// The cases are tried in a fixed order, each with its commit point: a case
// that fails before its commit point undoes what it bound and hands on to
// the next; once committed, no later case is tried. Every case takes the
// first result of the steps before its commit point, and none of the steps
// after one has a second result to give (the list and noun-phrase matching,
// the tense matching and the logical expressions all give their first only),
// so the whole unification has at most one result: it succeeds, keeping its
// bindings, or fails, leaving the store as it found it.
//
//   Live env = new_env();
//   Live question = *unify_term1(stored_question, env);   // mode 1
//   Mark m = mark();
//   if (unify_term1(question, stored_statement, new_env())) answer(question);
//   undo(m);                                               // next candidate
#pragma once

#include <optional>

#include "inference/live.h"
#include "runtime/term.h"

namespace lumden::inference {

bool unify_term1(Live live, const Term& stored, Live env);
bool unify_terml1(Live live_list, const Term& stored_list, Live env);

namespace detail {
// A live list against n stored elements, element k matched by elem(cell, k)
// in order: the same length; an unbound live list is opened and an unbound
// end closed to fit. A failure undoes what it bound.
template <class Elem>
bool unify_list_n(Live live_list, std::size_t n, Elem elem) {
  Mark m = mark();
  Live pos = live_list;
  for (std::size_t k = 0; k < n; ++k) {
    pos = deref(pos);
    if (!open_to(pos, Alt::cons)) {
      undo(m);
      return false;
    }
    const Live head = slot(pos, 0);  // the list cell stays where it is, however the store grows
    if (!elem(head, k)) {
      undo(m);
      return false;
    }
    pos = Live{head.id + 1};
  }
  pos = deref(pos);
  if (is_unbound(pos)) {
    bind(pos, c_nil());
    return true;
  }
  if (is_nil(pos)) return true;
  undo(m);
  return false;
}

// A live list against a stored one, element by element by `elem`.
template <class Elem>
bool unify_list_with(Live live_list, const Term& stored_list, Elem elem) {
  if (!stored_list.is_list()) return false;
  const Terms& items = stored_list.elements();
  return unify_list_n(live_list, items.size(), [&](Live v, std::size_t k) { return elem(v, items[k]); });
}

// The inner forms, for the engine's own steps: the stored term is kept
// alive by the caller (see anchor()).
bool unify_term(Live live, const Term& stored, Live env);
bool unify_terml(Live live_list, const Term& stored_list, Live env);
// The live form of the arguments of a stored goal c(Name, Args), as
// unify_terml1(Args, env) makes it; a goal met again is made from its
// compiled form.
std::optional<Live> live_args(const Term& goal, Live env);
}  // namespace detail

}  // namespace lumden::inference
