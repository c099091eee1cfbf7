/*
 * Recognises the terms that stand for variables and yields their names, or builds such a term from
 * a name. is_indef carries the pronoun test, which the noun element, determiner and word helpers
 * build on, each adding its own position and letter case. Functor and argument count are tested
 * before an argument is read, so a term of another shape gives nullopt or false.
 */
#include "terms/helpers.h"

#include "runtime/text.h"
#include "terms/sentence_types.h"

namespace lumden::terms {

std::optional<std::string> is_indef(const Term& word) {
  if (!word.is(alt::w, 4)) return std::nullopt;
  const Term& part = word.arg(2);
  if (!part.is(alt::pro, 1) || !part.arg(0).is_str() || part.arg(0).as_str() != "indef") return std::nullopt;
  if (!word.arg(1).is_str()) return std::nullopt;
  return word.arg(1).as_str();
}

Term cla_sent(const Term& cla) { return cla; }

std::optional<Term> sent_cla(const Term& sent) {
  // The argument count matters as much as the name: s with three arguments is a sentence, while s
  // with one is a subject.
  if (sent.is(alt::s, 3) || sent.is(alt::l, 1) || sent.is(alt::fun, 2) || sent.is(alt::comm, 2) ||
      sent.is(alt::comm1, 2) || sent.is(alt::comm2, 2) || sent.is(alt::pred, 2))
    return sent;
  return std::nullopt;
}

std::string make_varname(std::string_view name) {
  if (!name.empty() && name.front() == '@') return std::string(name);
  return "@" + std::string(name);
}

std::optional<std::string> nounp_var(const Term& nounp1) {
  if (!nounp1.is(alt::n, 3) || !nounp1.arg(0).is(alt::n, 0)) return std::nullopt;
  // For n(n, w("Someone", "someone", pro("indef"), x), r) the base "someone" gives "SOMEONE",
  // whatever r is.
  auto base = is_indef(nounp1.arg(1));
  if (!base) return std::nullopt;
  return text::to_upper(*base);
}

Term nounp_var(std::string_view name) {
  return t::f(alt::n, {t::f(alt::n), t::f(alt::v, {t::s(make_varname(name))}), t::f(alt::n)});
}

namespace {

// The base of the first word of a word list when it is an indefinite pronoun.
std::optional<std::string> first_indef_base(const Term& words) {
  if (!words.is(alt::ml, 2)) return std::nullopt;
  const Term& link = words.arg(1);
  if (!link.is(alt::ll, 3)) return std::nullopt;
  return is_indef(link.arg(1));
}

}  // namespace

std::optional<std::string> determs_var(const Term& words) {
  auto base = first_indef_base(words);
  if (!base) return std::nullopt;
  return text::to_upper(*base);
}

bool determs_var(const Term& words, std::string_view name) {
  auto base = first_indef_base(words);
  // Both sides are lowered, so a base "determ" matches the name "Determ".
  return base && text::to_lower(*base) == text::to_lower(name);
}

std::optional<std::string> word_var(const Term& word) {
  if (word.is(alt::v, 1) && word.arg(0).is_str()) return word.arg(0).as_str();
  // The base keeps its case here, unlike in nounp_var and determs_var, which raise it.
  if (auto base = is_indef(word)) return base;
  if (word.is(alt::e, 1) && word.arg(0).is(alt::v, 1) && word.arg(0).arg(0).is_str())
    return word.arg(0).arg(0).as_str();
  return std::nullopt;
}

}  // namespace lumden::terms
