#include "inference/words.h"

#include "inference/convert.h"
#include "inference/env.h"
#include "inference/unify.h"
#include "terms/shared_state.h"
#include "terms/word_tests.h"
#include "terms/word_values.h"

namespace lumden::inference {

using detail::unify_term;
using detail::unify_terml;

bool spec_un(std::string_view n) { return n == "np" || n == "vp" || n == "io" || n == "am" || n == "d"; }
bool spec_un2(std::string_view n) { return n == "np"; }
bool spec_un3(std::string_view n) { return n == "sc1" || n == "sc11"; }
bool spec_un1_1(std::string_view n) { return n == "fnp1" || n == "fvp1" || n == "fpr"; }

std::optional<std::string_view> spec_un1(std::string_view n) {
  if (n.empty() || n[0] != 'f') return std::nullopt;
  return n.substr(1);
}

// ---- words and parts of speech ---------------------------------------------------

bool unify_refil(Live list, const Term& stored) {
  return detail::unify_list_with(list, stored, [](Live v, const Term& i) { return i.is_int() && unify_int(v, i.as_int()); });
}

bool unify_refsl(Live list, const Term& stored) {
  return detail::unify_list_with(list, stored, [](Live v, const Term& s) { return s.is_str() && unify_str(v, s.as_str()); });
}

bool unify_part(Live part, const Term& sp) {
  auto a = part_alt(sp);
  if (!a) return false;  // pt matches no live part
  Mark m = mark();
  if (open_to(part, a->alt)) {
    Live p = deref(part);
    switch (a->shape) {
      case PartShape::forms:
        if (unify_refil(slot(p, 0), sp.arg(0))) return true;
        break;
      case PartShape::group:
        if (unify_str(slot(p, 0), sp.arg(0).as_str())) return true;
        break;
      case PartShape::bare: return true;
    }
  }
  undo(m);
  return false;
}

bool unify_tense(Live live, const Term& stored) {
  Mark m = mark();
  auto fail = [&] {
    undo(m);
    return false;
  };
  if (!stored.is(alt::w, 4) || !stored.arg(3).is_int() || !stored.arg(1).is_str()) return false;
  const bool stored_future = stored.arg(3).as_int() == 10;
  if (!open_to(live, Alt::w)) return fail();
  Live w = deref(live);
  // The live form is the future (an unbound form code becomes it): the
  // choice is final.
  if (unify_int(slot(w, 3), 10)) {
    if (stored_future && unify_str(slot(w, 1), stored.arg(1).as_str())) return true;
    return fail();
  }
  // Only the stored one is the future: no match.
  if (stored_future) return fail();
  // Neither: by base word.
  if (unify_str(slot(w, 1), stored.arg(1).as_str())) return true;
  return fail();
}

std::optional<std::string> str_un(const Term& stored) { return str_un(stored, salt(stored)); }

std::optional<std::string> str_un(const Term& stored, S alternative) {
  switch (alternative) {
    case S::s:
      if (stored.arg(0).is_str()) return stored.arg(0).as_str();
      return std::nullopt;
    case S::w:
      if ((stored.arg(2).is(alt::n, 1) || stored.arg(2).is(alt::pro, 1)) && stored.arg(1).is_str())
        return stored.arg(1).as_str();
      return std::nullopt;
    case S::p: return word_str(stored);
    default: return std::nullopt;
  }
}

std::optional<std::string> refstr_un(Live live) {
  live = deref(live);
  if (is_unbound(live)) open_to(live, Alt::s);
  const Cell c = cell(deref(live));
  if (c.tag != Tag::st) return std::nullopt;
  switch (c.alt) {
    case Alt::s: return refstr_str(Live{c.x});
    case Alt::w: {
      Live part = deref(Live{c.x + 2});
      if (is_unbound(part)) open_to(part, Alt::pn);
      const Cell pc = cell(deref(part));
      if (pc.tag == Tag::st && (pc.alt == Alt::pn || pc.alt == Alt::ppro)) return refstr_str(Live{c.x + 1});
      return std::nullopt;
    }
    case Alt::p: {
      auto words = unify_refsl(Live{c.x});
      if (!words) return std::nullopt;
      return word_str(t::f(alt::p, {*words}));
    }
    default: return std::nullopt;
  }
}

// ---- noun phrases by meaning --------------------------------------------------------

namespace {

std::vector<Term> facts(const FactKind& kind) { return semantics().all(kind); }

bool both_compounds(const Term& fact) { return salt(fact.arg(0)) == S::c && salt(fact.arg(1)) == S::c; }

// One link A -> B: the question's arguments match B's, and the statement's
// match A's made live in the same environment.
bool through(const Term& a, const Term& b, const Term& stored_args, Live live_args, Live env) {
  Mark m = mark();
  anchor(a);
  anchor(b);
  if (unify_terml(live_args, b.arg(1), env))
    if (auto la = detail::to_live_list(a.arg(1), env))
      if (unify_terml(*la, stored_args, env)) return true;
  undo(m);
  return false;
}

}  // namespace

bool is1_a(const Term& stored, Live live, Live env) {
  if (salt(stored) != S::c) return false;
  Mark m = mark();
  if (!open_to(live, Alt::c)) return false;
  Live live_args = slot(deref(live), 1);
  const Term& stored_args = stored.arg(1);
  // Argument by argument first.
  if (unify_terml(live_args, stored_args, env)) return true;
  // Else through an equality link, either way round, then through an "is a" link.
  // (A snapshot: a link's own steps cannot change the facts, but a copy
  // keeps every Term alive for the anchors.)
  const std::vector<Term> eqs = facts(fact::eq);
  for (const Term& f : eqs)
    if (both_compounds(f) && through(f.arg(0), f.arg(1), stored_args, live_args, env)) return true;
  for (const Term& f : eqs)
    if (both_compounds(f) && through(f.arg(1), f.arg(0), stored_args, live_args, env)) return true;
  const std::vector<Term> iss = facts(fact::is);
  for (const Term& f : iss)
    if (both_compounds(f) && through(f.arg(0), f.arg(1), stored_args, live_args, env)) return true;
  undo(m);
  return false;
}

// ---- lists ----------------------------------------------------------------------------

namespace {

// The separator of a live list element, which must be bound here.
const std::string& live_sep(Live ll) { return refstr_str(slot(ll, 0)); }

// ml(flag, rest) as a new live list, for the rest of the question's list.
Live live_rest(Live ml, Live ll) { return make(Alt::ml, {c_ref(slot(ml, 0)), c_ref(slot(ll, 2))}); }

// The live ml(F, L), L bound to ll(...); nullopt for anything else.
struct LiveLink {
  Live ml, ll;
};
std::optional<LiveLink> live_link(Live live) {
  live = deref(live);
  if (!is_struct(live, Alt::ml)) return std::nullopt;
  Live l = deref(slot(live, 1));
  if (!is_struct(l, Alt::ll)) return std::nullopt;
  return LiveLink{live, l};
}

// The stored list's links: ml(F, ll(Sep, E, R)) gives Sep, E and R.
struct StoredLink {
  const Term* sep;
  const Term* elem;
  const Term* rest;
};
std::optional<StoredLink> stored_link(const Term& list) {
  if (salt(list) != S::ml) return std::nullopt;
  const Term& l = list.arg(1);
  if (salt(l) != S::ll || !l.arg(0).is_str()) return std::nullopt;
  return StoredLink{&l.arg(0), &l.arg(1), &l.arg(2)};
}

Term stored_rest(const Term& list, const Term& rest) { return t::f(alt::ml, {list.arg(0), rest}); }

// An end mark opened or met: the live list is ml(_, end).
bool live_ends(Live live, Alt end) {
  Mark m = mark();
  if (open_to(live, Alt::ml) && open_to(slot(deref(live), 1), end)) return true;
  undo(m);
  return false;
}

}  // namespace

int unify_term_llist_found(Live live, const Term& list, Live env) {
  int found = 0;
  ListWalk w;
  const Term* at = &list;
  Term hold;  // the rest being walked, kept alive
  for (;;) {
    w.step();
    auto link = stored_link(*at);
    if (!link || !is_and(link->sep->as_str())) return found;
    if (unify_term(live, *link->elem, env)) found = 1;
    hold = stored_rest(*at, *link->rest);
    at = &hold;
  }
}

bool unify_term_llist(Live live, const Term& list, Live env) {
  ListWalk w;
  Term hold;
  const Term* at = &list;
  for (;;) {
    w.step();
    auto link = stored_link(*at);
    if (!link || !is_and(link->sep->as_str())) return false;
    Term rest = stored_rest(*at, *link->rest);
    if (unify_term(live, *link->elem, env)) {
      unify_term_llist_found(live, rest, env);
      return true;
    }
    hold = std::move(rest);
    at = &hold;
  }
}

bool unify_llists(Live live, const Term& stored, Live env) {
  check_break();
  Deeper d;
  // The empty live list matches anything.
  if (live_ends(live, Alt::n)) return true;
  Mark m = mark();
  if (auto l = live_link(live)) {
    Live le = slot(l->ll, 1);
    // A free element, positional, against a list without "or".
    if (auto s = stored_link(stored)) {
      if (stored.arg(0).is_int() && stored.arg(0).as_int() == 0 && is_unbound(le) && is_and(live_sep(l->ll))) {
        Term srest = stored_rest(stored, *s->rest);
        if (unify_llists(live_rest(l->ml, l->ll), srest, env) && unify_term(le, *s->elem, env)) return true;
        undo(m);
      }
    }
    // An and-element must be among the certain elements, then the rest.
    if (is_and(live_sep(l->ll))) {
      if (unify_term_llist(le, stored, env) && unify_llists(live_rest(l->ml, l->ll), stored, env)) return true;
      undo(m);
      return false;
    }
    if (live_sep(l->ll) == "or") {
      // An or-element found is enough;
      if (unify_term_llist(le, stored, env)) return true;
      undo(m);
      // else one of the rest.
      if (unify_llists(live_rest(l->ml, l->ll), stored, env)) return true;
      undo(m);
      return false;
    }
  }
  // An open live list.
  if (live_ends(live, Alt::n1)) return true;
  return false;
}

bool unify_l_s(const std::string& word, const Term& words) {
  if (!words.is_list()) return false;
  for (const Term& w : words.elements())
    if (w.is_str() && w.as_str() == word) return true;
  return false;
}

bool unify_sls(const Term& live_words, const Term& stored_words) {
  if (!live_words.is_list()) return false;
  for (const Term& w : live_words.elements())
    if (!w.is_str() || !unify_l_s(w.as_str(), stored_words)) return false;
  return true;
}

}  // namespace lumden::inference
