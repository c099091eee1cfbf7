// Verb phrases: the verb group (do + not, nt, tu, will, be + participle) and
// the objects and modifiers of its one verb word.
#include "analyser/parse_session.h"
#include "analyser/phrase_util.h"
#include "analyser/readings.h"
#include "analyser/word_class.h"
#include "terms/shared_state.h"
#include "terms/word_tests.h"
#include "terms/word_values.h"

namespace lumden {

using namespace phrase;

namespace {

constexpr int kPassiveMark = 0x8000;

Term with_form(const Term& w, int form) {
  Terms args = w.args();
  args[3] = t::i(form);
  return t::f(alt::w, args);
}

// The first reading of the word as a second participle (form 4).
std::optional<Term> second_participle(std::string_view word) {
  return first_reading(word, [](const std::string&, const Term& part, int form) {
    return part_is(part, alt::v) && form == 4;
  });
}

struct Verb {
  Term word;
  Tokens rest;
};

// The tense coding of the verb word V read before `after`.
std::optional<Verb> chk_tense(int tu, const std::string& base, const Term& v, Tokens after) {
  if (tu == 0 && !after.empty() && after[0].is(alt::t, 1)) {
    const std::string& next = after[0].arg(0).as_str();
    if (base == "will")
      if (auto v2 = is_verb(next); v2 && v2->arg(3).as_int() == 1) return Verb{with_form(*v2, 10), after.subspan(1)};
  }
  if (tu == 1) {
    if (v.arg(3).as_int() != 1) return std::nullopt;
    return Verb{with_form(v, 0), after};
  }
  return Verb{v, after};
}

// The verb at the front, with its tense: the word's verb reading (or,
// with the commits relaxed, each of them).
bool s_pred(int tu, Tokens in, FunctionRef<bool(const Verb&)> yield) {
  if (in.empty() || !in[0].is(alt::t, 1)) return false;
  const Tokens after = in.subspan(1);
  return each_verb(in[0].arg(0).as_str(), [&](const Term& v) {
    if (tu == 0 && v.arg(1).as_str() == "be" && !after.empty() && after[0].is(alt::t, 1))
      if (auto p = second_participle(after[0].arg(0).as_str())) {
        // "be" and a second participle: the passive, or "be" and the
        // participle's adjective. Without an agent ("by ...") a word first
        // taken for an adjective is that first ("the streets are wet").
        const Verb passive{with_form(*p, v.arg(3).as_int() | kPassiveMark), after.subspan(1)};
        const Verb plain{v, after};
        const bool adjective = has_reading(after[0], alt::adj);
        if (adjective_first(after[0]) && !first_word(after.subspan(1), "by")) return yield(plain) || yield(passive);
        return yield(passive) || (adjective && yield(plain));
      }
    auto verb = chk_tense(tu, v.arg(1).as_str(), v, after);
    return verb && yield(*verb);
  });
}

bool named_verb_element(int do_form, const std::string& name, Tokens after, PhraseYield yield) {
  return give(phrase_var(
                  after, UnclosedParen::nothing, [&](Tokens t, PhraseYield y) { return s_oneverbp(do_form, 0, t, y); },
                  [&](const Term& e) { return t::f(alt::fvp, {t::s(name), e}); }, t::f(alt::f, {t::s(name)})),
              yield);
}

}  // namespace

bool s_verbp(Tokens in, PhraseYield yield) {
  if (auto name = first_var(in, "vp"))
    return give(phrase_var(
                    in.subspan(1), UnclosedParen::plain, [](Tokens t, PhraseYield y) { return s_verbp1(t, y); },
                    [&](const Term& l) { return t::f(alt::fvp, {t::s(*name), l}); }, t::f(alt::f, {t::s(*name)})),
                yield);
  return s_verbp1(in, [&](const Term& list, Tokens rest) { return yield(t::f(alt::vp, {list}), rest); });
}

bool s_verbp1(Tokens in, PhraseYield yield) {
  return parse_list(ListStyle{}, [](Tokens t, PhraseYield y) { return s_oneverbp(1, 0, t, y); }, in, yield);
}

bool s_oneverbp(int do_form, int particle, Tokens in, PhraseYield yield) {
  return s_oneverbp(do_form, particle, VerbWanted::any, in, yield);
}

namespace {
bool oneverbp_read(int do_form, int particle, VerbWanted wanted, Tokens in, PhraseYield yield);
// What stands before the verb word: "do" + "not" or a bare "not", and the
// manner modifiers.
struct BeforeVerb {
  int do_not;
  std::string aux;
  Term pre;
};
bool verb_then_objects(VerbWanted wanted, const BeforeVerb& before, const Verb& verb, PhraseYield yield);
}  // namespace

bool s_oneverbp(int do_form, int particle, VerbWanted wanted, Tokens in, PhraseYield yield) {
  const unsigned args = (do_form == 0 ? 0u : 1u) | (particle == 0 ? 0u : 2u) | (static_cast<unsigned>(wanted) << 2);
  return memo(Memo::oneverbp, args, in, yield,
              [&](PhraseYield y) { return oneverbp_read(do_form, particle, wanted, in, y); });
}

namespace {

bool oneverbp_read(int do_form, int particle, VerbWanted wanted, Tokens in, PhraseYield yield) {
  Depth level;
  for (const char* tag : {"pp1", "vp1"})
    if (auto name = first_var(in, tag))
      return wanted == VerbWanted::any && named_verb_element(do_form, *name, in.subspan(1), yield);

  // do + not (a predicate), a bare not (inside a phrase)
  int do_not = 0;
  std::string aux;
  Tokens r1 = in;
  if (do_form == 1 && in.size() >= 2 && in[0].is(alt::t, 1) && in[1].is(alt::no, 0) && is_do(in[0].arg(0).as_str())) {
    do_not = 1;
    aux = in[0].arg(0).as_str();
    r1 = in.subspan(2);
  } else if (do_form == 0 && first_is(in, alt::no)) {
    do_not = 1;
    r1 = in.subspan(1);
  }
  int tu = particle;
  Tokens r2 = r1;
  if (particle == 0 && first_word(r1, "tu")) {
    tu = 1;
    r2 = r1.subspan(1);
  }
  return s_adv_mm("p", r2, [&](const Term& pre, Tokens r3) {
    const BeforeVerb before{do_not, aux, pre};
    return s_pred(tu, r3, [&](const Verb& verb) { return verb_then_objects(wanted, before, verb, yield); });
  });
}

bool verb_then_objects(VerbWanted wanted, const BeforeVerb& before, const Verb& verb, PhraseYield yield) {
  if (wanted == VerbWanted::infinitive && verb.word.arg(3).as_int() != 0) return kNext;
  auto base = word_str(verb.word);
  if (!base) return kNext;
  const int modal = is_modal(*base);
  // "be" in any tense ("is", "will be"), not a passive's participle.
  const bool be = verb.word.arg(1).is_str() && verb.word.arg(1).as_str() == "be" &&
                  (verb.word.arg(3).as_int() & kPassiveMark) == 0 && part_is(verb.word.arg(2), alt::v);
  // After have, be or a modal only "nt" negates; "not" before them fails.
  const int k = is_have_be(verb.word) ? 1 : modal;
  if (k == 1 && before.do_not == 1) return kNext;
  int negated = before.do_not;
  Tokens r5 = verb.rest;
  // The future has no negation: "will not" and "shall not" are not the
  // verb "to will" with "not" and what follows as its object ("not go" an
  // adjective of "home").
  if ((*base == "will" || *base == "shall") && first_is(r5, alt::no)) return kNext;
  if (k == 1 && first_is(r5, alt::nt)) {
    negated = 1;
    r5 = r5.subspan(1);
  }
  if (wanted == VerbWanted::plain && negated == 1) return kNext;
  auto objects = [&](PhraseYield y) { return be ? s_dirobj_of_be(r5, y) : s_dirobj(modal, r5, y); };
  return objects([&](const Term& dirobj, Tokens r6) {
    return s_adv_mm("", r6, [&](const Term& post, Tokens r7) {
      auto mods = add_adv_mm(before.pre, post);
      if (!mods) return kNext;
      return s_indirobj(r7, [&](const Term& indirobj, Tokens r8) {
        return s_adv_m(r8, [&](const Term& final_mods, Tokens rest) {
          Term element = t::f(alt::vp, {verb.word, dirobj, *mods, indirobj, final_mods});
          if (negated == 1) element = t::f(alt::no, {t::s(before.aux), element});
          return yield(element, rest);
        });
      });
    });
  });
}

}  // namespace

}  // namespace lumden
