// Adverbial modifiers: manner modifiers around the verb, trailing modifiers
// of time and place, adverbial clauses, and their classes from the word
// semantics.
#include <vector>

#include "analyser/closed_lists.h"
#include "analyser/parse_session.h"
#include "analyser/phrase_util.h"
#include "analyser/word_class.h"
#include "terms/shared_state.h"
#include "terms/word_values.h"

namespace lumden {

using namespace phrase;

namespace {

// Every class in this part but a clause's own rests on this lookup or on is_time: a word with no
// such fact in the semantics matches no meaning here.
bool means(std::string_view word, std::string_view meaning) {
  return semantics().exists(t::f(fact::means, {t::s(word), t::s(meaning)}));
}

// The content stands first and the class second; s_fadv_m1 and add_adv_mm take the pair apart by
// these positions.
Term with_class(const Term& content, std::string_view cls) { return t::f(alt::a, {content, t::s(cls)}); }

// "not" and the modifier after it: the first reading only (a commit).
bool negated(Tokens after, FunctionRef<bool(Tokens, PhraseYield)> element, PhraseYield yield) {
  return commit([&](PhraseYield y) { return element(after, y); }, [&](const Term& m, Tokens rest) {
    // The empty first argument stands where a noun phrase keeps its article ("not a dog"), so both
    // kinds of negation have the same two-argument shape.
    return yield(t::f(alt::no, {t::s(""), m}), rest);
  });
}

// The class of a prepositional modifier from its first noun-phrase element;
// "u" for a phrase variable inside an "advm1" variable.
std::optional<std::string> s_oneadv_m2(int var_flag, std::string_view prep, const Term& element) {
  // A noun element is n(determiner, noun, relative clause), so its word is argument 1; a verb
  // phrase has its verb at argument 0.
  if (element.is(alt::n, 3) || element.is(alt::vp, 5)) {
    auto text = word_str(element.arg(element.is(alt::n, 3) ? 1 : 0));
    if (!text) return std::nullopt;
    return select_am_type(prep, *text);
  }
  if (element.is(alt::fn, 2) || element.is(alt::f, 1))
    return var_flag == 1 ? std::optional<std::string>("u") : std::nullopt;
  // Other elements, such as a subordinate clause or "not a garden", have no class, and the caller
  // then drops that reading of the prepositional phrase.
  return std::nullopt;
}

std::optional<std::string> s_oneadv_m1(int var_flag, std::string_view prep, const Term& np) {
  if (np.is(alt::f, 1) || np.is(alt::fn, 2)) return var_flag == 1 ? std::optional<std::string>("u") : std::nullopt;
  // A noun phrase is n(ml(flag, chain)) and a chain link ll(separator, element, rest). Only the
  // first element is looked at, so "in the garden and the house" is classed by "garden" alone.
  const Term& chain = np.arg(0).arg(1);
  if (!chain.is(alt::ll, 3)) return std::nullopt;
  return s_oneadv_m2(var_flag, prep, chain.arg(1));
}

// The one modifier of an "advm1" variable with its written class.
bool s_fadv_m1(const std::string& name, Tokens after, PhraseYield yield) {
  if (!first_is(after, alt::lpar)) return yield(t::f(alt::f, {t::s(name)}), after);
  if (after.size() < 2 || !after[1].is(alt::s, 1)) return false;
  const std::string cls = after[1].arg(0).as_str();
  // The written class is checked before the modifier is parsed, so an unknown letter costs no
  // search.
  if (!chk_am_type(cls)) return false;
  std::optional<std::pair<Term, Tokens>> got;
  s_oneadv_m(1, after.subspan(2), [&](const Term& m, Tokens rest) {
    if (!first_is(rest, alt::rpar)) return kNext;
    std::optional<Term> content;
    // The class found by the parser is dropped here, since the written one replaces it; this is
    // why "u" can serve as a placeholder. A negated modifier has neither shape and is passed over.
    if (m.is(alt::a, 2)) content = m.arg(0);
    else if (m.is(alt::f, 1)) content = m;
    if (!content) return kNext;
    // For a variable X holding class "p" and "in the garden", this gives fa("X", p("in", ...),
    // "p"), with the closing parenthesis consumed.
    got.emplace(t::f(alt::fa, {t::s(name), *content, t::s(cls)}), rest.subspan(1));
    return kStop;
  });
  return give(got, yield);
}

// A modifier phrase: its variable, a list, or nothing.
bool modifier_phrase(const char* tag, ElementParser list, Tokens in, PhraseYield yield) {
  return phrase_or_empty(
      {tag, UnclosedParen::nothing, list,
       [](const std::string& name, const Term& l) {
         return t::f(alt::fa, {t::s(name), l});
       },
       [](const std::string& name) { return t::f(alt::f, {t::s(name)}); }},
      [&](Tokens t, PhraseYield y) {
        return list(t, [&](const Term& l, Tokens rest) { return y(t::f(alt::a, {l}), rest); });
      },
      in, yield);
}

}  // namespace

bool s_adv_mm(std::string_view mode, Tokens in, PhraseYield yield) {
  // The mode is part of the memo key because it changes the readings at the same tokens. Modes
  // other than "p" and "" share key 2, so a mode that is to behave differently needs a number of
  // its own.
  return memo(Memo::adv_mm, mode == "p" ? 1 : mode.empty() ? 0 : 2, in, yield, [&](PhraseYield y) {
    return modifier_phrase(
        "amm", [&](Tokens t, PhraseYield y2) { return s_adv_mm1(mode, t, y2); }, in, y);
  });
}

bool s_adv_mm1(std::string_view mode, Tokens in, PhraseYield yield) {
  return parse_list(ListStyle{}, [&](Tokens t, PhraseYield y) { return s_oneadv_mm(mode, t, y); }, in, yield);
}

bool s_oneadv_mm(std::string_view mode, Tokens in, PhraseYield yield) {
  Depth level;
  if (first_is(in, alt::no))
    return negated(in.subspan(1), [&](Tokens t, PhraseYield y) { return s_oneadv_mm(mode, t, y); }, yield);
  if (auto name = first_var(in, "amm1")) return yield(t::f(alt::f, {t::s(*name)}), in.subspan(1));
  if (in.empty() || !in[0].is(alt::t, 1)) return false;
  const std::string& word = in[0].arg(0).as_str();
  // Mode "p" skips participles and leaves only adverbs. In other modes form 3, the present
  // participle, is tried first, and the word is still tried as an adverb when that alternative
  // gives no result.
  if (mode != "p")
    if (auto verb = is_verb(word); verb && verb->arg(3).as_int() == 3) {
      if (auto r = alternative(
              [&](PhraseYield y) {
                return s_oneverbp(0, 0, VerbWanted::plain, in,
                                  [&](const Term& vp, Tokens rest) { return vp.is(alt::vp, 5) ? y(vp, rest) : kNext; });
              },
              [&](const Term& vp, Tokens rest) { return yield(with_class(vp, "m"), rest); }))
        return *r;
    }
  if (auto adv = is_adv(word)) {
    auto text = word_str(*adv);
    // Only manner adverbs are taken here; s_oneadv_m takes the others, so one adverb is never read
    // by both.
    if (text && select_adv_type(*text) == "m") return yield(with_class(t::f(alt::a, {*adv}), "m"), in.subspan(1));
  }
  return false;
}

bool s_adv_m(Tokens in, PhraseYield yield) {
  return memo(Memo::adv_m, 0, in, yield, [&](PhraseYield y) {
    return modifier_phrase(
        "advm", [](Tokens t, PhraseYield y2) { return s_adv_m1(t, y2); }, in, y);
  });
}

// Trailing modifiers may follow one another without a separator: "in the
// garden yesterday", "at home because it rains".
bool s_adv_m1(Tokens in, PhraseYield yield) {
  // The flag 0 means a preposition before a noun-phrase variable gets no class in a plain list;
  // only s_fadv_m1 passes 1.
  return parse_list(ListStyle{.juxtaposed = true}, [](Tokens t, PhraseYield y) { return s_oneadv_m(0, t, y); }, in,
                    yield);
}

bool s_oneadv_m(int var_flag, Tokens in, PhraseYield yield) {
  Depth level;
  if (first_is(in, alt::no))
    return negated(in.subspan(1), [&](Tokens t, PhraseYield y) { return s_oneadv_m(var_flag, t, y); }, yield);
  if (auto name = first_var(in, "advm1")) return s_fadv_m1(*name, in.subspan(1), yield);
  if (in.empty() || !in[0].is(alt::t, 1)) return false;
  const std::string& word = in[0].arg(0).as_str();
  const Tokens after = in.subspan(1);
  const auto conj = is_qword_am(word, after);
  // The lambda dereferences conj, so each call must test conj first. With with_verb set, it passes
  // over parenthesised clauses and those whose predicate is empty.
  auto clause = [&](bool with_verb) {
    return s_onesubcla1(conj->text, conj->rest, [&](const Term& c, Tokens rest) {
      if (with_verb && (!c.is(alt::sc, 3) || c.arg(2).is(alt::n, 0))) return kNext;
      return yield(with_class(t::f(alt::ca, {c}), conj->kind), rest);
    });
  };
  if (is_prep(word)) {
    // A word that is a preposition and a conjunction ("before", "after",
    // "until") opens a clause with a verb first: "before the dog eats" is
    // no dog's "eats"; "before dinner" stays the preposition's.
    if (conj && clause(true)) return true;
    if (s_nounp(0, after, [&](const Term& np, Tokens rest) {
          auto cls = s_oneadv_m1(var_flag, word, np);
          return cls ? yield(with_class(t::f(alt::p, {t::s(word), np}), *cls), rest) : kNext;
        }))
      return true;
  }
  if (auto adv = is_adv(word))
    if (auto text = word_str(*adv)) {
      const std::string cls = select_adv_type(*text);
      // An adverb of class "unknown" is accepted here too; only "m" is held back.
      if (cls != "m" && yield(with_class(t::f(alt::a, {*adv}), cls), after)) return true;
    }
  // Clauses without the verb condition come last, after the preposition and adverb readings have
  // been refused.
  return conj && clause(false);
}

std::optional<std::string> select_am_type(std::string_view prep, std::string_view word) {
  // Time is tested before place, so a time noun decides even after a preposition of place: "in the
  // morning" is "t", while "in the garden" is "p" if "in" means place.
  if (means(prep, "time") || is_time(word)) return "t";
  if (means(prep, "place") || means(prep, "direction")) return "p";
  return std::nullopt;
}

std::string select_adv_type(std::string_view adverb) {
  // The first match wins: an adverb meaning both time and manner is "t", and so is read as a
  // trailing modifier.
  if (means(adverb, "time")) return "t";
  if (means(adverb, "place") || means(adverb, "direction")) return "p";
  if (means(adverb, "manner")) return "m";
  return "unknown";
}

// "d" can be written by hand, though select_am_type never gives it.
bool chk_am_type(std::string_view cls) { return cls == "t" || cls == "p" || cls == "d"; }

// Joins the modifiers before and after the verb into one list. It gives nothing when either side
// is a variable, or when a pre-verbal element is not a plain or negated adverb.
std::optional<Term> add_adv_mm(const Term& pre, const Term& post) {
  auto as_list = [](const Term& m) -> std::optional<Term> {
    if (m.is(alt::n, 0)) return ml(0, nil());
    if (m.is(alt::a, 1)) return m.arg(0);
    return std::nullopt;
  };
  auto pre_list = as_list(pre);
  auto post_list = as_list(post);
  if (!pre_list || !post_list) return std::nullopt;
  // The pre-verbal adverbs, marked ap, in their order.
  struct Linked {
    std::string sep;
    Term element;
  };
  std::vector<Linked> marked;
  // The joined list has one flag: it starts as the trailing list's and becomes 1 if a pre-verbal
  // separator is "or".
  int flag = post_list->arg(0).as_int();
  for (Term link = pre_list->arg(1); link.is(alt::ll, 3); link = link.arg(2)) {
    const Term& e = link.arg(1);
    auto mark = [](const Term& a) -> std::optional<Term> {
      if (!a.is(alt::a, 2) || !a.arg(0).is(alt::a, 1)) return std::nullopt;
      return t::f(alt::a, {t::f(alt::ap, {a.arg(0).arg(0)}), a.arg(1)});
    };
    std::optional<Term> m;
    if (e.is(alt::no, 2)) {
      if (auto inner = mark(e.arg(1))) m = t::f(alt::no, {e.arg(0), *inner});
    } else {
      m = mark(e);
    }
    if (!m) return std::nullopt;
    const std::string& sep = link.arg(0).as_str();
    if (sep == "or") flag = 1;
    marked.push_back({sep, *m});
  }
  Term chain = post_list->arg(1);
  // Links are built from the tail, so going backwards keeps the order: pre-verbal A, B and
  // trailing C become A, B, C.
  for (auto it = marked.rbegin(); it != marked.rend(); ++it) chain = ll(it->sep, it->element, chain);
  // With no modifiers on either side the result is the empty term, the same form the inputs use
  // for none.
  if (flag == 0 && chain.is(alt::n, 0)) return nil();
  return t::f(alt::a, {ml(flag, chain)});
}

}  // namespace lumden
