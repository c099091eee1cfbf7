#include "reactions/definitions.h"

#include "terms/accessors.h"
#include "terms/shared_state.h"
#include "terms/word_values.h"
#include "writer/writer.h"

namespace lumden::reactions {

namespace {

// Adds the definition at the end of the table unless it is there.
void add_once(const FactKind& kind, const std::string& a, const std::string& b) {
  const Term fact = t::f(kind, {t::s(a), t::s(b)});
  if (!semantics().exists(fact)) semantics().assertz(fact);
}

// n(n, Noun, n): no determiner, no relative clause.
bool bare_noun(const Term& np1) { return np1.is(alt::n, 3) && np1.arg(0).is(alt::n, 0) && np1.arg(2).is(alt::n, 0); }

// The element as the writer writes it, without its leading blank; nothing
// when it has no text.
std::optional<std::string> element_text(const Term& np1) {
  std::string text;
  if (!write_nounp1(0, np1, text) || text.empty()) return std::nullopt;
  text.erase(0, 1);
  if (text.empty()) return std::nullopt;
  return text;
}

bool is_exclamation(const Term& sent) {
  auto type = terms::get_senttype(sent);
  return type && type->is(alt::s, 1) && type->arg(0).is_str() && type->arg(0).as_str() == "e";
}

}  // namespace

std::optional<std::string> sem_pred(const Term& verb) {
  if (!verb.is(alt::w, 4) || !verb.arg(1).is_str()) return std::nullopt;
  const std::string& base = verb.arg(1).as_str();
  for (const char* kind : {"be", "mean", "equal"})
    if (base == kind) return std::string(kind);
  return std::nullopt;
}

bool assert_str_is(const std::string& kind, const std::string& word, const std::string& word2) {
  if (kind == "be") {
    add_once(fact::is0, word, word2);
    return true;
  }
  if (kind == "equal") {
    add_once(fact::eq0, word, word2);
    return true;
  }
  return false;
}

bool assert_sem1(const std::string& text, const std::string& text2) {
  add_once(fact::means, text, text2);
  return true;
}

bool assert_is(const std::string& kind, const Term& subj, const Term& obj) {
  if (!bare_noun(subj) || !bare_noun(obj)) return false;
  auto word = word_str(subj.arg(1));
  auto word2 = word_str(obj.arg(1));
  if (!word || !word2) return false;
  return assert_str_is(kind, *word, *word2);
}

bool assert_sem(const std::string& kind, const Term& subj, const Term& obj) {
  if (kind == "mean") {
    auto text = element_text(subj);
    auto text2 = element_text(obj);
    if (text && text2) return assert_sem1(*text, *text2);
  }
  return assert_is(kind, subj, obj);
}

bool select_sem(const Term& sent) {
  // The type is the same for every verb: a sentence that did not end in "!"
  // defines nothing, whatever its verbs.
  if (!is_exclamation(sent)) return false;
  return terms::get_pred(sent, [&](const Term& verb) {
    auto kind = sem_pred(verb);
    if (!kind) return kNext;
    bool stored = terms::get_subjnounp(sent, [&](const Term& subj) {
      return terms::get_dirobjnounp(sent, [&](const Term& obj) { return assert_sem(*kind, subj, obj) ? kStop : kNext; })
                 ? kStop
                 : kNext;
    });
    return stored ? kStop : kNext;
  });
}

}  // namespace lumden::reactions
