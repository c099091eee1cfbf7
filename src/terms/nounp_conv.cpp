// Subjects, noun phrases and their elements, prepositional phrases,
// subordinate clauses, determiners and noun attributes.
#include "terms/conv_util.h"
#include "terms/convert.h"
#include "terms/helpers.h"
#include "terms/sentence_types.h"

namespace lumden::terms {

using namespace conv;

namespace to_generic {

// The subject s(f("X")) hands f("X") to nounp_list, which gives v("X"), so the result is c("sp",
// [v("X")]). The empty subject has to be caught here, because nounp_list has no form for it.
std::optional<Term> subjp_list(const Term& x) {
  if (x.is(alt::n, 0)) return ga<"n">();
  if (auto v = var_to(x)) return v;
  if (x.is(alt::fs, 2) && x.arg(0).is_str()) {
    auto np = nounp_list(x.arg(1));
    if (!np) return std::nullopt;
    return gc<"fsp">({gs(x.arg(0).as_str()), std::move(*np)});
  }
  if (x.is(alt::s, 1)) {
    auto np = nounp_list(x.arg(0));
    if (!np) return std::nullopt;
    return gc<"sp">({std::move(*np)});
  }
  return std::nullopt;
}

// The argument count tells the uses of n apart: n with one argument is a noun phrase holding its
// element list, n with three is a single element, and a bare n is empty and fails here.
std::optional<Term> nounp_list(const Term& x) {
  if (auto v = var_to(x)) return v;
  if (x.is(alt::fn, 2) && x.arg(0).is_str()) {
    auto els = nounpl_list(x.arg(1));
    if (!els) return std::nullopt;
    return gc<"fnp">({gs(x.arg(0).as_str()), std::move(*els)});
  }
  if (x.is(alt::n, 1)) {
    auto els = nounpl_list(x.arg(0));
    if (!els) return std::nullopt;
    return gc<"np">({std::move(*els)});
  }
  return std::nullopt;
}

namespace {

// The three parts of a noun n(determiner, word, attribute), converted.
bool noun_parts(Terms& out, const Term& noun) {
  // Counts what the caller has already put in: a named noun arrives with its name, so room is made
  // for 1 + 3 = 4. When a part fails, the parts before it stay in out, so the caller must drop the
  // whole list.
  out.reserve(out.size() + 3);
  return add(out, determ_list, noun.arg(0)) && add(out, word_list, noun.arg(1)) && add(out, relcl_list, noun.arg(2));
}

}  // namespace

std::optional<Term> nounp1_list(const Term& x) {
  // An indefinite pronoun standing alone is a variable; its attribute is dropped.
  if (auto name = nounp_var(x)) return gv(*name);
  // This direction is not undone by the reverse one: f("X") becomes v("X"), which reads back as
  // n(n, v("@X"), n). Its word is no pronoun, so converting that again gives an "np1" phrase and
  // not a variable.
  if (auto v = var_to(x)) return v;
  if (x.is(alt::n, 3)) {
    Terms parts;
    if (!noun_parts(parts, x)) return std::nullopt;
    return gc<"np1">(std::move(parts));
  }
  // The verbal element has the shape of a verb-phrase element.
  if (x.is(alt::vp, 5)) return verbp1_list(x);
  // The clause goes straight to subcla1_list, so a verbless or list-shaped clause fails the
  // element as a whole.
  if (x.is(alt::cn, 1)) {
    auto c = subcla1_list(x.arg(0));
    if (!c) return std::nullopt;
    return gc<"cnp1">({std::move(*c)});
  }
  if (x.is(alt::fn, 2) && x.arg(0).is_str()) {
    // Only a named noun has a generic form: its three parts follow the name.
    if (!x.arg(1).is(alt::n, 3)) return std::nullopt;
    // The name comes first and noun_parts appends behind it, giving the four elements that
    // from_generic::nounp1_list counts. The noun does not pass through nounp1_list again, so a
    // pronoun inside a named noun keeps its determiner and attribute places instead of turning the
    // whole noun into a variable.
    Terms parts{gs(x.arg(0).as_str())};
    if (!noun_parts(parts, x.arg(1))) return std::nullopt;
    return gc<"fnp1">(std::move(parts));
  }
  // The negating word is copied as the plain string it is, not wrapped in s(...). The inner
  // element may be any that this function accepts, another negation or a variable included:
  // no("not", f("X")) gives no("not", v("X")).
  if (x.is(alt::no, 2) && x.arg(0).is_str()) {
    auto inner = nounp1_list(x.arg(1));
    if (!inner) return std::nullopt;
    return t::f(alt::no, {x.arg(0), std::move(*inner)});
  }
  return std::nullopt;
}

std::optional<Term> prepp_list(const Term& x) {
  if (auto v = var_to(x)) return v;
  // The named content is converted by this same function, so a variable, a negation or another
  // named phrase may stand inside the name.
  if (x.is(alt::fp, 2) && x.arg(0).is_str()) {
    auto inner = prepp_list(x.arg(1));
    if (!inner) return std::nullopt;
    return gc<"fpr">({gs(x.arg(0).as_str()), std::move(*inner)});
  }
  if (x.is(alt::p, 2) && x.arg(0).is_str()) {
    auto np = nounp_list(x.arg(1));
    if (!np) return std::nullopt;
    return gc<"pr">({gs(x.arg(0).as_str()), std::move(*np)});
  }
  // Stricter than the negation of a noun element: the content must be p with two arguments, so a
  // negated variable, named phrase or second negation fails.
  if (x.is(alt::no, 2) && x.arg(0).is_str() && x.arg(1).is(alt::p, 2)) {
    auto inner = prepp_list(x.arg(1));
    if (!inner) return std::nullopt;
    return t::f(alt::no, {x.arg(0), std::move(*inner)});
  }
  return std::nullopt;
}

std::optional<Term> subcla_list(const Term& x) {
  if (!x.is(alt::sc, 1)) return std::nullopt;
  auto clauses = subclal_list(x.arg(0));
  if (!clauses) return std::nullopt;
  return gc<"sc">({std::move(*clauses)});
}

std::optional<Term> subcla1_list(const Term& x) {
  // Chooses the phrase name by functor: sc with three arguments gives "sc1", and sc1 gives "sc11".
  // A list of clauses is sc with one argument and fails here. The pointer refers to the shared
  // static term of kept, so it stays valid after this line.
  const Term* name = x.is(alt::sc, 3) ? &kept<"sc1">() : x.is(alt::sc1, 3) ? &kept<"sc11">() : nullptr;
  if (!name || !x.arg(0).is_str()) return std::nullopt;
  Terms parts{gs(x.arg(0).as_str())};
  // The order of word, subject, predicate is fixed: the reverse direction picks the converter for
  // each part by its position.
  if (!add(parts, subjp_list, x.arg(1)) || !add(parts, predp_list, x.arg(2))) return std::nullopt;
  return gc(*name, std::move(parts));
}

std::optional<Term> determ_list(const Term& x) {
  if (x.is(alt::n, 0)) return ga<"n">();
  if (auto v = var_to(x)) return v;
  if (x.is(alt::d, 1)) {
    // A determiner led by an indefinite pronoun is a variable: the question
    // variable "Determ" or the pronoun's base in upper case. The other words go.
    if (determs_var(x.arg(0), "Determ")) return gv("Determ");
    // Has to follow the "Determ" test, because a base "determ" would otherwise come out as
    // "DETERM". Any other pronoun, say with the base "some", gives v("SOME").
    if (auto name = determs_var(x.arg(0))) return gv(*name);
    auto words = wordl_list(x.arg(0));
    if (!words) return std::nullopt;
    return gc<"d">({std::move(*words)});
  }
  // A named determiner is not tested for a leading pronoun: its name and its whole word list are
  // kept.
  if (x.is(alt::fd, 2) && x.arg(0).is_str()) {
    auto words = wordl_list(x.arg(1));
    if (!words) return std::nullopt;
    return gc<"fd">({gs(x.arg(0).as_str()), std::move(*words)});
  }
  return std::nullopt;
}

std::optional<Term> relcl_list(const Term& x) {
  if (x.is(alt::n, 0)) return ga<"n">();
  // The attribute's phrase name is itself "c", around the clause list's own phrase, so cd(sc(L))
  // becomes c("c", [c("sc", [L'])]).
  if (x.is(alt::cd, 1)) {
    auto clauses = subcla_list(x.arg(0));
    if (!clauses) return std::nullopt;
    return gc<"c">({std::move(*clauses)});
  }
  // The prepositional attribute has the shape of a prepositional phrase.
  if (x.is(alt::p, 2)) return prepp_list(x);
  // The attribute's content is one verb-phrase element, not a list, and the relative word is kept
  // beside it as s(word).
  if (x.is(alt::r, 2) && x.arg(0).is_str()) {
    auto element = verbp1_list(x.arg(1));
    if (!element) return std::nullopt;
    return gc<"re">({gs(x.arg(0).as_str()), std::move(*element)});
  }
  return std::nullopt;
}

}  // namespace to_generic

namespace from_generic {

std::optional<Term> subjp_list(const Term& g) {
  if (is_atom(g, "n")) return t::f(alt::n);
  if (auto f = var_from(g)) return f;
  // c_args has checked name and count, so the elements can be indexed without further tests. It
  // returns a pointer into g, and so does single_text, so nothing taken from them may outlive g.
  // Once the phrase name matches, a part that fails ends the conversion, and no other reading is
  // tried.
  if (const Terms* a = c_args(g, "fsp", 2)) {
    const std::string* name = single_text((*a)[0], alt::s);
    if (!name) return std::nullopt;
    auto np = nounp_list((*a)[1]);
    if (!np) return std::nullopt;
    return t::f(alt::fs, {t::s(*name), std::move(*np)});
  }
  if (const Terms* a = c_args(g, "sp", 1)) {
    auto np = nounp_list((*a)[0]);
    if (!np) return std::nullopt;
    return t::f(alt::s, {std::move(*np)});
  }
  return std::nullopt;
}

// The name in an "fnp" phrase must be wrapped as s(name); it is unwrapped here, since the typed fn
// holds the plain string. A bare string in that place fails.
std::optional<Term> nounp_list(const Term& g) {
  if (auto f = var_from(g)) return f;
  if (const Terms* a = c_args(g, "fnp", 2)) {
    const std::string* name = single_text((*a)[0], alt::s);
    if (!name) return std::nullopt;
    auto els = nounpl_list((*a)[1]);
    if (!els) return std::nullopt;
    return t::f(alt::fn, {t::s(*name), std::move(*els)});
  }
  if (const Terms* a = c_args(g, "np", 1)) {
    auto els = nounpl_list((*a)[0]);
    if (!els) return std::nullopt;
    return t::f(alt::n, {std::move(*els)});
  }
  return std::nullopt;
}

namespace {

// n(D', W', R') from the generic determiner, word and attribute.
std::optional<Term> noun_from(const Term& d, const Term& w, const Term& r) {
  // Determiner, word and attribute must go in this order, since the typed noun tells them apart by
  // position alone. If one fails, the local list is discarded and the caller sees only nullopt.
  Terms parts;
  parts.reserve(3);
  if (!add(parts, determ_list, d) || !add(parts, word_list, w) || !add(parts, relcl_list, r)) return std::nullopt;
  return t::f(alt::n, std::move(parts));
}

}  // namespace

std::optional<Term> nounp1_list(const Term& g) {
  // A variable in an element's place is always a noun whose word is the variable.
  if (const std::string* name = single_text(g, alt::v)) return nounp_var(*name);
  if (const Terms* a = c_args(g, "np1", 3)) return noun_from((*a)[0], (*a)[1], (*a)[2]);
  // c_args serves only as a test of name and count here; verbp1_list takes the whole term g, not
  // its elements.
  if (c_args(g, "vp1", 5)) return verbp1_list(g);
  if (const Terms* a = c_args(g, "cnp1", 1)) {
    auto c = subcla1_list((*a)[0]);
    if (!c) return std::nullopt;
    return t::f(alt::cn, {std::move(*c)});
  }
  // Four elements: the name, then the same three parts as in "np1", which is why noun_from starts
  // at index 1.
  if (const Terms* a = c_args(g, "fnp1", 4)) {
    const std::string* name = single_text((*a)[0], alt::s);
    if (!name) return std::nullopt;
    auto noun = noun_from((*a)[1], (*a)[2], (*a)[3]);
    if (!noun) return std::nullopt;
    return t::f(alt::fn, {t::s(*name), std::move(*noun)});
  }
  // The inner element goes through this same function, so a negated variable becomes a noun too:
  // no("not", v("X")) gives no("not", n(n, v("@X"), n)).
  if (g.is(alt::no, 2) && g.arg(0).is_str()) {
    auto inner = nounp1_list(g.arg(1));
    if (!inner) return std::nullopt;
    return t::f(alt::no, {g.arg(0), std::move(*inner)});
  }
  return std::nullopt;
}

std::optional<Term> prepp_list(const Term& g) {
  if (auto f = var_from(g)) return f;
  // The content is read by prepp_list again, matching the other direction, so names may be nested.
  if (const Terms* a = c_args(g, "fpr", 2)) {
    const std::string* name = single_text((*a)[0], alt::s);
    if (!name) return std::nullopt;
    auto inner = prepp_list((*a)[1]);
    if (!inner) return std::nullopt;
    return t::f(alt::fp, {t::s(*name), std::move(*inner)});
  }
  if (const Terms* a = c_args(g, "pr", 2)) {
    const std::string* prep = single_text((*a)[0], alt::s);
    if (!prep) return std::nullopt;
    auto np = nounp_list((*a)[1]);
    if (!np) return std::nullopt;
    return t::f(alt::p, {t::s(*prep), std::move(*np)});
  }
  // Negation only around a prepositional phrase proper.
  if (g.is(alt::no, 2) && g.arg(0).is_str() && c_args(g.arg(1), "pr", 2)) {
    auto inner = prepp_list(g.arg(1));
    if (!inner) return std::nullopt;
    return t::f(alt::no, {g.arg(0), std::move(*inner)});
  }
  return std::nullopt;
}

std::optional<Term> subcla_list(const Term& g) {
  // Only a list of clauses, "sc" with one element, is read here; a single clause is named "sc1" or
  // "sc11" and belongs to subcla1_list.
  const Terms* a = c_args(g, "sc", 1);
  if (!a) return std::nullopt;
  auto clauses = subclal_list((*a)[0]);
  if (!clauses) return std::nullopt;
  return t::f(alt::sc, {std::move(*clauses)});
}

std::optional<Term> subcla1_list(const Term& g) {
  const Terms* a = c_args(g, "sc1", 3);
  // The functor has to stay in step with the name that matched: sc for "sc1", and sc1 when only
  // "sc11" fits. If neither does, a is still nullptr, and the test below returns before it is
  // used.
  Name functor = alt::sc;
  if (!a) {
    a = c_args(g, "sc11", 3);
    functor = alt::sc1;
  }
  if (!a) return std::nullopt;
  const std::string* word = single_text((*a)[0], alt::s);
  if (!word) return std::nullopt;
  Terms parts{t::s(*word)};
  if (!add(parts, subjp_list, (*a)[1]) || !add(parts, predp_list, (*a)[2])) return std::nullopt;
  return t::f(functor, std::move(parts));
}

std::optional<Term> determ_list(const Term& g) {
  // Both this and the variable test must come before the bare-word reading: a("n") is the empty
  // determiner, and v("X") is to become f("X"), not a one-word list around a variable.
  if (is_atom(g, "n")) return t::f(alt::n);
  if (auto f = var_from(g)) return f;
  // Unlike the other phrases, a "d" whose word list fails does not end the conversion at once; the
  // term is still offered to word_list as a bare word.
  if (const Terms* a = c_args(g, "d", 1))
    if (auto words = wordl_list((*a)[0])) return t::f(alt::d, {std::move(*words)});
  // A bare word is a determiner of that one word.
  if (auto word = word_list(g))
    return t::f(alt::d, {t::f(alt::ml, {t::i(0), t::f(alt::ll, {t::s(""), std::move(*word), t::f(alt::n)})})});
  // Reached only when word_list has rejected the term.
  if (const Terms* a = c_args(g, "fd", 2)) {
    const std::string* name = single_text((*a)[0], alt::s);
    if (!name) return std::nullopt;
    auto words = wordl_list((*a)[1]);
    if (!words) return std::nullopt;
    return t::f(alt::fd, {t::s(*name), std::move(*words)});
  }
  return std::nullopt;
}

std::optional<Term> relcl_list(const Term& g) {
  if (is_atom(g, "n")) return t::f(alt::n);
  // The element must be one that verbp1_list accepts, and the relative word must arrive as
  // s(word), as to_generic wrote it.
  if (const Terms* a = c_args(g, "re", 2)) {
    const std::string* word = single_text((*a)[0], alt::s);
    if (!word) return std::nullopt;
    auto element = verbp1_list((*a)[1]);
    if (!element) return std::nullopt;
    return t::f(alt::r, {t::s(*word), std::move(*element)});
  }
  if (const Terms* a = c_args(g, "c", 1)) {
    auto clauses = subcla_list((*a)[0]);
    if (!clauses) return std::nullopt;
    return t::f(alt::cd, {std::move(*clauses)});
  }
  // Anything else is read as a prepositional phrase, kept only when it is one
  // proper (not its variable, named form or negation).
  auto pp = prepp_list(g);
  // For v("X") prepp_list succeeds with f("X"), which is not p with two arguments, so the
  // attribute fails although the conversion itself worked. c("pr", [s("in"), N]) gives p("in", N')
  // and is kept.
  if (pp && pp->is(alt::p, 2)) return pp;
  return std::nullopt;
}

}  // namespace from_generic

}  // namespace lumden::terms
