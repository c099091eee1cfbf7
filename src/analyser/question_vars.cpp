// Question placeholders: the asked phrase of a question becomes a named
// phrase variable in the shape of the statement; the readers give the names
// back to the writer and to the amount answers.
#include "analyser/phrase_util.h"
#include "analyser/word_class.h"
#include "runtime/text.h"
#include "terms/accessors.h"
#include "terms/question_vars.h"
#include "terms/shared_state.h"

namespace lumden {

using namespace phrase;

namespace {

Term var(std::string_view name) { return t::f(alt::f, {t::s(name)}); }

}  // namespace

std::optional<Term> set_det(const std::string& name, const Term& determ) {
  const std::string n = name.empty() ? "Determ" : name;
  if (determ.is(alt::n, 0)) return var(n);
  if (determ.is(alt::d, 1)) {
    const Term& words = determ.arg(0);
    return t::f(alt::fd, {t::s(n), ml(words.arg(0).as_int(), ll("", var("Determ1"), words.arg(1)))});
  }
  return std::nullopt;
}

std::optional<Term> set_predp(const std::string& name, const Term& predp) {
  const std::string n = name.empty() ? "Predp" : name;
  if (predp.is(alt::n, 0)) return var(n);
  if (!predp.is(alt::p, 1) || !predp.arg(0).is(alt::vp, 1)) return std::nullopt;
  const Term& list = predp.arg(0).arg(0);
  const Term& link = list.arg(1);
  if (list.arg(0).as_int() != 0 || !link.is(alt::ll, 3) || link.arg(0).as_str() != "" || !link.arg(1).is(alt::vp, 5) ||
      !link.arg(2).is(alt::n, 0))
    return std::nullopt;
  Terms parts = link.arg(1).args();
  parts[0] = nil();
  return t::f(alt::fp, {t::s(n), t::f(alt::vp, {single(t::f(alt::vp, parts))})});
}

std::optional<Term> set_am(std::string_view cls, const Term& adv_m) {
  if (adv_m.is(alt::n, 0)) return var("Advm");
  if (!adv_m.is(alt::a, 1)) return std::nullopt;
  const Term& list = adv_m.arg(0);
  const Term slot = t::f(alt::fa, {t::s("Advm1"), var("Advm2"), t::s(cls)});
  return t::f(alt::fa, {t::s("Advm"), ml(list.arg(0).as_int(), ll("", slot, list.arg(1)))});
}

bool check_indirobj(std::string_view prep, std::string_view noun) { return !select_am_type(prep, noun); }

// ---- There-is and verbless predicates --------------------------------------

std::optional<std::pair<Term, Tokens>> s_there_is(Tokens in) {
  if (in.size() < 2 || !is_word(in[0], "there") || !in[1].is(alt::t, 1)) return std::nullopt;
  auto be = is_be(in[1].arg(0).as_str());
  if (!be) return std::nullopt;
  return std::make_pair(*be, in.subspan(2));
}

namespace {

Term one_verb_predicate(const Term& verb, const Term& dirobj, const Term& m1, const Term& io, const Term& m2) {
  return t::f(alt::p, {t::f(alt::vp, {single(t::f(alt::vp, {verb, dirobj, m1, io, m2}))})});
}

// The modifiers, indirect object and trailing modifiers after the object.
bool after_object(const Term& verb, const Term& dirobj, Tokens in, PhraseYield yield) {
  return s_adv_mm("", in, [&](const Term& m1, Tokens r1) {
    return s_indirobj(r1, [&](const Term& io, Tokens r2) {
      return s_adv_m(r2, [&](const Term& m2, Tokens rest) {
        return yield(one_verb_predicate(verb, dirobj, m1, io, m2), rest);
      });
    });
  });
}

}  // namespace

bool s_predp_there_is(const Term& be, Tokens in, PhraseYield yield) {
  Depth level;
  return after_object(be, nil(), in, yield);
}

bool s_predp_wa_pred(int modal, int question, const Term& verb, Tokens in, PhraseYield yield) {
  Depth level;
  // In a plain yes/no question with "have" or "be" an "any" right after the
  // subject is dropped ("has John any books"); without it the object follows
  // the subject directly ("is John a teacher", "has John a dog").
  Tokens t0 = in;
  if (modal == 0 && question == 0 && !in.empty() && is_word(in[0], "any")) t0 = in.subspan(1);
  const bool be = question == 1 && is_be(verb).has_value();
  auto objects = [&](PhraseYield y) {
    return modal == 0 && is_be(verb) ? s_dirobj_of_be(t0, y) : s_dirobj(modal, t0, y);
  };
  return objects([&](const Term& dirobj, Tokens r1) {
    return after_object(verb, dirobj, r1, [&](const Term& predp, Tokens rest) {
      const bool like_end = be && first_word(rest, "like") && tom(rest.subspan(1));
      if (!like_end && !tom(rest)) return kNext;
      return yield(predp, rest);
    });
  });
}

}  // namespace lumden
