// Sentences, rule bodies, compound sentences, sentence types and the
// sentence parts of short answers.
#include <vector>

#include "terms/conv_util.h"
#include "terms/convert.h"
#include "terms/helpers.h"
#include "terms/sentence_types.h"

namespace lumden::terms {

using namespace conv;

namespace to_generic {

std::optional<Term> sent_list(const Term& s) {
  if (s.is(alt::s, 3)) {
    Terms parts;
    parts.reserve(3);
    if (!add(parts, subjp_list, s.arg(0)) || !add(parts, predp_list, s.arg(1)) ||
        !add(parts, senttype_list, s.arg(2)))
      return std::nullopt;
    return gc<"s">(std::move(parts));
  }
  // The term inside l(..) is already generic and goes over unchanged.
  if (s.is(alt::l, 1)) return gc<"l">({s.arg(0)});
  // The forms left to convert have a name and one more argument. Asking for a string first keeps
  // out a rule c(cla, clal), which also has two arguments.
  if (s.arity() == 2 && s.arg(0).is_str()) {
    const Term& name = s.arg(0);
    if (s.is(alt::comm, 2)) {
      auto inner = sent_list(s.arg(1));
      if (!inner) return std::nullopt;
      // The three command forms all become a comm(name, list) inside a wrapper, and only the
      // wrapper's name tells them apart later. Here the list holds the one converted sentence:
      // comm("X", S) becomes comm(comm("X", [S'])).
      return gc<"comm">({t::f(alt::comm, {name, t::l({std::move(*inner)})})});
    }
    if (s.is(alt::comm1, 2)) {
      auto args = tokl_terml(s.arg(1));
      if (!args) return std::nullopt;
      return gc<"comm1">({t::f(alt::comm, {name, std::move(*args)})});
    }
    if (!s.arg(1).is_list()) return std::nullopt;
    if (s.is(alt::comm2, 2)) return gc<"comm2">({t::f(alt::comm, {name, s.arg(1)})});
    if (s.is(alt::fun, 2)) return gc<"fun">({t::f(alt::fun, {name, s.arg(1)})});
    // A predicate gets no wrapper: its own name becomes the name of the generic compound, and the
    // last line of from_generic::sent_list turns it back.
    if (s.is(alt::pred, 2)) return t::f(alt::c, {name, s.arg(1)});
  }
  return std::nullopt;  // n, a rule c(..), a compound sentence b(..)
}

std::optional<Term> body_list(const Term& clal) {
  if (!clal.is_list()) return std::nullopt;
  Terms heads;
  heads.reserve(clal.elements().size());
  for (const Term& e : clal.elements())
    if (!add(heads, sent_list, cla_sent(e))) return std::nullopt;
  // The chain is built from the back, since each link holds the rest: [A, B] becomes ","(A',
  // ","(B', true)), and an empty list is just true.
  Term chain = ga<"true">();
  for (auto it = heads.rbegin(); it != heads.rend(); ++it) chain = gc<",">({*it, chain});
  return chain;
}

std::optional<Term> csent_list(const Term& s) {
  if (s.is(alt::b, 1))
    if (auto chain = body_list(s.arg(0))) return chain;
  return sent_list(s);
}

std::optional<Term> senttype_list(const Term& st) {
  // The typed s(kind) is written as st, because the generic name s already belongs to the sentence
  // itself.
  if (const std::string* kind = single_text(st, alt::s)) return gc<"st">({ga(*kind)});
  if (const std::string* kind = single_text(st, alt::q)) return gc<"q">({ga(*kind)});
  if (st.is(alt::o, 0)) return ga<"or">();
  return std::nullopt;
}

}  // namespace to_generic

namespace from_generic {

namespace {

// The comm(name, list) term that the command sentences wrap, or nullptr.
const Term* inner_comm(const Terms& items) {
  // The list must not be empty; the callers take it from c_args with a count of one.
  const Term& c = items[0];
  return c.is(alt::comm, 2) && c.arg(0).is_str() && c.arg(1).is_list() ? &c : nullptr;
}

}  // namespace

std::optional<Term> sent_list(const Term& g) {
  return sent_list(g, [](PartConv f, const Term& x) { return f(x); });
}

// The caller's function is handed the converter and the term for subject, predicate and sentence
// type, and decides how each is run. It does not reach the sentence inside a command, which goes
// through the plain overload.
std::optional<Term> sent_list(const Term& g, FunctionRef<std::optional<Term>(PartConv, const Term&)> part) {
  const std::string* name = c_name(g);
  if (!name) return std::nullopt;
  if (const Terms* a = c_args(g, "s", 3)) {
    Terms parts;
    parts.reserve(3);
    auto add_part = [&](PartConv f, const Term& x) {
      std::optional<Term> r = part(f, x);
      if (r) parts.push_back(std::move(*r));
      return r.has_value();
    };
    // When a part fails there is no return here; the term goes on to the last line.
    if (add_part(subjp_list, (*a)[0]) && add_part(predp_list, (*a)[1]) && add_part(senttype_list, (*a)[2]))
      return t::f(alt::s, std::move(parts));
  }
  if (const Terms* a = c_args(g, "l", 1)) return t::f(alt::l, {(*a)[0]});
  if (const Terms* a = c_args(g, "fun", 1)) {
    const Term& f = (*a)[0];
    if (f.is(alt::fun, 2) && f.arg(0).is_str() && f.arg(1).is_list()) return t::f(alt::fun, {f.arg(0), f.arg(1)});
  }
  if (const Terms* a = c_args(g, "comm", 1)) {
    const Term* c = inner_comm(*a);
    // A comm wrapper must hold exactly one sentence, while comm2 below takes a list of any length
    // as it stands.
    if (c && c->arg(1).elements().size() == 1)
      if (auto inner = sent_list(c->arg(1).elements()[0])) return t::f(alt::comm, {c->arg(0), std::move(*inner)});
  }
  if (const Terms* a = c_args(g, "comm1", 1)) {
    if (const Term* c = inner_comm(*a))
      if (auto toks = tokl_terml(c->arg(1))) return t::f(alt::comm1, {c->arg(0), std::move(*toks)});
  }
  if (const Terms* a = c_args(g, "comm2", 1)) {
    if (const Term* c = inner_comm(*a)) return t::f(alt::comm2, {c->arg(0), c->arg(1)});
  }
  // Any compound not returned above, including one whose parts failed, is kept as a predicate with
  // its name and arguments. So only a term that has no compound name gives nothing.
  return t::f(alt::pred, {g.arg(0), g.arg(1)});
}

std::optional<Term> body_list(const Term& g) {
  Terms clauses;
  const Term* cur = &g;
  // Follows the links in a loop, not by recursion, so a long body does not deepen the stack. The
  // chain must end in the atom true; a bare true gives the empty list.
  while (const Terms* link = c_args(*cur, ",", 2)) {
    auto s = sent_list((*link)[0]);
    if (!s) return std::nullopt;
    auto c = sent_cla(*s);
    if (!c) return std::nullopt;
    clauses.push_back(std::move(*c));
    cur = &(*link)[1];
  }
  if (!is_atom(*cur, "true")) return std::nullopt;
  return t::l(std::move(clauses));
}

std::optional<Term> csent_list(const Term& g) {
  // The body has to be tried first: sent_list would accept a "," link too, as a predicate named
  // ",".
  if (auto parts = body_list(g)) return t::f(alt::b, {*parts});
  return sent_list(g);
}

std::optional<Term> senttype_list(const Term& g) {
  if (const Terms* a = c_args(g, "q", 1))
    if (const std::string* kind = single_text((*a)[0], alt::a)) return t::f(alt::q, {t::s(*kind)});
  if (const Terms* a = c_args(g, "st", 1))
    if (const std::string* kind = single_text((*a)[0], alt::a)) return t::f(alt::s, {t::s(*kind)});
  if (is_atom(g, "or")) return t::f(alt::o);
  return std::nullopt;
}

std::optional<Term> term_list(const Term& g) {
  struct Row {
    const char* name;
    Conv read;
    const char* part;
  };
  static const Row rows[] = {
      {"s", sent_list, "stsent"},         {"sp", subjp_list, "stsubjp"},   {"pp", predp_list, "stpredp"},
      {"do", dirobj_list, "stdirobj"},    {"io", indirobj_list, "stindirobj"}, {"np", nounp_list, "stnounp"},
      {"am", adv_m_list, "stadv_m"},      {"d", determ_list, "stdeterm"},
  };
  // Only the plain phrase names are in the rows. A named form such as fdo, or a term whose row
  // fails, goes on to word_list and is a word or nothing.
  if (const std::string* name = c_name(g)) {
    for (const Row& row : rows)
      if (*name == row.name)
        if (auto part = row.read(g)) return t::f(row.part, {std::move(*part)});
  }
  if (auto word = word_list(g)) return t::f(alt::stword, {std::move(*word)});
  return std::nullopt;
}

}  // namespace from_generic

}  // namespace lumden::terms
