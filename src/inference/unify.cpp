#include "inference/unify.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <type_traits>

#include "inference/convert.h"
#include "inference/env.h"
#include "inference/eval.h"
#include "inference/words.h"
#include "terms/shared_state.h"
#include "terms/word_values.h"

namespace lumden::inference {

namespace {

using detail::unify_term;
using detail::unify_terml;

// The live side of one step, read once.
struct LiveView {
  Live v;
  Cell c;
  bool bound() const { return c.tag != Tag::unbound; }
  bool is(Alt a) const { return c.tag == Tag::st && c.alt == a; }
  Live at(int k) const { return Live{c.x + static_cast<std::uint32_t>(k)}; }
};

LiveView view(Live v) {
  v = deref(v);
  return LiveView{v, cell(v)};
}

bool tense_on() {
  static const FactDb::KindRef f = dialogue_state().kind_ref(fact::unify_tense_flag);
  return !f.empty();
}

// The live list holds exactly one element (an open list is closed after it).
std::optional<Live> one_element(Live list) {
  if (!open_to(list, Alt::cons)) return std::nullopt;
  list = deref(list);
  Live tail = deref(slot(list, 1));
  if (is_unbound(tail))
    bind(tail, c_nil());
  else if (!is_nil(tail))
    return std::nullopt;
  return slot(list, 0);
}

// The phrase variable's name and the form's shape: c(N, [s(var), ...]).
const std::string* phrase_var_name(const Terms& args) {
  if (args.empty() || salt(args[0]) != S::s || !args[0].arg(0).is_str()) return nullptr;
  return &args[0].arg(0).as_str();
}

// The stored content of a phrase-variable form: the one argument for the
// three names, else c(the name without its "f", the rest).
std::optional<Term> phrase_content(const std::string& name, const Terms& args, bool two_argument_form) {
  if (two_argument_form) {
    if (args.size() != 2 || !spec_un1_1(name)) return std::nullopt;
    return args[1];
  }
  auto rest_name = spec_un1(name);
  if (!rest_name) return std::nullopt;
  Terms rest(args.begin() + 1, args.end());
  Term content = t::f(alt::c, {t::s(*rest_name), t::l(std::move(rest))});
  anchor(content);
  return content;
}

// e(var, value) entered by the find-or-add mode.
bool enter_var(const std::string& var, Live value, Live env) {
  return emember_add(make(Alt::be, {c_str(&var), c_ref(value)}), env);
}

bool in_int_range(double r) { return r >= -2147483648.0 && r <= 2147483647.0; }

bool unify_real(Live v, double r) {
  v = deref(v);
  Cell c = cell(v);
  if (c.tag == Tag::unbound) {
    bind(v, c_real(r));
    return true;
  }
  return c.tag == Tag::real && c.r == r;
}

bool unify_chr(Live v, unsigned char ch) {
  v = deref(v);
  Cell c = cell(v);
  if (c.tag == Tag::unbound) {
    bind(v, c_chr(ch));
    return true;
  }
  return c.tag == Tag::chr && c.c == ch;
}

// The case of a stored simple value: an unbound live term becomes alt(...),
// the live term must be alt(X), and X is unified with the value.
template <class UnifyValue>
bool simple_case(Live live, Alt a, UnifyValue unify_value) {
  if (!open_to(live, a)) return false;
  return unify_value(slot(deref(live), 0));
}

// The stored word w(W, B, P, F) matched exactly.
bool exact_word(Live live, const Term& stored) {
  if (!open_to(live, Alt::w)) return false;
  LiveView l = view(live);
  if (!stored.arg(3).is_int() || !stored.arg(1).is_str() || !stored.arg(0).is_str()) return false;
  return unify_int(l.at(3), stored.arg(3).as_int()) && unify_str(l.at(1), stored.arg(1).as_str()) &&
         unify_str(l.at(0), stored.arg(0).as_str()) && unify_part(l.at(2), stored.arg(2));
}

// A compound no vocabulary case knows: not a phrase of an "and"/"or" list
// or a noun phrase (spec_un), not a subordinate-clause element (spec_un3)
// and not a phrase-variable form (a name spec_un1 knows whose first
// argument is s(Var)). The names are short: their first letters settle most.
bool plain_compound(const std::string& name, const Terms& args) {
  if (name.empty()) return true;
  switch (name[0]) {
    case 'f':
      return args.empty() || salt(args[0]) != S::s || !args[0].arg(0).is_str();
    case 'a': case 'd': case 'i': case 'n': case 's': case 'v': return !spec_un(name) && !spec_un3(name);
    default: return true;
  }
}

// A free cell gets the live copy of the compound.
bool live_copy(Live unbound, const std::string& name, const Term& stored_args, Live env) {
  Mark m = mark();
  if (auto args = detail::to_live_list(stored_args, env)) {
    bind_to(unbound, make(Alt::c, {c_str(&name), c_ref(*args)}));
    return true;
  }
  undo(m);
  return false;
}

// ---- the rules, in their order ------------------------------------------------
//
// One pair of terms is tried against the rules in a fixed order; each rule
// either passes the pair on (what it bound is undone, the next rule is
// tried), takes it (matched), or takes it and fails (a rule that has passed
// its commit point decides alone). The rules that test the stored kind are
// listed for that kind only, so a pair meets only the rules that can take it.

enum class Verdict : std::uint8_t { pass, matched, failed };

// One pair: the live side read once, the stored side taken apart.
struct Pair {
  LiveView l;
  const Term& stored;
  S kind;
  const Terms& sargs;
  Live env;
  Mark m;
  const std::string* cname = nullptr;  // c(Name, Args) with a string name and a list
  const Terms* cargs = nullptr;
  const std::string* var = nullptr;  // the phrase variable of a phrase-variable form
  void next() const { undo(m); }
};

Verdict of(bool ok) { return ok ? Verdict::matched : Verdict::failed; }
Verdict or_pass(bool ok) { return ok ? Verdict::matched : Verdict::pass; }

// A plain compound (see plain_compound) against a free cell or a live
// compound of its name: every rule before the compound's own needs a phrase
// name, a phrase variable, a stored kind or a live kind that is not there,
// so the compound's own rule decides at once.
Verdict plain_compound_shortcut(const Pair& p) {
  if (!p.cname || !(p.l.is(Alt::c) || !p.l.bound()) || !plain_compound(*p.cname, *p.cargs)) return Verdict::pass;
  if (!p.l.bound()) return of(live_copy(p.l.v, *p.cname, p.sargs[1], p.env));
  const Cell nc = cell(deref(p.l.at(0)));
  if (nc.tag != Tag::str || !same_text(nc.s, p.cname)) return Verdict::pass;
  return of(unify_terml(p.l.at(1), p.sargs[1], p.env));
}

// A stored number, string, character or atom against a free cell or a live
// term of its own kind: nothing before its own rule applies (for an atom,
// once the live empty phrases are out of the way).
Verdict simple_value_shortcut(const Pair& p) {
  static constexpr Alt kLive[] = {Alt::i, Alt::r, Alt::s, Alt::ch, Alt::a};
  const S k = p.kind;
  const Alt own = kLive[k == S::i ? 0 : k == S::r ? 1 : k == S::s ? 2 : k == S::ch ? 3 : 4];
  if (p.l.bound() && !p.l.is(own)) return Verdict::pass;
  const Cell v = p.l.bound() ? cell(deref(p.l.at(0))) : Cell();
  if (k == S::a && p.l.bound() && v.tag == Tag::unbound) return Verdict::pass;  // a free live atom
  if (k == S::a && p.l.bound() && v.tag == Tag::str && (*v.s == "n" || *v.s == "n1")) return Verdict::matched;
  const Term& x = p.sargs[0];
  switch (k) {
    case S::i: return or_pass(x.is_int() && simple_case(p.l.v, own, [&](Live c) { return unify_int(c, x.as_int()); }));
    case S::r: return or_pass(x.is_real() && simple_case(p.l.v, own, [&](Live c) { return unify_real(c, x.as_real()); }));
    case S::ch: return or_pass(x.is_char() && simple_case(p.l.v, own, [&](Live c) { return unify_chr(c, x.as_char()); }));
    default: return or_pass(x.is_str() && simple_case(p.l.v, own, [&](Live c) { return unify_str(c, x.as_str()); }));
  }
}

// v("_") matches anything and binds nothing.
Verdict anonymous_variable(const Pair& p) {
  return p.sargs[0].is_str() && p.sargs[0].as_str() == "_" ? Verdict::matched : Verdict::pass;
}

// A phrase whose one argument is matched as an "and"/"or" list.
Verdict phrase_list(const Pair& p) {
  if (!p.cname || !p.l.is(Alt::c) || p.cargs->size() != 1 || !spec_un(*p.cname)) return Verdict::pass;
  if (!unify_str(p.l.at(0), *p.cname)) return Verdict::pass;
  auto arg = one_element(p.l.at(1));
  return or_pass(arg && unify_llists(*arg, (*p.cargs)[0], p.env));
}

// A noun phrase by meaning: argument by argument, else through the semantics.
Verdict noun_phrase_by_meaning(const Pair& p) {
  if (!p.cname || !p.l.is(Alt::c) || !spec_un2(*p.cname)) return Verdict::pass;
  return or_pass(unify_str(p.l.at(0), *p.cname) && is1_a(p.stored, p.l.v, p.env));
}

// A proper name: every word of the question's name is one of the statement's.
Verdict proper_name_words(const Pair& p) {
  if (!p.l.is(Alt::p)) return Verdict::pass;
  auto words = detail::to_stored(p.l.v, p.env);
  return or_pass(words && salt(*words) == S::p && unify_sls(words->arg(0), p.sargs[0]));
}

// A phrase variable meeting a free cell: the cell becomes f(V, content) and
// the variable is entered with V; first the form with one content argument,
// then the form whose content is the rest.
Verdict phrase_variable_into_free_cell(const Pair& p) {
  if (!p.var || p.l.bound()) return Verdict::pass;
  for (bool two : {true, false}) {
    if (auto content = phrase_content(*p.cname, *p.cargs, two)) {
      if (auto lc = detail::to_live(*content, p.env)) {
        Live v = fresh();
        bind_to(p.l.v, make(Alt::f, {c_ref(v), c_ref(*lc)}));
        if (enter_var(*p.var, v, p.env)) return Verdict::matched;
      }
    }
    p.next();
  }
  return Verdict::pass;
}

// A live named phrase: the stored term must match its content and its variable.
Verdict live_named_phrase(const Pair& p) {
  if (!p.l.is(Alt::f)) return Verdict::pass;
  return or_pass(unify_term(p.l.at(1), p.stored, p.env) && unify_term(p.l.at(0), p.stored, p.env));
}

// A phrase variable meeting a bound live term: the roles are exchanged (the
// live term made stored is the pattern, the stored content the instance),
// then the variable is entered with the whole live term.
Verdict phrase_variable_against_bound(const Pair& p) {
  if (!p.var || !p.l.bound()) return Verdict::pass;
  for (bool two : {true, false}) {
    if (auto content = phrase_content(*p.cname, *p.cargs, two)) {
      if (auto sl = detail::to_stored(p.l.v, p.env)) {
        anchor(*sl);
        if (auto lc = detail::to_live(*content, p.env)) {
          if (unify_term(*lc, *sl, p.env)) return of(enter_var(*p.var, p.l.v, p.env));
        }
      }
    }
    p.next();
  }
  return Verdict::pass;
}

// A variable: a script variable of that name gives its value; otherwise the
// clause's variable, bound through the environment.
Verdict variable(const Pair& p) {
  if (!p.sargs[0].is_str()) return Verdict::pass;
  const std::string& name = p.sargs[0].as_str();
  if (auto value = script_var(name)) {
    anchor(*value);
    return of(unify_term(p.l.v, *value, p.env));
  }
  auto v = emember_by_name(name, p.env);
  return of(v && unify(*v, p.l.v));
}

// A live logical expression decides alone: it must hold.
Verdict live_logical_expression(const Pair& p) {
  if (!p.l.is(Alt::le)) return Verdict::pass;
  return of(eval_log(p.l.at(0)));
}

Verdict stored_logical_expression(const Pair& p) {
  return or_pass(open_to(p.l.v, Alt::le) && unify_term(slot(deref(p.l.v), 0), p.sargs[0], p.env));
}

Verdict stored_expression(const Pair& p) {
  if (!open_to(p.l.v, Alt::e)) return Verdict::pass;
  return of(unify_term(slot(deref(p.l.v), 0), p.sargs[0], p.env));
}

// fun(Name, Args) and comm(Name, Args): the name, then the arguments.
Verdict function_or_command(const Pair& p) {
  if (!p.sargs[0].is_str() || !open_to(p.l.v, p.kind == S::fun ? Alt::fun : Alt::comm)) return Verdict::pass;
  Live f = deref(p.l.v);
  return or_pass(unify_str(slot(f, 0), p.sargs[0].as_str()) && unify_terml(slot(f, 1), p.sargs[1], p.env));
}

Verdict exact_word_rule(const Pair& p) { return or_pass(exact_word(p.l.v, p.stored)); }

// Verbs by tense, while tense matching is on.
Verdict verb_by_tense(const Pair& p) {
  if (!p.l.is(Alt::w) || !p.sargs[2].is(alt::v, 1) || !tense_on()) return Verdict::pass;
  if (!open_to(p.l.at(2), Alt::pv)) return Verdict::pass;
  return of(unify_tense(p.l.v, p.stored));
}

// The same base word and part of speech, whatever the form.
Verdict base_word(const Pair& p) {
  if (!p.l.is(Alt::w) || !p.sargs[1].is_str()) return Verdict::pass;
  return or_pass(unify_str(p.l.at(1), p.sargs[1].as_str()) && unify_part(p.l.at(2), p.sargs[2]));
}

// The live empty phrase a("n"), and a("n1"), match anything.
Verdict live_empty_phrase(const Pair& p) {
  if (!p.l.is(Alt::a)) return Verdict::pass;
  static const std::string kN = "n", kN1 = "n1";
  if (unify_str(p.l.at(0), kN)) return Verdict::matched;
  p.next();
  return or_pass(unify_str(p.l.at(0), kN1));
}

// An integer: an integer equal to it, a real equal to it (a free real takes
// it), or an expression with its value.
Verdict integer(const Pair& p) {
  if (!p.sargs[0].is_int()) return Verdict::pass;
  const std::int32_t i = p.sargs[0].as_int();
  if (simple_case(p.l.v, Alt::i, [&](Live x) { return unify_int(x, i); })) return Verdict::matched;
  p.next();
  if (p.l.is(Alt::r)) {
    Live x = deref(p.l.at(0));
    if (is_unbound(x)) {
      bind(x, c_real(static_cast<double>(i)));
      return Verdict::matched;
    }
    const double r = cell(x).r;
    return of(cell(x).tag == Tag::real && in_int_range(r) && r == static_cast<double>(i));
  }
  if (p.l.is(Alt::e)) return of(unify_term(p.l.at(0), p.stored, p.env));
  return Verdict::pass;
}

// A real: a real equal to it, an integer equal to it rounded (halves away
// from zero), or an expression with its value.
Verdict real(const Pair& p) {
  if (!p.sargs[0].is_real()) return Verdict::pass;
  const double r = p.sargs[0].as_real();
  if (simple_case(p.l.v, Alt::r, [&](Live x) { return unify_real(x, r); })) return Verdict::matched;
  p.next();
  if (p.l.is(Alt::i)) {
    const double rounded = std::round(r);
    return of(in_int_range(rounded) && unify_int(p.l.at(0), static_cast<std::int32_t>(rounded)));
  }
  if (p.l.is(Alt::e)) return of(unify_term(p.l.at(0), p.stored, p.env));
  return Verdict::pass;
}

// a(Text) and s(Text): the same text.
Verdict atom_or_string(const Pair& p) {
  if (!p.sargs[0].is_str()) return Verdict::pass;
  const std::string& text = p.sargs[0].as_str();
  return or_pass(simple_case(p.l.v, p.kind == S::a ? Alt::a : Alt::s, [&](Live x) { return unify_str(x, text); }));
}

Verdict character(const Pair& p) {
  if (!p.sargs[0].is_char()) return Verdict::pass;
  const unsigned char ch = p.sargs[0].as_char();
  return or_pass(simple_case(p.l.v, Alt::ch, [&](Live x) { return unify_chr(x, ch); }));
}

// A proper name with the same words in the same order.
Verdict same_name(const Pair& p) {
  return or_pass(simple_case(p.l.v, Alt::p, [&](Live x) { return unify_refsl(x, p.sargs[0]); }));
}

// A noun by "is a" of its base word.
Verdict noun_by_is_a(const Pair& p) {
  if (!p.l.is(Alt::w) || !p.sargs[1].is_str() || !unify_part1(p.l.at(2), p.sargs[2])) return Verdict::pass;
  return or_pass(is_a(p.sargs[1].as_str(), refstr_str(p.l.at(1))));
}

// A string by "is a" of the two string views. The stored view first: a
// stored term without one never makes the live side raise a free value.
Verdict string_by_is_a(const Pair& p) {
  if (!p.l.bound()) return Verdict::pass;
  auto ss = str_un(p.stored, p.kind);
  if (!ss) return Verdict::pass;
  auto ls = refstr_un(p.l.v);
  return or_pass(ls && is_a(*ss, *ls));
}

// ll(Sep, Element, Rest): the separator, then the element and the rest.
Verdict list_cell(const Pair& p) {
  if (!p.sargs[0].is_str() || !open_to(p.l.v, Alt::ll)) return Verdict::pass;
  Live x = deref(p.l.v);
  if (!unify_str(slot(x, 0), p.sargs[0].as_str())) return Verdict::pass;
  return of(unify_term(slot(x, 1), p.sargs[1], p.env) && unify_term(slot(x, 2), p.sargs[2], p.env));
}

// ml(Flag, ll(Sep, Element, Rest)), a list of at least one element: the
// separator and the flag, then the element and the rest.
Verdict list(const Pair& p) {
  const Term& sl = p.sargs[1];
  if (salt(sl) != S::ll || !sl.arg(0).is_str() || !p.sargs[0].is_int() || !open_to(p.l.v, Alt::ml) ||
      !open_to(slot(deref(p.l.v), 1), Alt::ll))
    return Verdict::pass;
  Live x = deref(p.l.v);
  Live ll = deref(slot(x, 1));
  if (!unify_str(slot(ll, 0), sl.arg(0).as_str()) || !unify_int(slot(x, 0), p.sargs[0].as_int())) return Verdict::pass;
  return of(unify_term(slot(ll, 1), sl.arg(1), p.env) && unify_term(slot(ll, 2), sl.arg(2), p.env));
}

// no(Word, Element): the negating word, then the element.
Verdict negated(const Pair& p) {
  if (!p.sargs[0].is_str() || !open_to(p.l.v, Alt::no)) return Verdict::pass;
  Live x = deref(p.l.v);
  if (!unify_str(slot(x, 0), p.sargs[0].as_str())) return Verdict::pass;
  return of(unify_term(slot(x, 1), p.sargs[1], p.env));
}

// A live negation: the stored term must not match the negated element.
Verdict live_negation(const Pair& p) {
  if (!p.l.is(Alt::no) || is_unbound(p.l.at(1))) return Verdict::pass;
  const bool matched = unify_term(p.l.at(1), p.stored, p.env);
  p.next();
  return matched ? Verdict::failed : Verdict::matched;
}

// The list ends n and n1.
Verdict list_end(const Pair& p) { return or_pass(open_to(p.l.v, p.kind == S::n ? Alt::n : Alt::n1)); }

// A compound meeting a free cell gets its live copy; a live compound of the
// same name is matched argument by argument.
Verdict compound(const Pair& p) {
  if (!p.cname) return Verdict::pass;
  if (!p.l.bound()) return of(live_copy(p.l.v, *p.cname, p.sargs[1], p.env));
  if (!p.l.is(Alt::c) || !unify_str(p.l.at(0), *p.cname)) return Verdict::pass;
  return of(unify_terml(p.l.at(1), p.sargs[1], p.env));
}

// A live determiner of one element: the stored term against that element.
Verdict live_determiner_of_one(const Pair& p) {
  if (!p.l.is(Alt::c)) return Verdict::pass;
  static const std::string kD = "d", kEmpty;
  if (!unify_str(p.l.at(0), kD)) return Verdict::pass;
  auto ml = one_element(p.l.at(1));
  if (!ml || !open_to(*ml, Alt::ml)) return Verdict::pass;
  Live x = deref(*ml);
  if (!unify_int(slot(x, 0), 0) || !open_to(slot(x, 1), Alt::ll)) return Verdict::pass;
  Live ll = deref(slot(x, 1));
  return or_pass(unify_str(slot(ll, 0), kEmpty) && open_to(slot(ll, 2), Alt::n) &&
                 unify_term(slot(ll, 1), p.stored, p.env));
}

// Two subordinate-clause elements, "sc1" and "sc11" standing for each other.
Verdict subordinate_clauses(const Pair& p) {
  if (!p.cname || !p.l.is(Alt::c) || !spec_un3(*p.cname)) return Verdict::pass;
  const Cell nc = cell(deref(p.l.at(0)));
  return or_pass(nc.tag == Tag::str && spec_un3(*nc.s) && unify_terml(p.l.at(1), p.sargs[1], p.env));
}

using Rule = Verdict (*)(const Pair&);
constexpr int kKinds = static_cast<int>(S::other);

// The order of the rules, each with the stored kinds it applies to (none
// listed: every kind).
struct RuleRow {
  Rule rule;
  std::initializer_list<S> kinds;
};
const RuleRow kRuleOrder[] = {
    {plain_compound_shortcut, {S::c}},
    {simple_value_shortcut, {S::i, S::r, S::s, S::ch, S::a}},
    {anonymous_variable, {S::v}},
    {phrase_list, {S::c}},
    {noun_phrase_by_meaning, {S::c}},
    {proper_name_words, {S::p}},
    {phrase_variable_into_free_cell, {S::c}},
    {live_named_phrase, {}},
    {phrase_variable_against_bound, {S::c}},
    {variable, {S::v}},
    {live_logical_expression, {}},
    {stored_logical_expression, {S::le}},
    {stored_expression, {S::e}},
    {function_or_command, {S::fun, S::comm}},
    {exact_word_rule, {S::w}},
    {verb_by_tense, {S::w}},
    {base_word, {S::w}},
    {live_empty_phrase, {}},
    {integer, {S::i}},
    {real, {S::r}},
    {atom_or_string, {S::a, S::s}},
    {character, {S::ch}},
    {same_name, {S::p}},
    {noun_by_is_a, {S::w}},
    {string_by_is_a, {S::s, S::w, S::p}},
    {list_cell, {S::ll}},
    {list, {S::ml}},
    {negated, {S::no}},
    {live_negation, {}},
    {list_end, {S::n, S::n1}},
    {compound, {S::c}},
    {live_determiner_of_one, {}},
    {subordinate_clauses, {S::c}},
};

// The rules of each stored kind, in their order.
struct Rules {
  std::vector<Rule> of_kind[kKinds];
  Rules() {
    for (const RuleRow& row : kRuleOrder)
      for (int k = 0; k < kKinds; ++k)
        if (row.kinds.size() == 0 || std::find(row.kinds.begin(), row.kinds.end(), static_cast<S>(k)) != row.kinds.end())
          of_kind[k].push_back(row.rule);
  }
};
const Rules& rules() {
  static const Rules r;
  return r;
}

bool unify_case(Live live, const Term& stored, Live env) {
  const S k = salt(stored);
  if (k == S::other) return false;
  const Terms& sargs = stored.args();
  Pair p{view(live), stored, k, sargs, env, mark()};
  if (k == S::c && sargs[0].is_str() && sargs[1].is_list()) {
    p.cname = &sargs[0].as_str();
    p.cargs = &sargs[1].elements();
    if (spec_un1(*p.cname)) p.var = phrase_var_name(*p.cargs);
  }
  for (Rule rule : rules().of_kind[static_cast<int>(k)]) {
    switch (rule(p)) {
      case Verdict::matched: return true;
      case Verdict::failed: p.next(); return false;
      case Verdict::pass: p.next(); break;
    }
  }
  return false;
}

// ---- plain stored terms ----------------------------------------------------------
//
// A stored statement is unified with question after question, and most of
// its nodes are plain: compounds no vocabulary case knows and simple values.
// For such a node the rules settle at once (the two shortcuts that come
// first), but reading the stored term costs calls per node. So a stored
// term met again is compiled once into a flat array of its nodes in
// pre-order, each plain node with what its fast path needs (name, value,
// live alternative) and every other node as a pointer back to the stored
// term, unified by the full cases. The walk over the array is the fast paths
// again, node by node, with the same break check and depth bound; whatever
// a fast path does not settle goes to the full cases unchanged.

using detail::PlainNode;

struct PlainCode {
  Term root;  // keeps every node and text the array points at alive
  std::vector<PlainNode> nodes;
  bool seen_once = true;  // compiled at the second meeting
};

// Deeper than this, a node is left to the full cases: they keep the bound
// of a walk, and compiling stays a shallow recursion.
constexpr int kPlainDepth = 256;

// The subtree of t appended to `out` in pre-order. With `names`, each
// variable gets the number of its name there (a new name is appended).
void compile(const Term& t, std::vector<PlainNode>& out, int depth, std::vector<const std::string*>* names = nullptr) {
  const std::size_t at = out.size();
  out.emplace_back();
  PlainNode& n = out.back();
  n.stored = &t;
  if (depth > kPlainDepth) return;
  const S k = salt(t);
  if (k == S::c && t.arg(0).is_str() && t.arg(1).is_list() && plain_compound(t.arg(0).as_str(), t.arg(1).elements())) {
    n.op = PlainNode::Op::compound;
    n.name = &t.arg(0).as_str();
    const Terms& items = t.arg(1).elements();
    n.arity = static_cast<std::uint32_t>(items.size());
    bool closed = true;
    for (const Term& item : items) {
      const std::size_t child = out.size();
      compile(item, out, depth + 1, names);
      closed = closed && out[child].closed;
    }
    out[at].size = static_cast<std::uint32_t>(out.size() - at);
    out[at].closed = closed;
    return;
  }
  const Term* x = k == S::i || k == S::r || k == S::s || k == S::ch || k == S::a || k == S::v ? &t.arg(0) : nullptr;
  if (!x) return;
  if (k == S::v) {  // unified by the full cases; made live by its name
    if (x->is_str() && x->as_str() != "_") {
      n.op = PlainNode::Op::variable;
      n.name = &x->as_str();
      if (names) {
        auto known = std::find_if(names->begin(), names->end(), [&](const std::string* s) { return *s == *n.name; });
        n.var = static_cast<std::uint32_t>(known - names->begin());
        if (known == names->end()) names->push_back(n.name);
      }
    }
    return;
  }
  Cell v;
  switch (k) {
    case S::i: if (!x->is_int()) return; v = c_int(x->as_int()); n.own = Alt::i; break;
    case S::r: if (!x->is_real()) return; v = c_real(x->as_real()); n.own = Alt::r; break;
    case S::ch: if (!x->is_char()) return; v = c_chr(x->as_char()); n.own = Alt::ch; break;
    default: if (!x->is_str()) return; v = c_str(&x->as_str()); n.own = k == S::a ? Alt::a : Alt::s; break;
  }
  n.op = PlainNode::Op::simple;
  n.value = v;
  n.closed = true;
}

bool same_value(const Cell& a, const Cell& b) {
  if (a.tag != b.tag) return false;
  switch (a.tag) {
    case Tag::integer: return a.i == b.i;
    case Tag::real: return a.r == b.r;
    case Tag::str: return same_text(a.s, b.s);
    case Tag::chr: return a.c == b.c;
    default: return false;
  }
}

// The live empty phrases "n" and "n1" (live_empty_phrase).
bool empty_phrase(const std::string& s) {
  return !s.empty() && s[0] == 'n' && (s.size() == 1 || (s.size() == 2 && s[1] == '1'));
}

// How a walk over compiled nodes reaches the clause's variables and what
// it does where a node is left to the full cases. ByName is the walk of a
// stored term met again: every variable found by its name in the
// environment, as the full cases find it.
struct ByName {
  Live env;
  std::optional<Live> var(const PlainNode* n) { return emember_by_name(*n->name, env); }
  // A variable against a live term: left to the full cases.
  std::optional<bool> unify_var(const LiveView&, const PlainNode*) { return std::nullopt; }
  std::optional<Live> to_live(const PlainNode* n) { return detail::to_live(*n->stored, env); }
  bool full(Live live, const PlainNode* n) { return unify_case(live, *n->stored, env); }
};

// The clause's own variables by number (detail::NumberedVars). Where the
// full cases take a node that holds variables or forms they may enter
// under a name, the numbers learn that the environment may have grown.
struct ByNumber {
  detail::NumberedVars& vars;
  std::optional<Live> var(const PlainNode* n) { return vars.of(n->var, *n->name); }
  // The rules of a stored variable, in their order: a live named phrase
  // first, then a script variable of the name, then the clause's variable.
  std::optional<bool> unify_var(const LiveView& l, const PlainNode* n) {
    if (l.is(Alt::f) || any_script_var()) return std::nullopt;
    if (vars.bind_first(n->var, *n->name, l.v, l.c)) return true;
    auto v = var(n);
    return v && unify(*v, l.v);
  }
  std::optional<Live> to_live(const PlainNode* n) {
    auto made = detail::to_live(*n->stored, vars.env);
    if (!n->closed) vars.by_name();
    return made;
  }
  bool full(Live live, const PlainNode* n) {
    const bool matched = unify_case(live, *n->stored, vars.env);
    if (!n->closed) vars.by_name();
    return matched;
  }
};

// The live copy of a plain subtree, cell for cell as to_live makes it: the
// elements, the list's end and its cells from the back, then the compound.
constexpr std::uint32_t kPlainArgs = 16;
template <class Vars>
std::optional<Live> copy_plain(const PlainNode* n, Vars& vars) {
  constexpr std::uint32_t kShort = kPlainArgs;
  if (n->op == PlainNode::Op::full || n->arity > kShort) return vars.to_live(n);
  if (n->op == PlainNode::Op::variable && any_script_var()) return vars.to_live(n);
  check_break();
  Deeper d;
  // The clause's variable, bound through the environment (to_live's way
  // when no script variable can stand for the name).
  if (n->op == PlainNode::Op::variable) return vars.var(n);
  if (n->op == PlainNode::Op::simple) return make(n->own, {n->value});
  Live made[kShort];
  const PlainNode* arg = n + 1;
  for (std::uint32_t k = 0; k < n->arity; ++k, arg += arg->size) {
    auto l = copy_plain(arg, vars);
    if (!l) return std::nullopt;
    made[k] = *l;
  }
  Live tail = live_nil();
  for (std::uint32_t k = n->arity; k-- > 0;) tail = make(Alt::cons, {c_ref(made[k]), c_ref(tail)});
  return make(Alt::c, {c_str(n->name), c_ref(tail)});
}

std::optional<Live> live_from_layout(const detail::ArgsLayout& layout, detail::NumberedVars& vars);

// The live copy of a compound a free live cell takes: from its layout
// where it has one and no script variable may stand for a name in it.
template <class Vars>
std::optional<Live> copy_compound(const PlainNode* n, Vars& vars) {
  if constexpr (std::is_same_v<Vars, ByNumber>) {
    if (n->layout && !any_script_var()) {
      check_break();
      return live_from_layout(*n->layout, vars.vars);
    }
  }
  return copy_plain(n, vars);
}

// The node n (and its subtree) against the live term.
template <class Vars>
bool unify_plain(Live live, const PlainNode* n, Vars& vars) {
  check_break();
  Deeper d;
  const LiveView l = view(live);
  switch (n->op) {
    case PlainNode::Op::full: break;
    case PlainNode::Op::variable:
      if (auto matched = vars.unify_var(l, n)) return *matched;
      break;
    case PlainNode::Op::simple: {
      // The shortcut of a stored simple value (simple_value_shortcut).
      if (!l.bound()) {
        open_cell(l.v, n->own);
        bind(slot(l.v, 0), n->value);
        return true;
      }
      if (!l.is(n->own)) break;
      const Live x = deref(l.at(0));
      const Cell v = cell(x);
      if (v.tag == Tag::unbound) {
        if (n->own == Alt::a) break;  // a free live atom is taken for the empty phrase
        bind(x, n->value);
        return true;
      }
      if (same_value(v, n->value)) return true;
      if (n->own == Alt::a && v.tag == Tag::str && empty_phrase(*v.s)) return true;
      break;
    }
    case PlainNode::Op::compound: {
      if (!l.bound()) {  // a free cell takes the live copy
        Mark m = mark();
        if (auto copy = copy_compound(n, vars)) {
          bind_to(l.v, *copy);
          return true;
        }
        undo(m);
        return false;
      }
      if (!l.is(Alt::c)) break;
      const Cell nc = cell(deref(l.at(0)));
      if (nc.tag != Tag::str || !same_text(nc.s, n->name)) break;
      // The arguments, in order (each compiled subtree follows the one before).
      const PlainNode* arg = n + 1;
      return detail::unify_list_n(l.at(1), n->arity, [&](Live v, std::size_t) {
        const PlainNode* a = arg;
        arg += arg->size;
        return unify_plain(v, a, vars);
      });
    }
  }
  return vars.full(live, n);
}

// The live list of `arity` compiled arguments, as the live form of the
// stored list makes it: the arguments, the list's end and its cells from
// the back.
template <class Vars>
std::optional<Live> copy_args(const PlainNode* args, std::uint32_t arity, Vars& vars) {
  Live made[kPlainArgs];
  const PlainNode* arg = args;
  for (std::uint32_t k = 0; k < arity; ++k, arg += arg->size) {
    auto l = copy_plain(arg, vars);
    if (!l) return std::nullopt;
    made[k] = *l;
  }
  Live tail = live_nil();
  for (std::uint32_t k = arity; k-- > 0;) tail = make(Alt::cons, {c_ref(made[k]), c_ref(tail)});
  return tail;
}

// The compiled stored terms, by the address of their arguments (stable
// while the entry keeps the term alive). A few hundred statements in use at
// once; a term met once costs a slot, not a compilation.
constexpr std::size_t kPlainSlots = 512;
struct PlainCache {
  std::vector<PlainCode> slots = std::vector<PlainCode>(kPlainSlots);
  std::vector<const void*> keys = std::vector<const void*>(kPlainSlots, nullptr);
  int walking = 0;  // a walk is running: the array in use must stay
};
PlainCache& plain_cache() {
  static PlainCache cache;
  return cache;
}
void clear_plain_cache() {
  PlainCache& c = plain_cache();
  if (c.walking) return;
  for (std::size_t k = 0; k < kPlainSlots; ++k) {
    c.keys[k] = nullptr;
    c.slots[k] = PlainCode{};
  }
}
const bool plain_cache_registered = (on_reset_state(clear_plain_cache), true);

// The compiled form of a plain stored compound met before, else nothing.
const PlainNode* plain_code(const Term& stored) {
  PlainCache& c = plain_cache();
  if (c.walking || !stored.is_compound()) return nullptr;
  const Terms& args = stored.args();
  if (args.empty()) return nullptr;  // every such term shares one empty list
  const void* key = &args;
  const std::size_t slot_no = (reinterpret_cast<std::uintptr_t>(key) >> 4) % kPlainSlots;
  PlainCode& code = c.slots[slot_no];
  if (c.keys[slot_no] != key) {
    c.keys[slot_no] = key;
    code = PlainCode{stored, {}, true};
    return nullptr;
  }
  if (code.seen_once) {
    code.seen_once = false;
    compile(code.root, code.nodes, 0);
  }
  return code.nodes.front().op == PlainNode::Op::compound ? code.nodes.data() : nullptr;
}

// While a walk from a compiled form runs, the cache is left as it is.
struct Walking {
  Walking() { ++plain_cache().walking; }
  ~Walking() { --plain_cache().walking; }
  Walking(const Walking&) = delete;
  Walking& operator=(const Walking&) = delete;
};

bool unify_compiled(Live live, const PlainNode* code, Live env) {
  Walking walking;
  ByName vars{env};
  return unify_plain(live, code, vars);
}

}  // namespace

std::optional<Live> detail::live_args(const Term& goal, Live env) {
  const PlainNode* code = plain_code(goal);
  if (!code || code->arity > kPlainArgs) return unify_terml1(goal.arg(1), env);
  Walking walking;
  Mark m = mark();
  anchor(goal);  // the cache may drop the term while cells point at its texts
  if (code->arity > 0) check_break();
  ByName vars{env};
  auto made = copy_args(code + 1, code->arity, vars);
  if (!made) undo(m);
  return made;
}

bool detail::compile_numbered(const Term& list, std::vector<PlainNode>& out, std::vector<const std::string*>& names) {
  if (!list.is_list()) return false;
  for (const Term& item : list.elements()) compile(item, out, 1, &names);
  return true;
}

bool detail::unify_numbered(Live live_list, const PlainNode* args, std::uint32_t arity, NumberedVars& vars) {
  ByNumber by{vars};
  const PlainNode* arg = args;
  return unify_list_n(live_list, arity, [&](Live v, std::size_t) {
    const PlainNode* a = arg;
    arg += arg->size;
    return unify_plain(v, a, by);
  });
}

namespace {

// The layout of a node's copy appended to `out`: what copy_plain makes for
// it, cell for cell; the cell it gives (or the variable) in *made.
struct Made {
  bool var = false;
  std::uint32_t at = 0;
  detail::ArgsLayout::Var v{};
};
bool lay_out(const PlainNode* n, detail::ArgsLayout& out, Made* made);

Cell relative_ref(std::uint32_t at) { return c_ref(Live{at}); }

// The list of `arity` nodes from the back, as copy_args and copy_plain make it.
std::uint32_t lay_out_list(const Made* made, std::uint32_t arity, detail::ArgsLayout& out) {
  auto at = [&] { return static_cast<std::uint32_t>(out.cells.size()); };
  std::uint32_t tail = at();
  out.cells.push_back(c_nil());
  for (std::uint32_t k = arity; k-- > 0;) {
    const std::uint32_t cons = at();
    out.cells.push_back(c_struct(Alt::cons, cons + 1));
    if (made[k].var) out.holes.push_back({cons + 1, made[k].v});
    out.cells.push_back(relative_ref(made[k].var ? 0 : made[k].at));
    out.cells.push_back(relative_ref(tail));
    tail = cons;
  }
  return tail;
}

bool lay_out(const PlainNode* n, detail::ArgsLayout& out, Made* made) {
  const auto at = static_cast<std::uint32_t>(out.cells.size());
  switch (n->op) {
    case PlainNode::Op::full: return false;
    case PlainNode::Op::variable:
      made->var = true;
      made->v = {n->var, n->name};
      out.met.push_back(made->v);
      return true;
    case PlainNode::Op::simple:
      out.cells.push_back(c_struct(n->own, at + 1));
      out.cells.push_back(n->value);
      made->at = at;
      return true;
    case PlainNode::Op::compound: {
      if (n->arity > kPlainArgs) return false;
      Made parts[kPlainArgs];
      const PlainNode* arg = n + 1;
      for (std::uint32_t k = 0; k < n->arity; ++k, arg += arg->size)
        if (!lay_out(arg, out, &parts[k])) return false;
      const std::uint32_t tail = lay_out_list(parts, n->arity, out);
      made->at = static_cast<std::uint32_t>(out.cells.size());
      out.cells.push_back(c_struct(Alt::c, made->at + 1));
      out.cells.push_back(c_str(n->name));
      out.cells.push_back(relative_ref(tail));
      return true;
    }
  }
  return false;
}

// The cells of a layout made live: its variables first, in the order the
// copy meets them, then the block in one piece with its offsets moved and
// the holes filled.
std::optional<Live> live_from_layout(const detail::ArgsLayout& layout, detail::NumberedVars& vars) {
  using detail::ArgsLayout;
  for (const ArgsLayout::Var& v : layout.met)
    if (!vars.of(v.number, *v.name)) return std::nullopt;
  const auto n = static_cast<std::uint32_t>(layout.cells.size());
  room_for(n);
  Store& s = store();
  const auto base = static_cast<std::uint32_t>(s.cells.size());
  s.cells.insert(s.cells.end(), layout.cells.begin(), layout.cells.end());
  Cell* block = s.cells.data() + base;
  for (const std::uint32_t k : layout.moved) block[k].x += base;
  for (const ArgsLayout::Hole& h : layout.holes) block[h.at].x = vars.of(h.var.number, *h.var.name)->id;
  return Live{base + layout.list};
}

void note_moved(detail::ArgsLayout& out) {
  for (std::uint32_t k = 0; k < out.cells.size(); ++k)
    if (out.cells[k].tag == Tag::st || out.cells[k].tag == Tag::ref) out.moved.push_back(k);
}

}  // namespace

std::optional<detail::ArgsLayout> detail::lay_out_term(const PlainNode* compound) {
  if (compound->op != PlainNode::Op::compound) return std::nullopt;
  ArgsLayout out;
  Made made;
  if (!lay_out(compound, out, &made)) return std::nullopt;
  out.list = made.at;
  note_moved(out);
  return out;
}

std::optional<detail::ArgsLayout> detail::lay_out_args(const PlainNode* args, std::uint32_t arity) {
  if (arity > kPlainArgs) return std::nullopt;
  ArgsLayout out;
  Made made[kPlainArgs];
  const PlainNode* arg = args;
  for (std::uint32_t k = 0; k < arity; ++k, arg += arg->size)
    if (!lay_out(arg, out, &made[k])) return std::nullopt;
  out.list = lay_out_list(made, arity, out);
  note_moved(out);
  return out;
}

std::optional<Live> detail::live_numbered(const Term& goal, const PlainNode* args, std::uint32_t arity,
                                          const ArgsLayout* layout, NumberedVars& vars) {
  if (arity > kPlainArgs) {
    auto made = unify_terml1(goal.arg(1), vars.env);
    vars.by_name();
    return made;
  }
  if (arity > 0) check_break();
  if (layout && !any_script_var()) return live_from_layout(*layout, vars);
  Mark m = mark();
  ByNumber by{vars};
  auto made = copy_args(args, arity, by);
  if (!made) undo(m);
  return made;
}

bool detail::unify_term(Live live, const Term& stored, Live env) {
  check_break();  // a pending break ends the run at every step
  Deeper d;
  return unify_case(live, stored, env);
}

bool detail::unify_terml(Live live_list, const Term& stored_list, Live env) {
  return unify_list_with(live_list, stored_list, [&](Live l, const Term& s) { return unify_term(l, s, env); });
}

bool unify_term1(Live live, const Term& stored, Live env) {
  Mark m = mark();
  anchor(stored);
  const PlainNode* code = plain_code(stored);
  if (code ? unify_compiled(live, code, env) : detail::unify_term(live, stored, env)) return true;
  undo(m);
  return false;
}

bool unify_terml1(Live live_list, const Term& stored_list, Live env) {
  Mark m = mark();
  anchor(stored_list);
  if (detail::unify_terml(live_list, stored_list, env)) return true;
  undo(m);
  return false;
}

}  // namespace lumden::inference
