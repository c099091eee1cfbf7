// The conversions between stored and live terms (convert.h).
//
// A goal and the exit of a clause keep only the effects of storing their
// arguments (the "@N" names the variable generator counts, the failure of
// what cannot be stored): detail::stored_list_effects first walks a plain
// term without binding anything and then names the free cells as the full
// walk would, in the order it meets them; a term with anything else in it
// goes to the full walk from the start. The table of cases in
// tests/inference/convert_test.cpp holds the two to the same names, counts
// and failures. A clause head that stores as itself
// (detail::stores_as_itself) names nothing: its exit gives the stored
// arguments themselves, shared, so a statement's answer costs no conversion.
//
// What is worked out of those shared argument lists (the answers' sentences
// of proc_unif, the texts a candidate head holds for kb::may_match, whether
// a head stores as itself) is kept by their identity in a KeptByList
// (runtime/kept_by_list.h) made with kept_until_reset, so clear_kept() at the
// knowledge base's close empties it with the rest.
#include "inference/convert.h"

#include <type_traits>

#include "inference/env.h"
#include "inference/words.h"
#include "runtime/kept_by_list.h"
#include "terms/shared_state.h"

namespace lumden::inference {

namespace {

// The alternative a functor names, whatever the arity, and its arity.
struct SaltOf {
  S alt = S::other;
  std::uint8_t arity = 0;
  bool known = false;  // in the table below: looked up already
};

// The alternatives of `sterm` by their functors.
SaltOf salt_of_name(Name f) {
  struct Row {
    const FixedName* name;
    SaltOf of;
  };
  static constexpr Row rows[] = {
      {&alt::v, {S::v, 1}},     {&alt::c, {S::c, 2}},       {&alt::l, {S::l, 2}},     {&alt::n, {S::n, 0}},
      {&alt::n1, {S::n1, 0}},   {&alt::ml, {S::ml, 2}},     {&alt::ll, {S::ll, 3}},   {&alt::a, {S::a, 1}},
      {&alt::i, {S::i, 1}},     {&alt::r, {S::r, 1}},       {&alt::s, {S::s, 1}},     {&alt::ch, {S::ch, 1}},
      {&alt::w, {S::w, 4}},     {&alt::e, {S::e, 1}},       {&alt::le, {S::le, 1}},   {&alt::p, {S::p, 1}},
      {&alt::fun, {S::fun, 2}}, {&alt::pred, {S::pred, 2}}, {&alt::comm, {S::comm, 2}}, {&alt::no, {S::no, 2}},
      {&alt::sck, {S::sck, 1}},
  };
  for (const Row& r : rows)
    if (r.name->name() == f) return {r.of.alt, r.of.arity, true};
  return {S::other, 0, true};
}

}  // namespace

// Every step of the engine asks which alternative a stored term is: the
// answer per functor is kept by the functor's number, so that the texts are
// compared once per name, not once per step.
S salt(const Term& t) {
  if (!t.is_compound()) return S::other;
  static std::vector<SaltOf> table;  // by the functor's number
  const std::uint32_t id = t.name().id();
  if (id >= table.size()) table.resize(id + 64);
  SaltOf& k = table[id];
  if (!k.known) [[unlikely]]
    k = salt_of_name(t.name());
  return t.arity() == k.arity ? k.alt : S::other;
}

const FactDb::KindRef& script_var_facts() {
  static const FactDb::KindRef vars = dialogue_state().kind_ref(fact::proc_var);
  return vars;
}

std::optional<Term> script_var(const std::string& name) {
  const FactDb::KindRef& vars = script_var_facts();
  static const FactDb::KindRef blocks = dialogue_state().kind_ref(fact::block_flag);
  if (vars.empty()) return std::nullopt;
  auto in_block = [&](const std::string& block) -> std::optional<Term> {
    std::optional<Term> value;
    vars.each([&](const Term& f) {
      if (f.arg(0).as_str() != block || f.arg(1).as_str() != name) return kNext;
      value = f.arg(2);
      return kStop;
    });
    return value;
  };
  std::optional<Term> found;
  blocks.each([&](const Term& b) {
    found = in_block(b.arg(0).as_str());
    return found ? kStop : kNext;
  });
  return found ? found : in_block("");
}

// ---- mode 0 ---------------------------------------------------------------------

namespace {

[[noreturn]] void free_value(const char* what) { throw RunError(err::kFreeValue, what); }

const std::string& bound_str(Live v, const char* what) {
  const Cell& c = cell(deref(v));
  if (c.tag != Tag::str) free_value(what);
  return *c.s;
}

std::int32_t bound_int(Live v, const char* what) {
  const Cell& c = cell(deref(v));
  if (c.tag != Tag::integer) free_value(what);
  return c.i;
}

Term sv(const std::string& s) { return t::s(s); }

// A walk that makes a stored term of a live one (kMake), or that only has
// the walk's effects (the names it gives free cells, the list ends it
// closes, the parts it opens, its errors) and tells whether it would give
// a term: Made<false> is that no term is made.
struct NoTerm {};
template <bool kMake>
using Made = std::conditional_t<kMake, Term, NoTerm>;

template <bool kMake>
Made<kMake> made_str(const std::string& s) {
  if constexpr (kMake) return t::s(s);
  else return NoTerm{};
}

// The list cells of a live list, counted up to a bound (room made for the
// stored list at once, not as it grows).
std::size_t list_length(Live list) {
  constexpr std::size_t kCounted = 1024;
  std::size_t n = 0;
  for (list = deref(list); n < kCounted; list = deref(Live{cell(list).x + 1}), ++n) {
    const Cell c = cell(list);
    if (c.tag != Tag::st || c.alt != Alt::cons) break;
  }
  return n;
}

// A live list made stored, each element by `elem` (which may fail the
// list); an unbound end is closed.
template <bool kMake, class Elem>
std::optional<Made<kMake>> stored_list(Live list, Elem elem) {
  std::conditional_t<kMake, Terms, NoTerm> out;
  if constexpr (kMake) out.reserve(list_length(list));
  ListWalk w;
  for (;;) {
    w.step();
    list = deref(list);
    Cell c = cell(list);
    if (c.tag == Tag::unbound) {
      bind(list, c_nil());
      break;
    }
    if (c.tag == Tag::nil) break;
    if (c.tag != Tag::st || c.alt != Alt::cons) return std::nullopt;
    auto e = elem(Live{c.x});
    if (!e) return std::nullopt;
    if constexpr (kMake) out.push_back(std::move(*e));
    list = Live{c.x + 1};
  }
  if constexpr (kMake) return t::l(std::move(out));
  else return NoTerm{};
}

template <bool kMake>
std::optional<Made<kMake>> stored_of(Live live, Live env);

template <bool kMake>
std::optional<Made<kMake>> terml_stored(Live list, Live env) {
  return stored_list<kMake>(list, [&](Live e) { return stored_of<kMake>(e, env); });
}

template <bool kMake>
std::optional<Made<kMake>> ints_stored(Live list) {
  return stored_list<kMake>(list, [](Live e) -> std::optional<Made<kMake>> {
    const std::int32_t i = bound_int(e, "form code");
    if constexpr (kMake) return t::i(i);
    else return NoTerm{};
  });
}

template <bool kMake>
std::optional<Made<kMake>> strs_stored(Live list) {
  return stored_list<kMake>(list, [](Live e) -> std::optional<Made<kMake>> { return made_str<kMake>(bound_str(e, "word")); });
}

template <bool kMake>
std::optional<Made<kMake>> part_stored(Live part) {
  part = deref(part);
  if (is_unbound(part)) open_to(part, Alt::pv);
  const Cell c = cell(deref(part));
  if (c.tag != Tag::st) return std::nullopt;
  auto forms = [&](Name name) -> std::optional<Made<kMake>> {
    auto l = ints_stored<kMake>(Live{c.x});
    if (!l) return std::nullopt;
    if constexpr (kMake) return t::f(name, {*l});
    else return NoTerm{};
  };
  auto group = [&](Name name, const char* what) -> std::optional<Made<kMake>> {
    const std::string& g = bound_str(Live{c.x}, what);
    if constexpr (kMake) return t::f(name, {sv(g)});
    else return NoTerm{};
  };
  auto bare = [](Name name) -> std::optional<Made<kMake>> {
    if constexpr (kMake) return t::f(name);
    else return NoTerm{};
  };
  switch (c.alt) {
    case Alt::pv: return forms(alt::v);
    case Alt::pn: return forms(alt::n);
    case Alt::padj: return forms(alt::adj);
    case Alt::part: return group(alt::art, "article group");
    case Alt::ppro: return group(alt::pro, "pronoun group");
    case Alt::padv: return forms(alt::adv);
    case Alt::ppre: return bare(alt::pre);
    case Alt::pc: return bare(alt::c);
    case Alt::punknown: return bare(alt::unknown);
    default: return std::nullopt;
  }
}

template <bool kMake>
std::optional<Made<kMake>> stored_of(Live live, Live env) {
  check_break();
  Deeper d;
  live = deref(live);
  const Cell c = cell(live);
  if (c.tag == Tag::unbound) {
    auto name = createvar(live, env);
    if (!name) return std::nullopt;
    if constexpr (kMake) return t::f(alt::v, {t::s(*name)});
    else return NoTerm{};
  }
  if (c.tag != Tag::st) return std::nullopt;
  const std::uint32_t x = c.x;
  auto sub = [&](std::uint32_t k) { return stored_of<kMake>(Live{x + k}, env); };
  switch (c.alt) {
    case Alt::f: {
      Live var = deref(Live{x});
      if (!is_unbound(var)) {
        Mark m = mark();
        if (auto v = stored_of<kMake>(var, env)) return v;
        undo(m);
      }
      if constexpr (kMake) return t::f(alt::v, {t::s("_")});
      else return NoTerm{};
    }
    case Alt::le:
    case Alt::e: {
      auto a = sub(0);
      if (!a) return std::nullopt;
      if constexpr (kMake) return t::f(c.alt == Alt::le ? alt::le : alt::e, {*a});
      else return NoTerm{};
    }
    case Alt::fun:
    case Alt::comm: {
      const std::string& name = bound_str(Live{x}, "function name");
      auto args = terml_stored<kMake>(Live{x + 1}, env);
      if (!args) return std::nullopt;
      if constexpr (kMake) return t::f(c.alt == Alt::fun ? alt::fun : alt::comm, {sv(name), *args});
      else return NoTerm{};
    }
    case Alt::w: {
      const std::string& word = bound_str(Live{x}, "word");
      const std::string& base = bound_str(Live{x + 1}, "base word");
      std::int32_t form = bound_int(Live{x + 3}, "form code");
      auto part = part_stored<kMake>(Live{x + 2});
      if (!part) return std::nullopt;
      if constexpr (kMake) return t::f(alt::w, {sv(word), sv(base), *part, t::i(form)});
      else return NoTerm{};
    }
    case Alt::i: {
      const std::int32_t i = bound_int(Live{x}, "integer");
      if constexpr (kMake) return t::f(alt::i, {t::i(i)});
      else return NoTerm{};
    }
    case Alt::r: {
      const Cell& v = cell(deref(Live{x}));
      if (v.tag != Tag::real) free_value("real");
      if constexpr (kMake) return t::f(alt::r, {t::r(v.r)});
      else return NoTerm{};
    }
    case Alt::a: {
      const std::string& text = bound_str(Live{x}, "atom");
      if constexpr (kMake) return t::f(alt::a, {sv(text)});
      else return NoTerm{};
    }
    case Alt::ch: {
      const Cell& v = cell(deref(Live{x}));
      if (v.tag != Tag::chr) free_value("character");
      if constexpr (kMake) return t::f(alt::ch, {Term::chr(v.c)});
      else return NoTerm{};
    }
    case Alt::s: {
      const std::string& text = bound_str(Live{x}, "string");
      if constexpr (kMake) return t::f(alt::s, {sv(text)});
      else return NoTerm{};
    }
    case Alt::p: {
      auto words = strs_stored<kMake>(Live{x});
      if (!words) return std::nullopt;
      if constexpr (kMake) return t::f(alt::p, {*words});
      else return NoTerm{};
    }
    case Alt::ll: {
      const std::string& sep = bound_str(Live{x}, "separator");
      auto a = sub(1);
      if (!a) return std::nullopt;
      auto b = sub(2);
      if (!b) return std::nullopt;
      if constexpr (kMake) return t::f(alt::ll, {sv(sep), *a, *b});
      else return NoTerm{};
    }
    case Alt::ml: {
      Live l = deref(Live{x + 1});
      const Cell lc = cell(l);
      if (lc.tag != Tag::unbound && !(lc.tag == Tag::st && lc.alt == Alt::ll)) return std::nullopt;
      std::int32_t flag = bound_int(Live{x}, "or-flag");
      if (lc.tag == Tag::unbound) free_value("separator");
      const std::string& sep = bound_str(Live{lc.x}, "separator");
      auto a = stored_of<kMake>(Live{lc.x + 1}, env);
      if (!a) return std::nullopt;
      auto b = stored_of<kMake>(Live{lc.x + 2}, env);
      if (!b) return std::nullopt;
      if constexpr (kMake) return t::f(alt::ml, {t::i(flag), t::f(alt::ll, {sv(sep), *a, *b})});
      else return NoTerm{};
    }
    case Alt::no: {
      const std::string& word = bound_str(Live{x}, "negating word");
      auto a = sub(1);
      if (!a) return std::nullopt;
      if constexpr (kMake) return t::f(alt::no, {sv(word), *a});
      else return NoTerm{};
    }
    case Alt::n:
      if constexpr (kMake) return t::f(alt::n);
      else return NoTerm{};
    case Alt::n1:
      if constexpr (kMake) return t::f(alt::n1);
      else return NoTerm{};
    case Alt::c: {
      const std::string& name = bound_str(Live{x}, "name");
      auto args = terml_stored<kMake>(Live{x + 1}, env);
      if (!args) return std::nullopt;
      if constexpr (kMake) return t::f(alt::c, {sv(name), *args});
      else return NoTerm{};
    }
    default: return std::nullopt;  // v, pred, sck and what is no term
  }
}

}  // namespace

namespace {

// The walk of the effects alone, for the plain terms nearly every goal and
// exit holds: compounds with a bound name and a closed list of arguments,
// bound numbers, strings, characters and atoms, the empty phrases and free
// cells. Such a term gives a name to each of its free cells, in the order
// the walk first meets them, and nothing else: this walk finds them without
// binding anything, and the names are then given by createvar as the full
// walk would give them. A term with anything else in it (an open list end
// the walk would close, a part of speech, a phrase variable, a value the
// walk would find free, a term the full walk could find too deep) is left
// to the full walk, which starts afresh, since nothing has been done yet.
class PlainTerms {
 public:
  // The nesting this walk takes: the full walk's depth and stack limits
  // are out of reach within it, as the entry checks.
  static constexpr int kMaxDepth = 128;
  static constexpr long kFrameBytes = 8192;

  // The full walk starting here cannot fail on depth or stack within
  // kMaxDepth steps, and no break is pending (the full walk would raise it).
  static bool may_walk() {
    const Store& s = store();
    if (s.depth + kMaxDepth + 2 >= kMaxLiveDepth || break_pending()) return false;
    if (s.depth == 0) return true;
    const char* here = static_cast<const char*>(__builtin_frame_address(0));
    return s.stack_base - here + kMaxDepth * kFrameBytes < kMaxLiveStack;
  }

  bool term(Live v, int depth) {
    if (depth > kMaxDepth) return false;
    if (depth > deepest_) deepest_ = depth;
    v = deref(v);
    const Cell c = cell(v);
    if (c.tag == Tag::unbound) return note_free(v.id);
    if (c.tag != Tag::st) return false;
    switch (c.alt) {
      case Alt::c: return compound(v, c, depth);
      case Alt::i: return value_tag(c.x) == Tag::integer;
      case Alt::r: return value_tag(c.x) == Tag::real;
      case Alt::ch: return value_tag(c.x) == Tag::chr;
      case Alt::a:
      case Alt::s: return value_tag(c.x) == Tag::str;
      case Alt::n:
      case Alt::n1: return true;
      default: return false;
    }
  }
  // A closed list whose elements are plain at `depth`.
  bool list(Live l, int depth) {
    for (int k = 0; k < kMaxSteps; ++k) {
      l = deref(l);
      const Cell c = cell(l);
      if (c.tag == Tag::nil) return true;
      if (c.tag != Tag::st || c.alt != Alt::cons || !term(Live{c.x}, depth)) return false;
      l = Live{c.x + 1};
    }
    return false;
  }
  // A compound marked ground is passed over as the walk of it would go: it
  // holds no free cell, and the walk fails only where it would go deeper
  // than kMaxDepth. One found ground is marked so (when it has arguments:
  // an empty one costs less to walk than to mark), so that a list handed
  // from goal to goal is walked once, not at every goal.
  bool compound(Live v, const Cell& c, int depth) {
    if (c.ground != 0) {
      const int deepest = depth + c.ground - 1;
      if (deepest > kMaxDepth) return false;
      if (deepest > deepest_) deepest_ = deepest;
      return true;
    }
    const int outer = deepest_;
    const std::size_t met = met_free_;
    deepest_ = depth;
    const bool plain = value_tag(c.x) == Tag::str && list(Live{c.x + 1}, depth + 1);
    if (plain && met_free_ == met && deepest_ > depth) mark_ground(v, static_cast<std::uint16_t>(deepest_ - depth + 1));
    if (outer > deepest_) deepest_ = outer;
    return plain;
  }
  // The names the full walk gives the free cells; false where it fails.
  bool name_free(Live env) const {
    for (std::size_t k = 0; k < n_free_; ++k)
      if (!createvar(Live{free_[k]}, env)) return false;
    return true;
  }
  // The same in a new environment nobody reads: only the count of names
  // moves on, by one per free cell (a new environment holds none of the
  // names "@N" beyond the count).
  void count_free() const {
    if (n_free_ != 0) advance_vargenerator(static_cast<int>(n_free_));
  }

 private:
  static constexpr int kMaxSteps = 1 << 16;
  static constexpr std::size_t kMaxFree = 16;
  static Tag value_tag(std::uint32_t slot) { return cell(deref(Live{slot})).tag; }
  bool note_free(std::uint32_t id) {
    ++met_free_;
    for (std::size_t k = 0; k < n_free_; ++k)
      if (free_[k] == id) return true;
    if (n_free_ == kMaxFree) return false;
    free_[n_free_++] = id;
    return true;
  }
  std::uint32_t free_[kMaxFree];
  std::size_t n_free_ = 0;
  std::size_t met_free_ = 0;  // free cells met, each as often as met
  int deepest_ = 0;           // the deepest step of the walk so far
};

// The stored terms that mode 1 makes into cells without a free one among
// them, and that mode 0 then gives back as they were: what live_of and
// stored_of both take, with no v(Name), no phrase-variable form and no part
// of speech or list of another shape.
class ClosedTerms {
 public:
  bool list(const Term& l, int depth) {
    if (!l.is_list() || l.elements().size() > kMaxItems) return false;
    for (const Term& e : l.elements())
      if (!term(e, depth)) return false;
    return true;
  }

 private:
  static constexpr std::size_t kMaxItems = 1 << 16;
  static bool ints(const Term& l) {
    if (!l.is_list()) return false;
    for (const Term& e : l.elements())
      if (!e.is_int()) return false;
    return true;
  }
  static bool strs(const Term& l) {
    if (!l.is_list()) return false;
    for (const Term& e : l.elements())
      if (!e.is_str()) return false;
    return true;
  }
  static bool part(const Term& p) {
    auto a = part_alt(p);
    return a && (a->shape != PartShape::forms || ints(p.arg(0)));
  }
  bool term(const Term& t, int depth) {
    if (depth > PlainTerms::kMaxDepth) return false;
    switch (salt(t)) {
      case S::c: {
        if (!t.arg(0).is_str() || !t.arg(1).is_list()) return false;
        const std::string& name = t.arg(0).as_str();
        const Terms& args = t.arg(1).elements();
        if (!name.empty() && name[0] == 'f' && !args.empty() && salt(args[0]) == S::s) return false;
        return list(t.arg(1), depth + 1);
      }
      case S::le:
      case S::e: return term(t.arg(0), depth + 1);
      case S::fun:
      case S::comm: return t.arg(0).is_str() && list(t.arg(1), depth + 1);
      case S::w: return t.arg(0).is_str() && t.arg(1).is_str() && t.arg(3).is_int() && part(t.arg(2));
      case S::i: return t.arg(0).is_int();
      case S::r: return t.arg(0).is_real();
      case S::a:
      case S::s: return t.arg(0).is_str();
      case S::ch: return t.arg(0).is_char();
      case S::p: return strs(t.arg(0));
      case S::ll: return t.arg(0).is_str() && term(t.arg(1), depth + 1) && term(t.arg(2), depth + 1);
      case S::ml: {
        const Term& l = t.arg(1);
        return t.arg(0).is_int() && salt(l) == S::ll && l.arg(0).is_str() && term(l.arg(1), depth + 2) &&
               term(l.arg(2), depth + 2);
      }
      case S::no: return t.arg(0).is_str() && term(t.arg(1), depth + 1);
      case S::n:
      case S::n1: return true;
      default: return false;  // v, and what neither mode takes
    }
  }
};

}  // namespace

namespace {

// What ClosedTerms finds of the clause heads met lately: every exit of a
// clause asks it of the same stored head, and a parsed statement's head is
// a walk of a hundred nodes.
class ClosedLists {
 public:
  bool closed(const Term& list) {
    if (!list.is_list()) return false;
    if (const bool* known = known_.find(list)) return *known;
    return known_.keep(list, ClosedTerms().list(list, 1));
  }
  void clear() { known_.clear(); }

 private:
  KeptByList<bool, 16384, std::size_t{1} << 20> known_;
};

ClosedLists& closed_lists() { return kept_until_reset<ClosedLists>(); }

}  // namespace

bool detail::stores_as_itself(const Term& stored_list) {
  return PlainTerms::may_walk() && closed_lists().closed(stored_list);
}

std::optional<Term> detail::to_stored(Live live, Live env) { return stored_of<true>(live, env); }

bool detail::stored_effects(Live live, Live env) {
  if (PlainTerms::may_walk()) {
    PlainTerms plain;
    if (plain.term(live, 1)) return plain.name_free(env);
  }
  return stored_of<false>(live, env).has_value();
}

bool detail::stored_list_effects(Live list, Live env) {
  if (PlainTerms::may_walk()) {
    PlainTerms plain;
    if (plain.list(list, 1)) return plain.name_free(env);
  }
  return terml_stored<false>(list, env).has_value();
}

bool detail::stored_list_effects(Live list) {
  if (PlainTerms::may_walk()) {
    PlainTerms plain;
    if (plain.list(list, 1)) return plain.count_free(), true;
  }
  return terml_stored<false>(list, new_env()).has_value();
}

bool detail::stored_effects_of(const std::uint32_t* roots, std::size_t n) {
  if (PlainTerms::may_walk()) {
    PlainTerms plain;
    std::size_t k = 0;
    while (k < n && plain.term(Live{roots[k]}, 1)) ++k;
    if (k == n) return plain.count_free(), true;
  }
  Live env = new_env();
  for (std::size_t k = 0; k < n; ++k)
    if (!stored_of<false>(Live{roots[k]}, env)) return false;
  return true;
}

std::optional<Term> unify_term1(Live live, Live env) {
  Mark m = mark();
  auto r = detail::to_stored(live, env);
  if (!r) undo(m);
  return r;
}

std::optional<Term> unify_terml1(Live list, Live env) {
  Mark m = mark();
  auto r = terml_stored<true>(list, env);
  if (!r) undo(m);
  return r;
}

std::optional<Term> unify_part(Live part) {
  Mark m = mark();
  auto r = part_stored<true>(part);
  if (!r) undo(m);
  return r;
}

std::optional<Term> unify_refil(Live list) { return ints_stored<true>(list); }

std::optional<Term> unify_refsl(Live list) { return strs_stored<true>(list); }

bool unify_part1(Live part, const Term& stored_part) {
  if (!stored_part.is(alt::n, 1)) return false;
  return open_to(part, Alt::pn);
}

// ---- mode 1 ---------------------------------------------------------------------

namespace {

// Cells bound to the plain values of a stored list of integers or strings.
std::optional<Live> plain_live_list(const Term& list, bool strings) {
  if (!list.is_list()) return std::nullopt;
  const Terms& items = list.elements();
  Live tail = live_nil();
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    Cell head;
    if (strings) {
      if (!it->is_str()) return std::nullopt;
      head = c_str(&it->as_str());
    } else {
      if (!it->is_int()) return std::nullopt;
      head = c_int(it->as_int());
    }
    tail = make(Alt::cons, {head, c_ref(tail)});
  }
  return tail;
}

const std::string* str_arg(const Term& t, std::size_t k) {
  const Term& a = t.arg(k);
  return a.is_str() ? &a.as_str() : nullptr;
}

// A phrase-variable form's variable: V is made one with the first binding
// of the name, or entered under it; fails in a closed environment without it.
std::optional<Live> phrase_var(const std::string& var, Live content, Live env) {
  Live v = fresh();
  Live b = make(Alt::be, {c_str(&var), c_ref(v)});
  if (!emember_add(b, env)) return std::nullopt;
  return make(Alt::f, {c_ref(v), c_ref(content)});
}

// The two phrase-variable cases: c(N, [s(var), content]) for the three
// names, then c(N, [s(var) | rest]) for any name that begins with "f".
std::optional<Live> phrase_form(const Term& stored, Live env) {
  const std::string& name = stored.arg(0).as_str();
  if (name.empty() || name[0] != 'f' || !stored.arg(1).is_list()) return std::nullopt;
  const Terms& args = stored.arg(1).elements();
  if (args.empty() || salt(args[0]) != S::s || !args[0].arg(0).is_str()) return std::nullopt;
  const std::string& var = args[0].arg(0).as_str();
  if (args.size() == 2 && spec_un1_1(name)) {
    Mark m = mark();
    if (auto content = detail::to_live(args[1], env))
      if (auto f = phrase_var(var, *content, env)) return f;
    undo(m);
  }
  Mark m = mark();
  Terms rest(args.begin() + 1, args.end());
  Term inner = t::f(alt::c, {t::s(std::string_view(name).substr(1)), t::l(std::move(rest))});
  anchor(inner);
  if (auto content = detail::to_live(inner, env))
    if (auto f = phrase_var(var, *content, env)) return f;
  undo(m);
  return std::nullopt;
}

}  // namespace

std::optional<PartAlt> part_alt(const Term& p) {
  if (!p.is_compound()) return std::nullopt;
  struct Row {
    const FixedName* name;
    PartAlt alt;
  };
  static constexpr Row rows[] = {
      {&alt::v, {Alt::pv, PartShape::forms}},     {&alt::n, {Alt::pn, PartShape::forms}},
      {&alt::adj, {Alt::padj, PartShape::forms}}, {&alt::art, {Alt::part, PartShape::group}},
      {&alt::pro, {Alt::ppro, PartShape::group}}, {&alt::adv, {Alt::padv, PartShape::forms}},
      {&alt::pre, {Alt::ppre, PartShape::bare}},  {&alt::c, {Alt::pc, PartShape::bare}},
      {&alt::unknown, {Alt::punknown, PartShape::bare}},
  };
  const Name f = p.name();
  for (const Row& r : rows) {
    if (r.name->name() != f) continue;
    const std::size_t n = r.alt.shape == PartShape::bare ? 0 : 1;
    if (p.arity() != n) return std::nullopt;
    if (r.alt.shape == PartShape::forms && !p.arg(0).is_list()) return std::nullopt;
    if (r.alt.shape == PartShape::group && !p.arg(0).is_str()) return std::nullopt;
    return r.alt;
  }
  return std::nullopt;
}

std::optional<Live> live_part(const Term& p) {
  auto a = part_alt(p);
  if (!a) return std::nullopt;
  switch (a->shape) {
    case PartShape::forms: {
      auto l = plain_live_list(p.arg(0), false);
      if (!l) return std::nullopt;
      return make(a->alt, {c_ref(*l)});
    }
    case PartShape::group: return make(a->alt, {c_str(&p.arg(0).as_str())});
    case PartShape::bare: return make(a->alt);
  }
  return std::nullopt;
}

namespace {

std::optional<Live> live_list_of(const Term& stored_list, Live env);

// The live form of a stored term; the caller has tested for a pending
// break (nothing within the walk can make one).
std::optional<Live> live_of(const Term& stored, Live env) {
  Deeper d;
  const S k = salt(stored);
  switch (k) {
    case S::v: {
      if (!stored.arg(0).is_str()) return std::nullopt;
      const std::string& name = stored.arg(0).as_str();
      if (name == "_") return fresh();
      if (auto value = script_var(name)) {
        anchor(*value);  // the assignment may replace the fact while the cells live
        return live_of(*value, env);
      }
      return emember_by_name(name, env);
    }
    case S::c: {
      if (!stored.arg(0).is_str() || !stored.arg(1).is_list()) return std::nullopt;
      if (auto f = phrase_form(stored, env)) return f;
      auto args = live_list_of(stored.arg(1), env);
      if (!args) return std::nullopt;
      return make(Alt::c, {c_str(&stored.arg(0).as_str()), c_ref(*args)});
    }
    case S::le:
    case S::e: {
      auto x = live_of(stored.arg(0), env);
      if (!x) return std::nullopt;
      return make(k == S::le ? Alt::le : Alt::e, {c_ref(*x)});
    }
    case S::fun:
    case S::comm: {
      const std::string* name = str_arg(stored, 0);
      if (!name) return std::nullopt;
      auto args = live_list_of(stored.arg(1), env);
      if (!args) return std::nullopt;
      return make(k == S::fun ? Alt::fun : Alt::comm, {c_str(name), c_ref(*args)});
    }
    case S::w: {
      const std::string* word = str_arg(stored, 0);
      const std::string* base = str_arg(stored, 1);
      if (!word || !base || !stored.arg(3).is_int()) return std::nullopt;
      auto part = live_part(stored.arg(2));
      if (!part) return std::nullopt;
      return make(Alt::w, {c_str(word), c_str(base), c_ref(*part), c_int(stored.arg(3).as_int())});
    }
    case S::i:
      if (!stored.arg(0).is_int()) return std::nullopt;
      return make(Alt::i, {c_int(stored.arg(0).as_int())});
    case S::r:
      if (!stored.arg(0).is_real()) return std::nullopt;
      return make(Alt::r, {c_real(stored.arg(0).as_real())});
    case S::a:
    case S::s: {
      const std::string* text = str_arg(stored, 0);
      if (!text) return std::nullopt;
      return make(k == S::a ? Alt::a : Alt::s, {c_str(text)});
    }
    case S::ch:
      if (!stored.arg(0).is_char()) return std::nullopt;
      return make(Alt::ch, {c_chr(stored.arg(0).as_char())});
    case S::p: {
      auto words = plain_live_list(stored.arg(0), true);
      if (!words) return std::nullopt;
      return make(Alt::p, {c_ref(*words)});
    }
    case S::ll: {
      const std::string* sep = str_arg(stored, 0);
      if (!sep) return std::nullopt;
      auto a = live_of(stored.arg(1), env);
      if (!a) return std::nullopt;
      auto b = live_of(stored.arg(2), env);
      if (!b) return std::nullopt;
      return make(Alt::ll, {c_str(sep), c_ref(*a), c_ref(*b)});
    }
    case S::ml: {
      const Term& l = stored.arg(1);
      if (!stored.arg(0).is_int() || salt(l) != S::ll) return std::nullopt;
      const std::string* sep = str_arg(l, 0);
      if (!sep) return std::nullopt;
      auto a = live_of(l.arg(1), env);
      if (!a) return std::nullopt;
      auto b = live_of(l.arg(2), env);
      if (!b) return std::nullopt;
      Live ll = make(Alt::ll, {c_str(sep), c_ref(*a), c_ref(*b)});
      return make(Alt::ml, {c_int(stored.arg(0).as_int()), c_ref(ll)});
    }
    case S::no: {
      const std::string* word = str_arg(stored, 0);
      if (!word) return std::nullopt;
      auto x = live_of(stored.arg(1), env);
      if (!x) return std::nullopt;
      return make(Alt::no, {c_str(word), c_ref(*x)});
    }
    case S::n: return new_cell(c_struct(Alt::n, 0));
    case S::n1: return new_cell(c_struct(Alt::n1, 0));
    default: return std::nullopt;  // l, pred, sck
  }
}

std::optional<Live> live_list_of(const Term& stored_list, Live env) {
  if (!stored_list.is_list()) return std::nullopt;
  const Terms& items = stored_list.elements();
  // The elements first, then the list cells from the back (as live_list
  // makes them); a short list, the usual one, costs no allocation.
  constexpr std::size_t kShort = 16;
  Live small[kShort];
  std::vector<Live> long_list;
  Live* made = small;
  if (items.size() > kShort) {
    long_list.resize(items.size());
    made = long_list.data();
  }
  for (std::size_t k = 0; k < items.size(); ++k) {
    auto l = live_of(items[k], env);
    if (!l) return std::nullopt;
    made[k] = *l;
  }
  Live tail = live_nil();
  for (std::size_t k = items.size(); k-- > 0;) tail = make(Alt::cons, {c_ref(made[k]), c_ref(tail)});
  return tail;
}

}  // namespace

std::optional<Live> detail::to_live(const Term& stored, Live env) {
  check_break();
  return live_of(stored, env);
}

std::optional<Live> detail::to_live_list(const Term& stored_list, Live env) {
  if (stored_list.is_list() && !stored_list.elements().empty()) check_break();
  return live_list_of(stored_list, env);
}

std::optional<Live> unify_term1(const Term& stored, Live env) {
  Mark m = mark();
  anchor(stored);
  auto r = detail::to_live(stored, env);
  if (!r) undo(m);
  return r;
}

std::optional<Live> unify_terml1(const Term& stored_list, Live env) {
  Mark m = mark();
  anchor(stored_list);
  auto r = detail::to_live_list(stored_list, env);
  if (!r) undo(m);
  return r;
}

}  // namespace lumden::inference
