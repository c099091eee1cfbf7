// What the sentence parsers share: sentence builders, the leading words,
// and the one-verb-phrase predicate that most questions need.
#pragma once

#include <cctype>
#include <optional>
#include <string>
#include <string_view>

#include "analyser/phrase_util.h"
#include "terms/sentence_types.h"

namespace lumden::sentence {

inline Term sent(Term subjp, Term predp, Term type) {
  return t::f(alt::s, {std::move(subjp), std::move(predp), std::move(type)});
}
inline Term kind(std::string_view k) { return t::f(alt::s, {t::s(k)}); }
inline Term question(std::string_view tag) { return t::f(alt::q, {t::s(tag)}); }
inline Term var(std::string_view name) { return t::f(alt::f, {t::s(name)}); }

// The word of the i-th token when it is a word token.
inline std::optional<std::string> word_at(Tokens in, std::size_t i) {
  if (in.size() <= i || !in[i].is(alt::t, 1)) return std::nullopt;
  return in[i].arg(0).as_str();
}

// A question variable's name: the word with its first letter in upper case.
inline std::string capitalised(std::string word) {
  if (!word.empty()) word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
  return word;
}

// The one element E of a predicate p(vp(ml(F, ll(S, E, n)))); rebuild keeps F and S.
struct OneVerb {
  Term flag, sep, element;
  Term rebuild(Term e) const {
    return t::f(alt::p, {t::f(alt::vp, {t::f(alt::ml, {flag, t::f(alt::ll, {sep, std::move(e), phrase::nil()})})})});
  }
};
inline std::optional<OneVerb> one_verb(const Term& predp) {
  if (!predp.is(alt::p, 1) || !predp.arg(0).is(alt::vp, 1)) return std::nullopt;
  const Term& list = predp.arg(0).arg(0);
  if (!list.is(alt::ml, 2) || !list.arg(1).is(alt::ll, 3) || !list.arg(1).arg(2).is(alt::n, 0)) return std::nullopt;
  return OneVerb{list.arg(0), list.arg(1).arg(0), list.arg(1).arg(1)};
}

// The five slots of a plain verb-phrase element vp(W, Do, A1, Io, A2).
struct Slots {
  Term verb, dirobj, adv1, indirobj, adv2;
  Term element() const { return t::f(alt::vp, {verb, dirobj, adv1, indirobj, adv2}); }
  // p(vp([element])), the or-flag 0 and the empty separator.
  Term predicate() const { return t::f(alt::p, {t::f(alt::vp, {phrase::single(element())})}); }
};
inline std::optional<Slots> slots(const Term& element) {
  if (!element.is(alt::vp, 5)) return std::nullopt;
  return Slots{element.arg(0), element.arg(1), element.arg(2), element.arg(3), element.arg(4)};
}
// The slots of a sentence whose predicate is one plain verb phrase.
inline std::optional<Slots> single_phrase(const Term& s) {
  auto one = one_verb(s.arg(1));
  return one ? slots(one->element) : std::nullopt;
}

}  // namespace lumden::sentence
