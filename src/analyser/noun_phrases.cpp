// Noun phrases, determiners, relative and subordinate clauses.
#include "analyser/closed_lists.h"
#include "analyser/parse_session.h"
#include "analyser/phrase_util.h"
#include "analyser/reading_choice.h"
#include "analyser/readings.h"
#include "analyser/word_class.h"
#include "runtime/errors.h"
#include "terms/number_words.h"
#include "terms/sentence_types.h"

namespace lumden {

using namespace phrase;

namespace {

// The general family (objects) and the subject family differ only here.
struct Family {
  bool subject;
  int modal;  // always 0 in the subject family
};

bool nounp_of(Family fam, Tokens in, PhraseYield yield);
bool nounp1_of(Family fam, Tokens in, PhraseYield yield);
bool onenounp_of(Family fam, Tokens in, PhraseYield yield);

bool each_noun_of(Family fam, const Term& token, FunctionRef<bool(const Term&)> yield) {
  return fam.subject ? each_noun_s(token, yield) : each_noun(token, yield);
}

// The determiner, one noun token and the relative clause after it.
bool noun_element(Family fam, Tokens in, FunctionRef<Term(const Term&)> wrap, PhraseYield yield) {
  return s_determ(in, [&](const Term& det, Tokens r1) {
    if (r1.empty()) return kNext;
    auto with_noun = [&](const Term& noun) {
      return s_relcl(r1.subspan(1), [&](const Term& rel, Tokens rest) {
        return yield(wrap(t::f(alt::n, {det, noun, rel})), rest);
      });
    };
    // The grammar's own search takes the word's one noun reading; with the
    // commits relaxed, each.
    if (commits_relaxed()) return each_noun_of(fam, r1[0], with_noun);
    auto noun = fam.subject ? is_noun_s(r1[0]) : is_noun(r1[0]);
    return noun && with_noun(*noun);
  });
}

// "(" one element ")" or the bare name, for the element variables.
bool element_var(Family fam, const std::string& name, Tokens after, PhraseYield yield) {
  Family inner{fam.subject, 0};
  return give(phrase_var(
                  after, UnclosedParen::nothing, [&](Tokens t, PhraseYield y) { return onenounp_of(inner, t, y); },
                  [&](const Term& e) { return t::f(alt::fn, {t::s(name), e}); }, t::f(alt::f, {t::s(name)})),
              yield);
}

unsigned family_args(Family fam) { return (fam.subject ? 2u : 0u) | (fam.modal == 0 ? 0u : 1u); }

bool onenounp_read(Family fam, Tokens in, PhraseYield yield);

bool onenounp_of(Family fam, Tokens in, PhraseYield yield) {
  return memo(Memo::onenounp, family_args(fam), in, yield, [&](PhraseYield y) { return onenounp_read(fam, in, y); });
}

// An infinitive ("tu go", or "go" after a modal).
bool infinitive_element(Family fam, Tokens in, PhraseYield yield) {
  return s_oneverbp(0, fam.subject ? 0 : fam.modal, VerbWanted::infinitive, in, [&](const Term& vp, Tokens rest) {
    auto element = infin_noun(vp);
    return element ? yield(*element, rest) : kNext;
  });
}

bool onenounp_read(Family fam, Tokens in, PhraseYield yield) {
  Depth level;
  for (const char* tag : {fam.subject ? "sp1" : "do1", "np1"})
    if (auto name = first_var(in, tag)) return element_var(fam, *name, in.subspan(1), yield);

  // After a modal a word that can be a verb is its infinitive first.
  const bool verb_first = fam.modal == 1 && !fam.subject && !in.empty() && has_reading(in[0], alt::v);
  if (verb_first && infinitive_element(fam, in, yield)) return true;
  // not + article + noun
  if (first_is(in, alt::no)) {
    auto [art, after_art] = s_art(in.subspan(1));
    if (!art.is(alt::n, 0)) {
      const Term word = t::s(art.arg(0).as_str());
      if (noun_element(
              fam, after_art, [&](const Term& e) { return t::f(alt::no, {word, e}); }, yield))
        return true;
    }
  }
  // the article, if any, is dropped
  if (noun_element(
          fam, s_art(in).second, [](const Term& e) { return e; }, yield))
    return true;
  // A gerund: the present participle heads a verb phrase used as a noun.
  if (!in.empty() && in[0].is(alt::t, 1))
    if (auto verb = is_verb(in[0].arg(0).as_str()); verb && verb->arg(3).as_int() == 3) {
      Terms args = verb->args();
      args[3] = t::i(12);
      const Term gerund_verb = t::f(alt::w, args);
      if (s_oneverbp(0, 0, VerbWanted::plain, in, [&](const Term& vp, Tokens rest) {
            if (!vp.is(alt::vp, 5)) return kNext;
            Terms parts = vp.args();
            parts[0] = gerund_verb;
            auto element = gerund_noun(t::f(alt::vp, parts));
            return element ? yield(*element, rest) : kNext;
          }))
        return true;
    }
  if (!verb_first && infinitive_element(fam, in, yield)) return true;
  return s_onesubcla(in, [&](const Term& c, Tokens rest) { return yield(t::f(alt::cn, {c}), rest); });
}

bool nounp1_of(Family fam, Tokens in, PhraseYield yield) {
  return parse_list(
      ListStyle{.end = ChainEnd::open}, [&](Tokens t, PhraseYield y) { return onenounp_of(fam, t, y); }, in, yield);
}

bool nounp_read(Family fam, Tokens in, PhraseYield yield);

bool nounp_of(Family fam, Tokens in, PhraseYield yield) {
  return memo(Memo::nounp, family_args(fam), in, yield, [&](PhraseYield y) { return nounp_read(fam, in, y); });
}

bool nounp_read(Family fam, Tokens in, PhraseYield yield) {
  if (auto name = first_var(in, "np")) {
    Family inner{fam.subject, 0};
    return give(
        phrase_var(
            in.subspan(1), UnclosedParen::nothing, [&](Tokens t, PhraseYield y) { return nounp1_of(inner, t, y); },
            [&](const Term& l) {
              return t::f(alt::fn, {t::s(*name), l});
            },
            t::f(alt::f, {t::s(*name)})),
        yield);
  }
  return nounp1_of(fam, in, [&](const Term& list, Tokens rest) { return yield(t::f(alt::n, {list}), rest); });
}

}  // namespace

bool s_nounp(int modal, Tokens in, PhraseYield yield) { return nounp_of({false, modal}, in, yield); }
bool s_nounp1(int modal, Tokens in, PhraseYield yield) { return nounp1_of({false, modal}, in, yield); }
bool s_onenounp(int modal, Tokens in, PhraseYield yield) { return onenounp_of({false, modal}, in, yield); }
bool s_nounp_s(Tokens in, PhraseYield yield) { return nounp_of({true, 0}, in, yield); }
bool s_nounp_s1(Tokens in, PhraseYield yield) { return nounp1_of({true, 0}, in, yield); }
bool s_onenounp_s(Tokens in, PhraseYield yield) { return onenounp_of({true, 0}, in, yield); }

std::pair<Term, Tokens> s_art(Tokens in) {
  if (!in.empty() && in[0].is(alt::t, 1))
    if (auto art = is_art(in[0].arg(0).as_str())) return {*art, in.subspan(1)};
  return {nil(), in};
}

// ---- Determiners -------------------------------------------------------------

namespace {

// A word of a list of adjectives before a noun: one first taken for an
// adjective, or one that can be an adjective before a word that can be a
// noun ("my little sister": "little" is first a noun).
bool adjective_in_list(Tokens in, std::size_t i) {
  if (adjective_first(in[i])) return true;
  return i + 1 < in.size() && has_reading(in[i], alt::adj) && has_reading(in[i + 1], alt::n);
}

}  // namespace

bool s_determ(Tokens in, PhraseYield yield) {
  if (auto name = first_var(in, "det"))
    return give(phrase_var(
                    in.subspan(1), UnclosedParen::nothing, [](Tokens t, PhraseYield y) { return s_determ1(t, y); },
                    [&](const Term& w) { return t::f(alt::fd, {t::s(*name), w}); }, t::f(alt::f, {t::s(*name)})),
                yield);
  if (in.empty()) return false;
  // Adjectives side by side are taken before one alone when the second is
  // first taken for one too ("the small black cat").
  auto determiners = [&] {
    auto words = [&](const Term& list, Tokens rest) { return yield(t::f(alt::d, {list}), rest); };
    if (in.size() >= 2 && in[1].is(alt::t, 1) && adjective_in_list(in, 1))
      return side_by_side(in, words) || s_determ1(in, words);
    return s_determ1(in, words);
  };
  // A word that can be the noun is the noun first; but a word first taken
  // for an adjective is the next noun's first ("the old man"), and a number
  // word is the number first ("two cats") and the noun after ("at five").
  const bool noun = is_noun_so(in[0]).has_value();
  // So is a demonstrative before a word that can be a noun ("is this book
  // good?").
  auto demonstrative = [&] {
    return in.size() >= 2 && in[0].is(alt::t, 1) && has_reading(in[1], alt::n) &&
           first_reading(in[0].arg(0).as_str(),
                         [](const std::string&, const Term& part, int) { return demonstrative_part(part); });
  };
  if (noun && (adjective_first(in[0]) || demonstrative() ||
               (in[0].is(alt::t, 1) && number_of(in[0].arg(0).as_str())))) {
    if (determiners()) return true;
    return yield(nil(), in);
  }
  if (noun && yield(nil(), in)) return true;
  return determiners();
}

namespace {

// Adjectives side by side before their noun ("the small black cat", "my
// old car"), the longest list first: words taken for adjectives (above),
// after one of them or after a pronoun or a number that can be a
// determiner, kept as a list joined by commas.
bool adjectives_after(const Term& first, Tokens in, PhraseYield yield) {
  Terms words{first};
  std::size_t n = 0;
  while (n < in.size() && in[n].is(alt::t, 1) && adjective_in_list(in, n)) {
    auto adj = is_adj(in[n].arg(0).as_str());
    if (!adj) break;
    words.push_back(*adj);
    ++n;
  }
  count_steps(static_cast<long>(n));
  // A list nests one level an element, as any list the grammar reads.
  if (words.size() > static_cast<std::size_t>(kMaxPhraseDepth)) throw RunError(err::kPhraseTooDeep);
  // Each shorter list in turn, built from its end.
  for (std::size_t length = words.size(); length >= 2; --length) {
    Term list = nil();
    for (std::size_t i = length; i-- > 0;) list = ll("", words[i], list);
    count_steps(static_cast<long>(length));
    if (yield(ml(0, list), in.subspan(length - 1))) return true;
  }
  return false;
}

}  // namespace

bool side_by_side(Tokens in, PhraseYield yield) {
  if (in.size() < 2 || !in[1].is(alt::t, 1) || !adjective_in_list(in, 1)) return false;
  auto first = is_det(in[0]);
  if (!first) return false;
  const bool opens = adjective_first(in[0]) || in[0].is(alt::i, 1) || in[0].is(alt::r, 1) ||
                     (first->is(alt::w, 4) && part_is(first->arg(2), alt::pro));
  if (!opens) return false;
  return adjectives_after(*first, in.subspan(1), yield);
}

bool s_determ1(Tokens in, PhraseYield yield) {
  return parse_list(
      ListStyle{.separator_commits = true}, [](Tokens t, PhraseYield y) { return s_onedeterm(t, y); }, in, yield);
}

bool s_onedeterm(Tokens in, PhraseYield yield) {
  if (auto name = first_var(in, "det1")) return yield(t::f(alt::f, {t::s(*name)}), in.subspan(1));
  if (first_is(in, alt::no) && in.size() > 1)
    if (auto word = is_det(in[1])) return yield(t::f(alt::no, {t::s(""), *word}), in.subspan(2));
  if (!in.empty())
    if (auto word = is_det(in[0])) return yield(*word, in.subspan(1));
  if (auto exp = s_exp(in)) return yield(t::f(alt::e, {exp->first}), exp->second);
  return false;
}

namespace {

bool relcl_read(Tokens in, PhraseYield yield) {
  if (!in.empty() && in[0].is(alt::t, 1) && is_rel(in[0].arg(0).as_str()))
    if (s_subcla_d(in, [&](const Term& c, Tokens rest) { return yield(t::f(alt::cd, {c}), rest); })) return true;
  if (first_word(in, "of"))
    if (s_nounp(0, in.subspan(1), [&](const Term& np, Tokens rest) {
          return yield(t::f(alt::p, {t::s("of"), np}), rest);
        }))
      return true;
  return yield(nil(), in);
}

}  // namespace

bool s_relcl(Tokens in, PhraseYield yield) {
  return memo(Memo::relcl, 0, in, yield, [&](PhraseYield y) { return relcl_read(in, y); });
}

// ---- Subordinate clauses -------------------------------------------------------

namespace {

bool clause_after(bool (*word_list)(std::string_view), Tokens in, PhraseYield yield) {
  if (in.empty() || !in[0].is(alt::t, 1) || !word_list(in[0].arg(0).as_str())) return false;
  return s_onesubcla1(in[0].arg(0).as_str(), in.subspan(1), yield);
}

}  // namespace

bool s_onesubcla(Tokens in, PhraseYield yield) { return clause_after(is_qword_s, in, yield); }

bool s_onesubcla_d(Tokens in, PhraseYield yield) {
  // "that", "which" or "who" and a word that can be a verb: the relative
  // word is the clause's subject and the verb opens its predicate ("a dog
  // that barks"), before the word is read as the clause's own subject.
  if (in.size() >= 2 && in[0].is(alt::t, 1) && in[1].is(alt::t, 1) && has_reading(in[1], alt::v)) {
    const std::string& word = in[0].arg(0).as_str();
    if (word == "that" || word == "which" || word == "who") {
      // The clause's readings with no subject of its own first (as the
      // clause would give them, in its order), then the others.
      const Term conj = t::s(word);
      if (s_predp(in.subspan(1), [&](const Term& pp, Tokens rest) {
            return pp.is(alt::n, 0) ? kNext : yield(t::f(alt::sc, {conj, nil(), pp}), rest);
          }))
        return true;
      auto verb_first = [](const Term& c) { return c.is(alt::sc, 3) && c.arg(1).is(alt::n, 0) && !c.arg(2).is(alt::n, 0); };
      return s_onesubcla1(word, in.subspan(1),
                          [&](const Term& c, Tokens rest) { return verb_first(c) ? kNext : yield(c, rest); });
    }
  }
  return clause_after(is_qword_d, in, yield);
}

namespace {

// How many readings past one whose subject and verb disagree are read for
// one that agrees, before it is given.
constexpr int kClausesPastDisagreement = 4;

// The statement readings of a clause, those whose subject and verb agree
// first ("the boy saw" as the past of "see" before the present of "to saw").
bool agreeing_clauses(Tokens in, PhraseYield yield) {
  return fitting_first(
      kClausesPastDisagreement, [&](PhraseYield y) { return s_stat3(in, y); },
      [](const Term& s) { return clause_verbs_agree(s); }, yield);
}

}  // namespace

bool s_onesubcla1(const std::string& conj, Tokens in, PhraseYield yield) {
  Depth level;
  const Term word = t::s(conj);
  if (first_is(in, alt::lpar))
    return agreeing_clauses(in.subspan(1), [&](const Term& s, Tokens rest) {
      if (!first_is(rest, alt::rpar)) return kNext;
      return yield(t::f(alt::sc1, {word, s.arg(0), s.arg(1)}), rest.subspan(1));
    });
  return agreeing_clauses(in, [&](const Term& s, Tokens rest) {
    return yield(t::f(alt::sc, {word, s.arg(0), s.arg(1)}), rest);
  });
}

bool s_subcla_d(Tokens in, PhraseYield yield) {
  return s_subcla_d1(in, [&](const Term& list, Tokens rest) { return yield(t::f(alt::sc, {list}), rest); });
}

bool s_subcla_d1(Tokens in, PhraseYield yield) {
  return parse_list(
      ListStyle{.end = ChainEnd::open}, [](Tokens t, PhraseYield y) { return s_onesubcla_d(t, y); }, in, yield);
}

}  // namespace lumden
