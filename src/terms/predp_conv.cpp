// Predicates, verb phrases and their elements, direct and indirect objects,
// modifier phrases, single modifiers and modifier contents.
#include "terms/conv_util.h"
#include "terms/convert.h"
#include "terms/sentence_types.h"

namespace lumden::terms {

using namespace conv;

namespace {

// The typed phrases that share one table shape: the empty phrase n (when the
// type has it), f(name), a named form (name, content) and the plain form
// (content). Gives the generic term or fails.
struct PhraseNames {
  // Set where the typed phrase has the alternative n; in a row without it, a bare n is not read as
  // the empty phrase.
  bool has_empty;
  const FixedName& named_alt;  // typed functor of the named form
  const FixedName& plain_alt;  // typed functor of the plain form
  // Reading back matches these two names, while writing takes the string terms from the functions
  // below, so both pairs in a row must spell the same names.
  const char* named_name;  // generic phrase name of the named form
  const char* plain_name;  // generic phrase name of the plain form
  const Term& (*named_text)();  // the string terms of those names
  const Term& (*plain_text)();
  Conv content_to;
  Conv content_from;
};

// Tries the empty, variable, named and plain shapes in turn. With kDirobj, fd("Much", X) becomes
// fdo("Much", X') and d(X) becomes do(X'), where X' is what nounp_list makes of X. When the
// content fails, the whole phrase fails, so no half-converted term gets out.
std::optional<Term> phrase_to(const PhraseNames& p, const Term& x) {
  if (p.has_empty && x.is(alt::n, 0)) return ga<"n">();
  if (auto v = var_to(x)) return v;
  if (x.is(p.named_alt, 2) && x.arg(0).is_str()) {
    auto content = p.content_to(x.arg(1));
    if (!content) return std::nullopt;
    return gc(p.named_text(), {gs(x.arg(0).as_str()), std::move(*content)});
  }
  if (x.is(p.plain_alt, 1)) {
    auto content = p.content_to(x.arg(0));
    if (!content) return std::nullopt;
    return gc(p.plain_text(), {std::move(*content)});
  }
  return std::nullopt;
}

// The mirror of phrase_to over the same row. The generic name and the argument count have to match
// together, and the name of a named form must be a string term s(name), or nothing is given.
std::optional<Term> phrase_from(const PhraseNames& p, const Term& g) {
  if (p.has_empty && is_atom(g, "n")) return t::f(alt::n);
  if (auto f = var_from(g)) return f;
  if (const Terms* a = c_args(g, p.named_name, 2)) {
    const std::string* name = single_text((*a)[0], alt::s);
    if (!name) return std::nullopt;
    auto content = p.content_from((*a)[1]);
    if (!content) return std::nullopt;
    return t::f(p.named_alt, {t::s(*name), std::move(*content)});
  }
  if (const Terms* a = c_args(g, p.plain_name, 1)) {
    auto content = p.content_from((*a)[0]);
    if (!content) return std::nullopt;
    return t::f(p.plain_alt, {std::move(*content)});
  }
  return std::nullopt;
}

// Rows nest through their content converters: p(vp(L)) goes through this row, then through kVerbp,
// and comes out as pp(vp(L')).
const PhraseNames kPredp{true, alt::fp, alt::p, "fpp", "pp", kept<"fpp">, kept<"pp">, to_generic::verbp_list, from_generic::verbp_list};
// The typed vp has one argument here and five in a verb-phrase element; the generic side tells
// them apart by name, vp here and vp1 in verbp1_list.
const PhraseNames kVerbp{false, alt::fvp, alt::vp, "fvp", "vp", kept<"fvp">, kept<"vp">, to_generic::verbpl_list, from_generic::verbpl_list};
const PhraseNames kDirobj{true, alt::fd, alt::d, "fdo", "do", kept<"fdo">, kept<"do">, to_generic::nounp_list, from_generic::nounp_list};
const PhraseNames kIndirobj{true, alt::fi, alt::i, "fio", "io", kept<"fio">, kept<"io">, to_generic::preppl_list, from_generic::preppl_list};
// The typed functor a has three shapes: a(list) here, a(content, class) in adv_m1_list and a(word)
// in am_list. The generic names am, a1 and ad keep them distinct.
const PhraseNames kAdvm{true, alt::fa, alt::a, "fam", "am", kept<"fam">, kept<"am">, to_generic::adv_ml_list, from_generic::adv_ml_list};

}  // namespace

namespace to_generic {

std::optional<Term> predp_list(const Term& x) { return phrase_to(kPredp, x); }
std::optional<Term> verbp_list(const Term& x) { return phrase_to(kVerbp, x); }
std::optional<Term> indirobj_list(const Term& x) { return phrase_to(kIndirobj, x); }
std::optional<Term> adv_m_list(const Term& x) { return phrase_to(kAdvm, x); }

std::optional<Term> dirobj_list(const Term& x) {
  // Of the phrases converted through the table only the direct object has this second empty form,
  // so it is taken before phrase_to, which knows n alone.
  if (x.is(alt::n1, 0)) return ga<"n1">();
  return phrase_to(kDirobj, x);
}

std::optional<Term> verbp1_list(const Term& x) {
  if (auto v = var_to(x)) return v;
  // A named element wraps another element, so the function calls itself: fvp("X", vp(..)) becomes
  // fvp1("X", vp1(..)).
  if (x.is(alt::fvp, 2) && x.arg(0).is_str()) {
    auto inner = verbp1_list(x.arg(1));
    if (!inner) return std::nullopt;
    return gc<"fvp1">({gs(x.arg(0).as_str()), std::move(*inner)});
  }
  if (x.is(alt::vp, 5)) {
    Terms parts;
    parts.reserve(5);
    // The places are fixed: verb word, direct object, modifiers, indirect object, modifiers. Only
    // position tells the two modifier parts apart, so from_generic::verbp1_list must read them in
    // this same order. The chain stops at the first part that fails.
    if (!add(parts, word_list, x.arg(0)) || !add(parts, dirobj_list, x.arg(1)) ||
        !add(parts, adv_m_list, x.arg(2)) || !add(parts, indirobj_list, x.arg(3)) ||
        !add(parts, adv_m_list, x.arg(4)))
      return std::nullopt;
    return gc<"vp1">(std::move(parts));
  }
  // Negation is taken only directly over a five-part vp, so a negated fvp(..) or a doubled no(..)
  // gives nothing. The functor no stays as it is on both sides; only what it holds is converted.
  if (x.is(alt::no, 2) && x.arg(0).is_str() && x.arg(1).is(alt::vp, 5)) {
    auto inner = verbp1_list(x.arg(1));
    if (!inner) return std::nullopt;
    return t::f(alt::no, {x.arg(0), std::move(*inner)});
  }
  return std::nullopt;
}

std::optional<Term> adv_m1_list(const Term& x) {
  // The class string stays last in both forms: a(C, k) becomes a1(C', k), and fa("X", C, k)
  // becomes fa1("X", C', k).
  if (x.is(alt::a, 2) && x.arg(1).is_str()) {
    auto content = am_list(x.arg(0));
    if (!content) return std::nullopt;
    return gc<"a1">({std::move(*content), gs(x.arg(1).as_str())});
  }
  if (x.is(alt::no, 2) && x.arg(0).is_str() && x.arg(1).is(alt::a, 2)) {
    auto inner = adv_m1_list(x.arg(1));
    if (!inner) return std::nullopt;
    return t::f(alt::no, {x.arg(0), std::move(*inner)});
  }
  if (x.is(alt::fa, 3) && x.arg(0).is_str() && x.arg(2).is_str()) {
    auto content = am_list(x.arg(1));
    if (!content) return std::nullopt;
    return gc<"fa1">({gs(x.arg(0).as_str()), std::move(*content), gs(x.arg(2).as_str())});
  }
  return var_to(x);
}

std::optional<Term> am_list(const Term& x) {
  if (auto v = var_to(x)) return v;
  // The prepositional and the verbal content have the shapes of a
  // prepositional phrase and of a verb-phrase element.
  if (x.is(alt::p, 2)) return prepp_list(x);
  if (x.is(alt::vp, 5)) return verbp1_list(x);
  if (x.is(alt::ca, 1)) {
    auto c = subcla1_list(x.arg(0));
    if (!c) return std::nullopt;
    return gc<"ca">({std::move(*c)});
  }
  // Both word forms are converted alike and differ only in the name they get: a(w) becomes ad(w')
  // and ap(w) becomes adp(w'), which is all that from_generic::am_list has to tell them apart.
  if (x.is(alt::a, 1) || x.is(alt::ap, 1)) {
    auto w = word_list(x.arg(0));
    if (!w) return std::nullopt;
    return gc(x.is(alt::a, 1) ? kept<"ad">() : kept<"adp">(), {std::move(*w)});
  }
  return std::nullopt;  // the question variable v(name) has no generic form
}

}  // namespace to_generic

namespace from_generic {

std::optional<Term> predp_list(const Term& g) { return phrase_from(kPredp, g); }
std::optional<Term> verbp_list(const Term& g) { return phrase_from(kVerbp, g); }
std::optional<Term> indirobj_list(const Term& g) { return phrase_from(kIndirobj, g); }
std::optional<Term> adv_m_list(const Term& g) { return phrase_from(kAdvm, g); }

std::optional<Term> dirobj_list(const Term& g) {
  if (is_atom(g, "n1")) return t::f(alt::n1);
  return phrase_from(kDirobj, g);
}

std::optional<Term> verbp1_list(const Term& g) {
  if (auto f = var_from(g)) return f;
  if (const Terms* a = c_args(g, "fvp1", 2)) {
    const std::string* name = single_text((*a)[0], alt::s);
    if (!name) return std::nullopt;
    auto inner = verbp1_list((*a)[1]);
    if (!inner) return std::nullopt;
    return t::f(alt::fvp, {t::s(*name), std::move(*inner)});
  }
  if (const Terms* a = c_args(g, "vp1", 5)) {
    Terms parts;
    parts.reserve(5);
    if (!add(parts, word_list, (*a)[0]) || !add(parts, dirobj_list, (*a)[1]) || !add(parts, adv_m_list, (*a)[2]) ||
        !add(parts, indirobj_list, (*a)[3]) || !add(parts, adv_m_list, (*a)[4]))
      return std::nullopt;
    return t::f(alt::vp, std::move(parts));
  }
  // The negated term is looked at before it is converted, so no(..) is accepted over a vp1 of five
  // parts and nothing else, the same limit as in the other direction.
  if (g.is(alt::no, 2) && g.arg(0).is_str() && c_args(g.arg(1), "vp1", 5)) {
    auto inner = verbp1_list(g.arg(1));
    if (!inner) return std::nullopt;
    return t::f(alt::no, {g.arg(0), std::move(*inner)});
  }
  return std::nullopt;
}

std::optional<Term> adv_m1_list(const Term& g) {
  if (const Terms* a = c_args(g, "a1", 2)) {
    const std::string* cls = single_text((*a)[1], alt::s);
    if (!cls) return std::nullopt;
    auto content = am_list((*a)[0]);
    if (!content) return std::nullopt;
    return t::f(alt::a, {std::move(*content), t::s(*cls)});
  }
  if (g.is(alt::no, 2) && g.arg(0).is_str() && c_args(g.arg(1), "a1", 2)) {
    auto inner = adv_m1_list(g.arg(1));
    if (!inner) return std::nullopt;
    return t::f(alt::no, {g.arg(0), std::move(*inner)});
  }
  if (const Terms* a = c_args(g, "fa1", 3)) {
    const std::string* name = single_text((*a)[0], alt::s);
    const std::string* cls = single_text((*a)[2], alt::s);
    // Name and class are both checked before the content, so a malformed term is given up without
    // converting what it holds.
    if (!name || !cls) return std::nullopt;
    auto content = am_list((*a)[1]);
    if (!content) return std::nullopt;
    return t::f(alt::fa, {t::s(*name), std::move(*content), t::s(*cls)});
  }
  return var_from(g);
}

std::optional<Term> am_list(const Term& g) {
  // The prepositional and verbal rows keep only the proper phrase, not the
  // variable, named or negated forms their converters also read.
  if (c_name(g) && *c_name(g) == "pr") {
    // A pr term that does not come out as p(name, nounp) ends here with nothing; it is not tried
    // against the later rows.
    auto pp = prepp_list(g);
    if (pp && pp->is(alt::p, 2)) return pp;
    return std::nullopt;
  }
  if (c_name(g) && *c_name(g) == "vp1") {
    auto vp = verbp1_list(g);
    if (vp && vp->is(alt::vp, 5)) return vp;
    return std::nullopt;
  }
  if (const Terms* a = c_args(g, "ca", 1)) {
    auto c = subcla1_list((*a)[0]);
    if (!c) return std::nullopt;
    return t::f(alt::ca, {std::move(*c)});
  }
  if (const Terms* a = c_args(g, "ad", 1)) {
    auto w = word_list((*a)[0]);
    if (!w) return std::nullopt;
    return t::f(alt::a, {std::move(*w)});
  }
  if (const Terms* a = c_args(g, "adp", 1)) {
    auto w = word_list((*a)[0]);
    if (!w) return std::nullopt;
    return t::f(alt::ap, {std::move(*w)});
  }
  return var_from(g);
}

}  // namespace from_generic

}  // namespace lumden::terms
