// The phrases around a verb: subject, predicate, direct and indirect object.
#include "analyser/parse_session.h"
#include "analyser/phrase_util.h"
#include "analyser/reading_choice.h"
#include "analyser/readings.h"
#include "analyser/word_class.h"
#include "terms/sentence_types.h"
#include "terms/word_values.h"

namespace lumden {

using namespace phrase;

namespace {

Term named(Name functor, const std::string& name, const Term& content) {
  return t::f(functor, {t::s(name), content});
}
Term bare(const std::string& name) { return t::f(alt::f, {t::s(name)}); }

// A prepositional phrase is an indirect object only when its first noun
// gives no modifier class of time or place.
bool s_oneindirobj2(std::string_view prep, const Term& element) {
  if (element.is(alt::n, 3)) {
    auto text = word_str(element.arg(1));
    return text && check_indirobj(prep, *text);
  }
  return element.is(alt::cn, 1) || element.is(alt::fn, 2) || element.is(alt::f, 1);
}

bool s_oneindirobj1(std::string_view prep, const Term& np) {
  if (np.is(alt::f, 1) || np.is(alt::fn, 2)) return true;
  const Term& chain = np.arg(0).arg(1);
  return chain.is(alt::ll, 3) && s_oneindirobj2(prep, chain.arg(1));
}

}  // namespace

namespace {

// Wraps each reading of a parser into the phrase of the caller.
bool wrapped(Name functor, ElementParser parser, Tokens in, PhraseYield yield) {
  return parser(in, [&](const Term& t, Tokens rest) { return yield(t::f(functor, {t}), rest); });
}

bool subjp_read(Tokens in, PhraseYield yield);
bool predp_read(Tokens in, PhraseYield yield);
bool dirobj_read(int modal, Tokens in, PhraseYield yield);
bool indirobj_read(Tokens in, PhraseYield yield);

}  // namespace

bool s_subjp(Tokens in, PhraseYield yield) {
  return memo(Memo::subjp, 0, in, yield, [&](PhraseYield y) { return subjp_read(in, y); });
}

bool s_predp(Tokens in, PhraseYield yield) {
  return memo(Memo::predp, 0, in, yield, [&](PhraseYield y) { return predp_read(in, y); });
}

bool s_dirobj(int modal, Tokens in, PhraseYield yield) {
  return memo(Memo::dirobj, modal == 0 ? 0 : 1, in, yield, [&](PhraseYield y) { return dirobj_read(modal, in, y); });
}

namespace {

// A word of degree before an adjective ("very big", "too hot"): the
// adjective's, as an adjective before a noun is the noun's.
std::optional<Term> degree_word(const Term& token) {
  if (!token.is(alt::t, 1)) return std::nullopt;
  const std::string& word = token.arg(0).as_str();
  if (!is_degree_word(word)) return std::nullopt;
  if (auto adv = is_adv(word)) return adv;
  return is_adj(word);
}

// A word that stands alone as an adjective, as an element of the object,
// or after a word of degree; after "not", the element negated ("is not
// black").
bool adjective_alone(Tokens in, PhraseYield yield) {
  const bool negated = first_is(in, alt::no);
  if (negated) in = in.subspan(1);
  if (in.empty() || !in[0].is(alt::t, 1)) return false;
  auto with_negation = [&](Term element) {
    return negated ? t::f(alt::no, {t::s(""), std::move(element)}) : element;
  };
  if (in.size() >= 2 && in[1].is(alt::t, 1))
    if (auto degree = degree_word(in[0]))
      if (auto adj = is_adj(in[1].arg(0).as_str())) {
        Term determ = t::f(alt::d, {ml(0, ll("", *degree, nil()))});
        if (yield(with_negation(t::f(alt::n, {determ, *adj, nil()})), in.subspan(2))) return true;
      }
  auto adj = is_adj(in[0].arg(0).as_str());
  if (!adj) return false;
  return yield(with_negation(t::f(alt::n, {nil(), *adj, nil()})), in.subspan(1));
}

}  // namespace

bool s_dirobj_of_be(Tokens in, PhraseYield yield) {
  return memo(Memo::dirobj, 2, in, yield, [&](PhraseYield y) {
    auto adjectives = [&] {
      auto element = [](Tokens t, PhraseYield e) { return adjective_alone(t, e); };
      return parse_list(ListStyle{.end = ChainEnd::open}, element, in, [&](const Term& list, Tokens rest) {
        return y(t::f(alt::d, {t::f(alt::n, {list})}), rest);
      });
    };
    // A word that can be an adjective is one first ("the sky is blue",
    // "John is happy", "the bag is light"), unless it is first an adverb
    // of a class ("here" stays the adverb of place it is first).
    const Tokens word = first_is(in, alt::no) ? in.subspan(1) : in;
    if (!word.empty() && has_reading(word[0], alt::adj) &&
        (first_class(word[0]) || !word[0].is(alt::t, 1) || select_adv_type(word[0].arg(0).as_str()) == "unknown")) {
      if (adjectives()) return true;
      return dirobj_read(0, in, y);
    }
    if (dirobj_read(0, in, y)) return true;
    return adjectives();
  });
}

bool s_indirobj(Tokens in, PhraseYield yield) {
  return memo(Memo::indirobj, 0, in, yield, [&](PhraseYield y) { return indirobj_read(in, y); });
}

namespace {

bool subjp_read(Tokens in, PhraseYield yield) {
  return phrase_or_empty(
      {"sp", UnclosedParen::nothing, [](Tokens t, PhraseYield y) { return s_nounp_s1(t, y); },
       [](const std::string& name, const Term& l) { return t::f(alt::s, {named(alt::fn, name, l)}); },
       [](const std::string& name) { return t::f(alt::s, {bare(name)}); }},
      [](Tokens t, PhraseYield y) {
        return wrapped(
            alt::s, [](Tokens t2, PhraseYield y2) { return s_nounp_s(t2, y2); }, t, y);
      },
      in, yield);
}

bool predp_read(Tokens in, PhraseYield yield) {
  return phrase_or_empty(
      {"pp", UnclosedParen::plain, [](Tokens t, PhraseYield y) { return s_verbp1(t, y); },
       [](const std::string& name, const Term& l) { return t::f(alt::p, {named(alt::fvp, name, l)}); },
       [](const std::string& name) { return t::f(alt::p, {bare(name)}); }},
      [](Tokens t, PhraseYield y) {
        return wrapped(
            alt::p, [](Tokens t2, PhraseYield y2) { return s_verbp(t2, y2); }, t, y);
      },
      in, yield);
}

bool dirobj_read(int modal, Tokens in, PhraseYield yield) {
  if (first_is(in, alt::eol)) return yield(t::f(alt::n1), in.subspan(1));
  auto objects = [&](PhraseYield y) {
    return phrase_or_empty(
        {"do", UnclosedParen::nothing, [](Tokens t, PhraseYield e) { return s_nounp1(0, t, e); },
         [](const std::string& name, const Term& l) { return t::f(alt::d, {named(alt::fn, name, l)}); },
         [](const std::string& name) { return t::f(alt::d, {bare(name)}); }},
        [&](Tokens t, PhraseYield e) {
          return wrapped(alt::d, [&](Tokens t2, PhraseYield y2) { return s_nounp(modal, t2, y2); }, t, e);
        },
        in, y);
  };
  // A word first taken for a preposition or an adverb opens no object: the
  // verb has none first ("lives in London", "works there"), the other
  // readings after.
  if (!in.empty() && in[0].is(alt::t, 1))
    if (const auto* readings = session_readings(in[0].arg(0).as_str()); readings && !readings->empty()) {
      const Term& part = readings->front().part();
      // So does one first taken for an adjective with no noun after it to
      // be the determiner of ("runs fast").
      const bool adjective_alone =
          part_is(part, alt::adj) && (in.size() < 2 || !in[1].is(alt::t, 1) || !has_reading(in[1], alt::n));
      if (part_is(part, alt::pre) || part_is(part, alt::adv) || adjective_alone) {
        if (yield(nil(), in)) return true;
        return objects([&](const Term& d, Tokens rest) { return d.is(alt::n, 0) ? kNext : yield(d, rest); });
      }
    }
  return objects(yield);
}

bool indirobj_read(Tokens in, PhraseYield yield) {
  return phrase_or_empty(
      {"io", UnclosedParen::nothing, [](Tokens t, PhraseYield y) { return s_indirobj1(t, y); },
       [](const std::string& name, const Term& l) { return named(alt::fi, name, l); },
       [](const std::string& name) { return bare(name); }},
      [](Tokens t, PhraseYield y) {
        return wrapped(
            alt::i, [](Tokens t2, PhraseYield y2) { return s_indirobj1(t2, y2); }, t, y);
      },
      in, yield);
}

}  // namespace

bool s_indirobj1(Tokens in, PhraseYield yield) {
  return parse_list(ListStyle{}, [](Tokens t, PhraseYield y) { return s_oneindirobj(t, y); }, in, yield);
}

bool s_oneindirobj(Tokens in, PhraseYield yield) {
  Depth level;
  if (first_is(in, alt::no))
    return commit([&](PhraseYield y) { return s_oneindirobj(in.subspan(1), y); }, [&](const Term& p, Tokens rest) {
      return yield(t::f(alt::no, {t::s(""), p}), rest);
    });
  if (auto name = first_var(in, "io1"))
    return give(phrase_var(
                    in.subspan(1), UnclosedParen::nothing, [](Tokens t, PhraseYield y) { return s_oneindirobj(t, y); },
                    [&](const Term& p) { return named(alt::fp, *name, p); }, bare(*name)),
                yield);
  if (in.empty() || !in[0].is(alt::t, 1) || !is_prep(in[0].arg(0).as_str())) return false;
  const std::string& prep = in[0].arg(0).as_str();
  return s_nounp(0, in.subspan(1), [&](const Term& np, Tokens rest) {
    if (!s_oneindirobj1(prep, np)) return kNext;
    return yield(t::f(alt::p, {t::s(prep), np}), rest);
  });
}

}  // namespace lumden
