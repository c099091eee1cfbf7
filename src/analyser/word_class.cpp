/*
 * Sorts words and tokens into grammar classes by asking their readings. The single-word tests
 * mostly hand first_reading a predicate over base, part and form and get back the first word term
 * that fits. Readings come from the parse session when it has a list for the word, else from the
 * tw facts of sentence_state. The each_ functions pass readings to a callback instead, which ends
 * the walk by returning true. has_reading, number_of and first_class ask the session's class
 * summary of the word before they fall back on the readings or on number_word.
 */
#include "analyser/word_class.h"

#include <initializer_list>

#include "analyser/closed_lists.h"
#include "analyser/parse_session.h"
#include "analyser/phrase_util.h"
#include "analyser/readings.h"
#include "terms/number_words.h"
#include "terms/shared_state.h"

namespace lumden {

std::optional<Term> first_reading(std::string_view word,
                                  FunctionRef<bool(const std::string& base, const Term& part, int form)> fits) {
  // A session list decides alone, even when empty: the tw facts are asked only when there is no
  // list for the word.
  if (const auto* readings = phrase::session_readings(word)) {
    for (const phrase::WordReading& r : *readings)
      if (fits(r.base(), r.part(), r.form())) return r.word();
    return std::nullopt;
  }
  std::optional<Term> found;
  sentence_state().each(t::f(fact::tw, {t::s(word), t::any(), t::any(), t::any()}), [&](const Term& tw) {
    if (!fits(tw.arg(1).as_str(), tw.arg(2), tw.arg(3).as_int())) return kNext;
    // A tw fact holds word, base, part and form in the order of a w term, so its arguments are
    // reused unchanged.
    found = t::f(alt::w, tw.args());
    return kStop;
  });
  return found;
}

bool part_is(const Term& part, Name functor) {
  // The number of arguments must match too: these six functors carry one, and the rest, such as
  // pre, carry none. A part that is given an argument must join this list, or its readings stop
  // matching.
  const bool with_arg = functor == alt::v || functor == alt::n || functor == alt::adj || functor == alt::adv ||
                        functor == alt::art || functor == alt::pro;
  return part.is(functor, with_arg ? 1 : 0);
}

namespace {

bool pro_group(const Term& part, std::string_view group) {
  return part.is(alt::pro, 1) && part.arg(0).is_str() && part.arg(0).as_str() == group;
}

// The first reading of the given part.
std::optional<Term> reading_of(std::string_view word, Name functor) {
  return first_reading(word, [&](const std::string&, const Term& part, int) { return part_is(part, functor); });
}

// The first verb reading of the first base, tried in order.
std::optional<Term> verb_of(std::string_view word, std::initializer_list<std::string_view> bases) {
  for (std::string_view b : bases)
    if (auto w = first_reading(word, [&](const std::string& base, const Term& part, int) {
          return base == b && part_is(part, alt::v);
        }))
      return w;
  return std::nullopt;
}

// The first interrogative-pronoun reading of the first base, tried in order.
std::optional<Term> int_pro_of(std::string_view word, std::string_view first, std::string_view second) {
  for (std::string_view b : {first, second})
    if (auto w = first_reading(word, [&](const std::string& base, const Term& part, int) {
          return base == b && pro_group(part, "int");
        }))
      return w;
  return std::nullopt;
}

using PronounTest = bool (*)(std::string_view base);

// The noun tests: the token's own word, or its noun or pronoun reading.
// Whether a function call token stands as a noun.
enum class Calls { are_nouns, are_not };

std::optional<Term> noun_test(const Term& token, std::initializer_list<PronounTest> pronoun_tests, Calls calls) {
  if (token.is(alt::s, 1) || token.is(alt::p, 1) || token.is(alt::v, 1)) return token;
  if (token.is(alt::fun, 2)) return calls == Calls::are_nouns ? std::optional<Term>(token) : std::nullopt;
  if (!token.is(alt::t, 1)) return std::nullopt;
  const std::string& word = token.arg(0).as_str();
  // A noun reading wins wherever it stands in the list, even behind a pronoun reading. With two
  // pronoun tests, the first is tried on all readings before the second is tried on any.
  if (auto noun = reading_of(word, alt::n)) return noun;
  for (PronounTest test : pronoun_tests)
    if (auto pronoun = first_reading(word, [&](const std::string& base, const Term& part, int) {
          return part_is(part, alt::pro) && test(base);
        }))
      return pronoun;
  return std::nullopt;
}

// Each reading of the part whose base and form no earlier one had.
bool each_reading_of(std::string_view word, Name functor, FunctionRef<bool(const Term&)> yield) {
  // Only the session list is walked, so a caller must deal itself with a word that has none. The
  // false given here looks the same as a walk that yield never stopped.
  const auto* readings = phrase::session_readings(word);
  if (!readings) return false;
  for (std::size_t i = 0; i < readings->size(); ++i) {
    const phrase::WordReading& r = (*readings)[i];
    if (!part_is(r.part(), functor)) continue;
    bool told = false;
    // Looks back only, so the first of several equals is the one passed on: two verb readings with
    // base "walk" and form 2 that differ inside their part reach yield once.
    for (std::size_t j = 0; j < i && !told; ++j) {
      const phrase::WordReading& e = (*readings)[j];
      // The earlier reading must have the part as well, or a noun with the same base and form
      // would hide the verb that follows it.
      told = part_is(e.part(), functor) && e.base() == r.base() && e.form() == r.form();
    }
    if (!told && yield(r.word())) return true;
  }
  return false;
}

bool each_noun_of(const Term& token, std::optional<Term> (*test)(const Term&), FunctionRef<bool(const Term&)> yield) {
  auto first = test(token);
  if (!first) return false;
  // Several nouns are offered only when the test itself found a noun reading; a string or function
  // call comes back as the token and is yielded once. The last condition covers words known only
  // from tw facts: each_reading_of would find no list and yield nothing, although the test had an
  // answer.
  if (!phrase::commits_relaxed() || !token.is(alt::t, 1) || !first->is(alt::w, 4) || !part_is(first->arg(2), alt::n) ||
      !phrase::session_readings(token.arg(0).as_str()))
    return yield(*first);
  if (each_reading_of(token.arg(0).as_str(), alt::n, yield)) return true;
  return false;
}

// Looks for the whole term, so a right word and base with another form number is refused. Argument
// 0 must be a string, which reverse_verb checks before it calls.
bool recorded(const Term& word_term) {
  if (const auto* readings = phrase::session_readings(word_term.arg(0).as_str())) {
    for (const phrase::WordReading& r : *readings)
      if (r.word() == word_term) return true;
    return false;
  }
  return sentence_state().exists(t::f(fact::tw, word_term.args()));
}

// The word of a verb reading with one of the bases that the sentence holds.
std::optional<std::string> reverse_verb(const Term& w, std::initializer_list<std::string_view> bases) {
  if (!w.is(alt::w, 4) || !w.arg(0).is_str() || !w.arg(1).is_str() || !part_is(w.arg(2), alt::v)) return std::nullopt;
  for (std::string_view b : bases)
    if (w.arg(1).as_str() == b && recorded(w)) return w.arg(0).as_str();
  return std::nullopt;
}

}  // namespace

std::optional<Separator> is_separator(const Term& token) {
  if (token.is(alt::comma, 0)) return Separator{"", ""};
  if (!token.is(alt::t, 1)) return std::nullopt;
  const std::string& w = token.arg(0).as_str();
  if (w == "and" || w == "but") return Separator{w, "and"};
  if (w == "or") return Separator{w, "or"};
  return std::nullopt;
}

std::optional<Term> is_noun(const Term& token) { return noun_test(token, {may_be_obj}, Calls::are_nouns); }
std::optional<Term> is_noun_s(const Term& token) { return noun_test(token, {may_be_subj}, Calls::are_not); }
std::optional<Term> is_noun_so(const Term& token) {
  return noun_test(token, {may_be_obj, may_be_subj}, Calls::are_nouns);
}

bool each_noun(const Term& token, FunctionRef<bool(const Term&)> yield) { return each_noun_of(token, is_noun, yield); }
bool each_noun_s(const Term& token, FunctionRef<bool(const Term&)> yield) {
  return each_noun_of(token, is_noun_s, yield);
}

bool each_verb(std::string_view word, FunctionRef<bool(const Term&)> yield) {
  // Without a session list the one verb found in the tw facts is offered instead. An empty list is
  // still a list and gives false.
  if (!phrase::session_readings(word)) {
    auto v = is_verb(word);
    return v && yield(*v);
  }
  return each_reading_of(word, alt::v, yield);
}

bool has_reading(const Term& token, Name part) {
  if (!token.is(alt::t, 1) && !token.is(alt::w, 4)) return false;
  // The summary answers for five parts. Any other, such as art or pro, drops through to the walk
  // over the readings.
  if (const phrase::WordClasses* c = phrase::session_classes(token.arg(0).as_str())) {
    if (part == alt::n) return c->noun;
    if (part == alt::v) return c->verb;
    if (part == alt::adj) return c->adjective;
    if (part == alt::adv) return c->adverb;
    if (part == alt::pre) return c->preposition;
  }
  return first_reading(token.arg(0).as_str(), [&](const std::string&, const Term& p, int) { return part_is(p, part); })
      .has_value();
}

std::optional<std::int32_t> number_of(std::string_view word) {
  // The summary counts only for a word with at least one reading; an empty number is then final
  // and number_word is not asked. The code relies on session_classes giving a result only where
  // session_readings has a list.
  if (const phrase::WordClasses* c = phrase::session_classes(word); c && !phrase::session_readings(word)->empty())
    return c->number;
  return number_word(word);
}

std::optional<Name> first_class(const Term& token) {
  if (!token.is(alt::t, 1) && !token.is(alt::w, 4)) return std::nullopt;
  std::optional<Name> cls;
  auto class_of = [&](const Term& p) {
    for (Name c : {Name(alt::n), Name(alt::v), Name(alt::adj)})
      if (part_is(p, c)) cls = c;
  };
  if (const phrase::WordClasses* c = phrase::session_classes(token.arg(0).as_str())) {
    if (c->first == alt::n || c->first == alt::v || c->first == alt::adj) cls = c->first;
    return cls;
  }
  // The predicate accepts whatever comes first, which stops the walk after one reading, and the
  // class leaves through cls. If that reading is a preposition, cls stays empty even when a noun
  // reading follows.
  first_reading(token.arg(0).as_str(), [&](const std::string&, const Term& p, int) {
    class_of(p);
    return true;
  });
  return cls;
}

// An empty optional equals no Name, so a word without a class gives false.
bool adjective_first(const Term& token) { return first_class(token) == Name(alt::adj); }
bool demonstrative_part(const Term& part) {
  return part.is(alt::pro, 1) && part.arg(0).is_str() && part.arg(0).as_str() == "demo";
}

std::optional<Term> is_art(std::string_view word) { return reading_of(word, alt::art); }
std::optional<Term> is_verb(std::string_view word) { return reading_of(word, alt::v); }
std::optional<Term> is_adv(std::string_view word) { return reading_of(word, alt::adv); }
std::optional<Term> is_adj(std::string_view word) { return reading_of(word, alt::adj); }
std::optional<Term> is_prep(std::string_view word) { return reading_of(word, alt::pre); }

std::optional<Term> is_rel(std::string_view word) {
  return first_reading(word, [](const std::string&, const Term& part, int) { return pro_group(part, "rel"); });
}

std::optional<Term> is_do(std::string_view word) { return verb_of(word, {"do"}); }
std::optional<Term> is_be(std::string_view word) { return verb_of(word, {"be"}); }
std::optional<Term> is_have_be(std::string_view word) { return verb_of(word, {"have", "be"}); }
std::optional<Term> is_who_what(std::string_view word) { return int_pro_of(word, "who", "what"); }
std::optional<Term> is_what_whom(std::string_view word) { return int_pro_of(word, "what", "whom"); }

std::optional<Term> is_many_much(std::string_view word) {
  for (std::string_view b : {"many", "much"})
    if (auto w = first_reading(word, [&](const std::string& base, const Term&, int) { return base == b; })) return w;
  return std::nullopt;
}

std::optional<std::string> is_be(const Term& word_term) { return reverse_verb(word_term, {"be"}); }
std::optional<std::string> is_have_be(const Term& word_term) { return reverse_verb(word_term, {"have", "be"}); }

std::optional<int> is_participle(int form) {
  if (form == 3) return 1;
  if (form == 4) return 2;
  return std::nullopt;
}

bool is_time(std::string_view word) {
  // "time" itself needs no fact. Another word needs a direct one: with only is0("noon", "hour")
  // and is0("hour", "time"), "noon" is no time, as links are not followed.
  return word == "time" || semantics().exists(t::f(fact::is0, {t::s(word), t::s("time")}));
}


}  // namespace lumden
