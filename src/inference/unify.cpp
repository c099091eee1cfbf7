#include "inference/unify.h"

#include <cmath>

#include "inference/convert.h"
#include "inference/env.h"
#include "inference/eval.h"
#include "inference/words.h"
#include "analyser/word_values.h"
#include "terms/shared_state.h"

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
  static const FactDb::KindRef f = dialogue_state().kind_ref("unify_tense_flag");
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
  Term content = t::f("c", {t::s(*rest_name), t::l(std::move(rest))});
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

// The stored word w(W, B, P, F) matched exactly (case 18).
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

// Case 42: the free cell gets the live copy of the compound.
bool live_copy(Live unbound, const std::string& name, const Term& stored_args, Live env) {
  Mark m = mark();
  if (auto args = detail::to_live_list(stored_args, env)) {
    bind_to(unbound, make(Alt::c, {c_str(&name), c_ref(*args)}));
    return true;
  }
  undo(m);
  return false;
}

bool unify_case(Live live, const Term& stored, Live env) {
  const S k = salt(stored);
  if (k == S::other) return false;
  const Terms& sargs = stored.args();
  const LiveView l = view(live);
  Mark m = mark();
  auto next = [&] { undo(m); };
  const Terms* cargs = nullptr;
  const std::string* cname = nullptr;
  if (k == S::c && sargs[0].is_str() && sargs[1].is_list()) {
    cname = &sargs[0].as_str();
    cargs = &sargs[1].elements();
  }

  // A plain compound (see plain_compound) against a live compound of its
  // name or a free cell: every case before 43 and 42 needs a phrase name, a
  // phrase variable, a stored kind or a live kind that is not there, so 43
  // or 42 decides at once.
  if (cname && (l.is(Alt::c) || !l.bound()) && plain_compound(*cname, *cargs)) {
    if (!l.bound()) return live_copy(l.v, *cname, sargs[1], env);
    const Cell nc = cell(deref(l.at(0)));
    if (nc.tag == Tag::str && same_text(nc.s, cname)) {
      if (unify_terml(l.at(1), sargs[1], env)) return true;
      undo(m);
      return false;
    }
  }
  // A stored number, string, character or atom against a free cell or a live
  // term of its own kind: nothing before its own case applies (for an atom,
  // once the live empty phrases of cases 21 and 22 are out of the way).
  if (k == S::i || k == S::r || k == S::s || k == S::ch || k == S::a) {
    static constexpr Alt kLive[] = {Alt::i, Alt::r, Alt::s, Alt::ch, Alt::a};
    const Alt own = kLive[k == S::i ? 0 : k == S::r ? 1 : k == S::s ? 2 : k == S::ch ? 3 : 4];
    if (!l.bound() || l.is(own)) {
      const Cell v = l.bound() ? cell(deref(l.at(0))) : Cell();
      const bool free_atom = k == S::a && l.bound() && v.tag == Tag::unbound;
      if (!free_atom) {
        if (k == S::a && l.bound() && v.tag == Tag::str && (*v.s == "n" || *v.s == "n1")) return true;
        bool same = false;
        const Term& x = sargs[0];
        switch (k) {
          case S::i: same = x.is_int() && simple_case(l.v, own, [&](Live c) { return unify_int(c, x.as_int()); }); break;
          case S::r: same = x.is_real() && simple_case(l.v, own, [&](Live c) { return unify_real(c, x.as_real()); }); break;
          case S::ch: same = x.is_char() && simple_case(l.v, own, [&](Live c) { return unify_chr(c, x.as_char()); }); break;
          default: same = x.is_str() && simple_case(l.v, own, [&](Live c) { return unify_str(c, x.as_str()); }); break;
        }
        if (same) return true;
        next();
      }
    }
  }
  // 2. The anonymous variable.
  if (k == S::v && sargs[0].is_str() && sargs[0].as_str() == "_") return true;

  // 3. A phrase whose one argument is matched as an "and"/"or" list.
  if (cname && l.is(Alt::c) && cargs->size() == 1 && spec_un(*cname)) {
    if (unify_str(l.at(0), *cname))
      if (auto arg = one_element(l.at(1)))
        if (unify_llists(*arg, (*cargs)[0], env)) return true;
    next();
  }
  // 4. A noun phrase by meaning.
  if (cname && l.is(Alt::c) && spec_un2(*cname)) {
    if (unify_str(l.at(0), *cname) && is1_a(stored, l.v, env)) return true;
    next();
  }
  // 5. A proper name: every word of the question's name is one of the statement's.
  if (k == S::p && l.is(Alt::p)) {
    if (auto words = detail::to_stored(l.v, env))
      if (salt(*words) == S::p && unify_sls(words->arg(0), sargs[0])) return true;
    next();
  }
  const std::string* var = cargs && spec_un1(*cname) ? phrase_var_name(*cargs) : nullptr;
  // 6, 7. A phrase variable meeting an unbound cell: the cell becomes f(V, content).
  if (var && !l.bound()) {
    for (bool two : {true, false}) {
      if (auto content = phrase_content(*cname, *cargs, two)) {
        if (auto lc = detail::to_live(*content, env)) {
          Live v = fresh();
          bind_to(l.v, make(Alt::f, {c_ref(v), c_ref(*lc)}));
          if (enter_var(*var, v, env)) return true;
        }
      }
      next();
    }
  }
  // 8. A live named phrase: the stored term must match its content and its variable.
  if (l.is(Alt::f)) {
    if (unify_term(l.at(1), stored, env) && unify_term(l.at(0), stored, env)) return true;
    next();
  }
  // 9, 10. A phrase variable meeting a bound live term: the roles are exchanged.
  if (var && l.bound()) {
    for (bool two : {true, false}) {
      if (auto content = phrase_content(*cname, *cargs, two)) {
        if (auto sl = detail::to_stored(l.v, env)) {
          anchor(*sl);
          if (auto lc = detail::to_live(*content, env)) {
            if (unify_term(*lc, *sl, env)) {
              if (enter_var(*var, l.v, env)) return true;
              undo(m);
              return false;
            }
          }
        }
      }
      next();
    }
  }
  if (k == S::v && sargs[0].is_str()) {
    const std::string& name = sargs[0].as_str();
    // 11. A script variable.
    if (auto value = script_var(name)) {
      anchor(*value);
      if (unify_term(l.v, *value, env)) return true;
      undo(m);
      return false;
    }
    // 12. A variable of the clause.
    auto v = emember_by_name(name, env);
    if (v && unify(*v, l.v)) return true;
    undo(m);
    return false;
  }
  // 13. A live logical expression decides alone.
  if (l.is(Alt::le)) {
    if (eval_log(l.at(0))) return true;
    undo(m);
    return false;
  }
  switch (k) {
    case S::le:  // 14
      if (open_to(l.v, Alt::le) && unify_term(slot(deref(l.v), 0), sargs[0], env)) return true;
      next();
      break;
    case S::e:  // 15
      if (open_to(l.v, Alt::e)) {
        if (unify_term(slot(deref(l.v), 0), sargs[0], env)) return true;
        undo(m);
        return false;
      }
      next();
      break;
    case S::fun:  // 16
    case S::comm:  // 17
      if (sargs[0].is_str() && open_to(l.v, k == S::fun ? Alt::fun : Alt::comm)) {
        Live f = deref(l.v);
        if (unify_str(slot(f, 0), sargs[0].as_str()) && unify_terml(slot(f, 1), sargs[1], env))
          return true;
      }
      next();
      break;
    default: break;
  }
  if (k == S::w) {
    // 18. The exact word.
    if (exact_word(l.v, stored)) return true;
    next();
    // 19. Verbs by tense, while tense matching is on.
    if (l.is(Alt::w) && sargs[2].is("v", 1) && tense_on()) {
      if (open_to(l.at(2), Alt::pv)) {
        if (unify_tense(l.v, stored)) return true;
        undo(m);
        return false;
      }
      next();
    }
    // 20. The base word.
    if (l.is(Alt::w) && sargs[1].is_str()) {
      if (unify_str(l.at(1), sargs[1].as_str()) && unify_part(l.at(2), sargs[2])) return true;
      next();
    }
  }
  // 21, 22. The live empty phrase a("n"), and a("n1"), match anything.
  if (l.is(Alt::a)) {
    static const std::string kN = "n", kN1 = "n1";
    if (unify_str(l.at(0), kN)) return true;
    next();
    if (unify_str(l.at(0), kN1)) return true;
    next();
  }
  switch (k) {
    case S::i: {
      if (!sargs[0].is_int()) break;
      const std::int32_t i = sargs[0].as_int();
      // 23. An integer.
      if (simple_case(l.v, Alt::i, [&](Live x) { return unify_int(x, i); })) return true;
      next();
      if (l.is(Alt::r)) {
        Live x = deref(l.at(0));
        if (!is_unbound(x)) {  // 26. A bound real equal to it.
          double r = cell(x).r;
          if (cell(x).tag == Tag::real && in_int_range(r) && r == static_cast<double>(i)) return true;
          undo(m);
          return false;
        }
        bind(x, c_real(static_cast<double>(i)));  // 27. An unbound real takes it.
        return true;
      }
      if (l.is(Alt::e)) {  // 28. An expression.
        if (unify_term(l.at(0), stored, env)) return true;
        undo(m);
        return false;
      }
      break;
    }
    case S::r: {
      if (!sargs[0].is_real()) break;
      const double r = sargs[0].as_real();
      // 24. A real.
      if (simple_case(l.v, Alt::r, [&](Live x) { return unify_real(x, r); })) return true;
      next();
      if (l.is(Alt::i)) {  // 25. An integer: the real rounded, halves away from zero.
        const double rounded = std::round(r);
        if (in_int_range(rounded) && unify_int(l.at(0), static_cast<std::int32_t>(rounded))) return true;
        undo(m);
        return false;
      }
      if (l.is(Alt::e)) {  // 29. An expression.
        if (unify_term(l.at(0), stored, env)) return true;
        undo(m);
        return false;
      }
      break;
    }
    case S::a:  // 30
    case S::s:  // 32
      if (sargs[0].is_str()) {
        const std::string& text = sargs[0].as_str();
        if (simple_case(l.v, k == S::a ? Alt::a : Alt::s, [&](Live x) { return unify_str(x, text); }))
          return true;
        next();
      }
      break;
    case S::ch:  // 31
      if (sargs[0].is_char()) {
        const unsigned char ch = sargs[0].as_char();
        if (simple_case(l.v, Alt::ch, [&](Live x) { return unify_chr(x, ch); })) return true;
        next();
      }
      break;
    case S::p:  // 33. The same words in the same order.
      if (simple_case(l.v, Alt::p, [&](Live x) { return unify_refsl(x, sargs[0]); })) return true;
      next();
      break;
    default: break;
  }
  // 34. A noun by "is a".
  if (k == S::w && l.is(Alt::w) && sargs[1].is_str()) {
    if (unify_part1(l.at(2), sargs[2])) {
      const std::string& live_base = refstr_str(l.at(1));
      if (is_a(sargs[1].as_str(), live_base)) return true;
    }
    next();
  }
  // 35. A string by "is a". The stored view first: a stored term without
  // one never makes the live side raise a free value.
  if (l.bound()) {
    if (auto ss = str_un(stored, k))
      if (auto ls = refstr_un(l.v))
        if (is_a(*ss, *ls)) return true;
    next();
  }
  switch (k) {
    case S::ll:  // 36
      if (sargs[0].is_str() && open_to(l.v, Alt::ll)) {
        Live x = deref(l.v);
        if (unify_str(slot(x, 0), sargs[0].as_str())) {
          if (unify_term(slot(x, 1), sargs[1], env) && unify_term(slot(x, 2), sargs[2], env)) return true;
          undo(m);
          return false;
        }
      }
      next();
      break;
    case S::ml: {  // 37. A list with at least one element.
      const Term& sl = sargs[1];
      if (salt(sl) == S::ll && sl.arg(0).is_str() && sargs[0].is_int() && open_to(l.v, Alt::ml) &&
          open_to(slot(deref(l.v), 1), Alt::ll)) {
        Live x = deref(l.v);
        Live ll = deref(slot(x, 1));
        if (unify_str(slot(ll, 0), sl.arg(0).as_str()) && unify_int(slot(x, 0), sargs[0].as_int())) {
          if (unify_term(slot(ll, 1), sl.arg(1), env) && unify_term(slot(ll, 2), sl.arg(2), env)) return true;
          undo(m);
          return false;
        }
      }
      next();
      break;
    }
    case S::no:  // 38
      if (sargs[0].is_str() && open_to(l.v, Alt::no)) {
        Live x = deref(l.v);
        if (unify_str(slot(x, 0), sargs[0].as_str())) {
          if (unify_term(slot(x, 1), sargs[1], env)) return true;
          undo(m);
          return false;
        }
      }
      next();
      break;
    default: break;
  }
  // 39. A live negation: the stored term must not match the negated element.
  if (l.is(Alt::no) && !is_unbound(l.at(1))) {
    bool matched = unify_term(l.at(1), stored, env);
    undo(m);
    return !matched;
  }
  if (k == S::n || k == S::n1) {  // 40, 41
    if (open_to(l.v, k == S::n ? Alt::n : Alt::n1)) return true;
    next();
  }
  if (cname) {
    // 42. A compound meeting an unbound cell gets its live copy.
    if (!l.bound()) return live_copy(l.v, *cname, sargs[1], env);
    // 43. A compound of the same name: the arguments.
    if (l.is(Alt::c)) {
      if (unify_str(l.at(0), *cname)) {
        if (unify_terml(l.at(1), sargs[1], env)) return true;
        undo(m);
        return false;
      }
      next();
    }
  }
  // 44. A live determiner of one element: the stored term against that element.
  if (l.is(Alt::c)) {
    static const std::string kD = "d", kEmpty;
    if (unify_str(l.at(0), kD))
      if (auto ml = one_element(l.at(1)))
        if (open_to(*ml, Alt::ml)) {
          Live x = deref(*ml);
          if (unify_int(slot(x, 0), 0) && open_to(slot(x, 1), Alt::ll)) {
            Live ll = deref(slot(x, 1));
            if (unify_str(slot(ll, 0), kEmpty) && open_to(slot(ll, 2), Alt::n) &&
                unify_term(slot(ll, 1), stored, env))
              return true;
          }
        }
    next();
  }
  // 45. Two subordinate-clause elements, "sc1" and "sc11" standing for each other.
  if (cname && l.is(Alt::c) && spec_un3(*cname)) {
    const Cell nc = cell(deref(l.at(0)));
    if (nc.tag == Tag::str && spec_un3(*nc.s) && unify_terml(l.at(1), sargs[1], env)) return true;
    next();
  }
  return false;
}

// ---- plain stored terms ----------------------------------------------------------
//
// A stored statement is unified with question after question, and most of
// its nodes are plain: compounds no vocabulary case knows and simple values.
// For such a node the 45 cases settle at once (the fast paths at the top of
// unify_case), but reading the stored term costs calls per node. So a stored
// term met again is compiled once into a flat array of its nodes in
// pre-order, each plain node with what its fast path needs (name, value,
// live alternative) and every other node as a pointer back to the stored
// term, unified by the full cases. The walk over the array is the fast paths
// again, node by node, with the same break check and depth bound; whatever
// a fast path does not settle goes to the full cases unchanged.

struct PlainNode {
  enum class Op : std::uint8_t { compound, simple, full };
  Op op = Op::full;
  Alt own = Alt::v;            // a simple value's live alternative
  std::uint32_t arity = 0;     // a compound's arguments
  std::uint32_t size = 1;      // the nodes of the subtree, this one included
  Cell value;                  // a simple value as a live cell holds it
  const std::string* name = nullptr;  // a compound's name
  const Term* stored = nullptr;       // the node itself
};

struct PlainCode {
  Term root;  // keeps every node and text the array points at alive
  std::vector<PlainNode> nodes;
  bool seen_once = true;  // compiled at the second meeting
};

// Deeper than this, a node is left to the full cases: they keep the bound
// of a walk, and compiling stays a shallow recursion.
constexpr int kPlainDepth = 256;

void compile(const Term& t, std::vector<PlainNode>& out, int depth) {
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
    for (const Term& item : items) compile(item, out, depth + 1);
    out[at].size = static_cast<std::uint32_t>(out.size() - at);
    return;
  }
  const Term* x = k == S::i || k == S::r || k == S::s || k == S::ch || k == S::a ? &t.arg(0) : nullptr;
  if (!x) return;
  Cell v;
  switch (k) {
    case S::i: if (!x->is_int()) return; v = c_int(x->as_int()); n.own = Alt::i; break;
    case S::r: if (!x->is_real()) return; v = c_real(x->as_real()); n.own = Alt::r; break;
    case S::ch: if (!x->is_char()) return; v = c_chr(x->as_char()); n.own = Alt::ch; break;
    default: if (!x->is_str()) return; v = c_str(&x->as_str()); n.own = k == S::a ? Alt::a : Alt::s; break;
  }
  n.op = PlainNode::Op::simple;
  n.value = v;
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

// The live empty phrases "n" and "n1" (cases 21 and 22).
bool empty_phrase(const std::string& s) {
  return !s.empty() && s[0] == 'n' && (s.size() == 1 || (s.size() == 2 && s[1] == '1'));
}

// The live copy of a plain subtree, cell for cell as to_live makes it: the
// elements, the list's end and its cells from the back, then the compound.
std::optional<Live> copy_plain(const PlainNode* n, Live env) {
  constexpr std::uint32_t kShort = 16;
  if (n->op == PlainNode::Op::full || n->arity > kShort) return detail::to_live(*n->stored, env);
  check_break();
  Deeper d;
  if (n->op == PlainNode::Op::simple) return make(n->own, {n->value});
  Live made[kShort];
  const PlainNode* arg = n + 1;
  for (std::uint32_t k = 0; k < n->arity; ++k, arg += arg->size) {
    auto l = copy_plain(arg, env);
    if (!l) return std::nullopt;
    made[k] = *l;
  }
  Live tail = live_nil();
  for (std::uint32_t k = n->arity; k-- > 0;) tail = make(Alt::cons, {c_ref(made[k]), c_ref(tail)});
  return make(Alt::c, {c_str(n->name), c_ref(tail)});
}

// The node n (and its subtree) against the live term.
bool unify_plain(Live live, const PlainNode* n, Live env) {
  check_break();
  Deeper d;
  const LiveView l = view(live);
  switch (n->op) {
    case PlainNode::Op::full: break;
    case PlainNode::Op::simple: {
      // The fast path of a stored simple value (see unify_case).
      if (!l.bound()) {
        open_cell(l.v, n->own);
        bind(slot(l.v, 0), n->value);
        return true;
      }
      if (!l.is(n->own)) break;
      const Live x = deref(l.at(0));
      const Cell v = cell(x);
      if (v.tag == Tag::unbound) {
        if (n->own == Alt::a) break;  // a free live atom is the empty phrase of case 21
        bind(x, n->value);
        return true;
      }
      if (same_value(v, n->value)) return true;
      if (n->own == Alt::a && v.tag == Tag::str && empty_phrase(*v.s)) return true;
      break;
    }
    case PlainNode::Op::compound: {
      if (!l.bound()) {  // case 42
        Mark m = mark();
        if (auto copy = copy_plain(n, env)) {
          bind_to(l.v, *copy);
          return true;
        }
        undo(m);
        return false;
      }
      if (!l.is(Alt::c)) break;
      const Cell nc = cell(deref(l.at(0)));
      if (nc.tag != Tag::str || !same_text(nc.s, n->name)) break;
      // Case 43: the arguments, in order (each compiled subtree follows the one before).
      const PlainNode* arg = n + 1;
      return detail::unify_list_n(l.at(1), n->arity, [&](Live v, std::size_t) {
        const PlainNode* a = arg;
        arg += arg->size;
        return unify_plain(v, a, env);
      });
    }
  }
  return unify_case(live, *n->stored, env);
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

// A walk from the compiled form; the cache is left as it is meanwhile.
bool unify_compiled(Live live, const PlainNode* code, Live env) {
  struct Walking {
    Walking() { ++plain_cache().walking; }
    ~Walking() { --plain_cache().walking; }
  } walking;
  return unify_plain(live, code, env);
}

}  // namespace

bool detail::unify_term(Live live, const Term& stored, Live env) {
  check_break();  // 1. A pending break ends the run.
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
