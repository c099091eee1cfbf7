// The question grammar of one clause: its alternatives in their order, each
// but the last (the statement) committing to its first reading.
#include "analyser/readings.h"
#include "analyser/sentence_util.h"
#include "analyser/sentences.h"
#include "analyser/word_class.h"
#include "terms/sentence_types.h"
#include "terms/word_tests.h"
#include "terms/word_values.h"

namespace lumden::clause {

using namespace phrase;
using namespace sentence;

namespace {

// The one-element subject of a noun element: s(n(ml(0, ll("", e, n)))).
Term one_subject(Term element) { return t::f(alt::s, {t::f(alt::n, {single(std::move(element))})}); }
Term noun_element(Term determ, Term noun, Term relcl) {
  return t::f(alt::n, {std::move(determ), std::move(noun), std::move(relcl)});
}

// The readings of the general question (mode 1) that `fits` turns into
// readings of the special question.
template <class Fits>
bool gen_q(Tokens in, PhraseYield yield, Fits fits) {
  return s_gen_q(1, in, [&](const Term& g, Tokens rest) {
    Parsed got = fits(g, rest);
    return got ? yield(got->first, got->second) : kNext;
  });
}

Parsed ends(Term s, Tokens rest) { return tom(rest) ? Parsed(std::make_pair(std::move(s), rest)) : std::nullopt; }

// The plain noun elements n(D, N, RC) that s_onenounp(0, ...) reads, each
// with the tokens after it.
template <class Then>
bool noun_element_then(Tokens in, Then then) {
  return s_onenounp(0, in, [&](const Term& e, Tokens rest) { return e.is(alt::n, 3) ? then(e, rest) : kNext; });
}

// Reads a predicate after `at` for the subject and tags the sentence.
bool with_predicate(const Term& subject, Tokens at, std::string_view tag, PhraseYield yield) {
  return s_predp(at, [&](const Term& pp, Tokens rest) {
    if (!tom(rest)) return kNext;
    auto form = chk_pred_form(0, subject, pp);
    return form ? yield(sent(form->subjp, form->predp, question(tag)), rest) : kNext;
  });
}

// Who/what + predicate: asks for the subject.
bool subject_question(Tokens in, PhraseYield yield) {
  auto w = word_at(in, 0);
  if (!w || !is_who_what(*w)) return false;
  return with_predicate(var(capitalised(*w)), in.subspan(1), "sp", yield);
}

// What + noun + predicate: asks for the subject's determiner.
bool subject_noun_question(Tokens in, PhraseYield yield) {
  if (word_at(in, 0) != "what" || in.size() < 2) return false;
  auto noun = is_noun(in[1]);
  if (!noun) return false;
  return with_predicate(one_subject(noun_element(var("Determ"), *noun, nil())), in.subspan(2), "sd", yield);
}

// How many/much + noun phrase + predicate: asks for the subject's amount.
bool subject_amount_question(Tokens in, PhraseYield yield) {
  auto w2 = word_at(in, 1);
  if (word_at(in, 0) != "how" || !w2 || !is_many_much(*w2)) return false;
  const std::string name = capitalised(*w2);
  return noun_element_then(in.subspan(2), [&](const Term& e, Tokens r) {
    auto det = set_det(name, e.arg(0));
    if (!det) return kNext;
    return with_predicate(one_subject(noun_element(*det, e.arg(1), e.arg(2))), r, "sa", yield);
  });
}

// What + do/will + subject + a form of "do" and its objects: asks for the
// predicate (the two entries below, for "do" and for "will").
bool verb_question(Tokens in, const std::string& name, PhraseYield yield) {
  return s_subjp(in, [&](const Term& sp, Tokens r) {
    auto w = word_at(r, 0);
    if (!w || !is_do(*w)) return kNext;
    return s_predp(r, [&](const Term& pp, Tokens rest) {
      if (!tom(rest)) return kNext;
      auto named = set_predp(name, pp);
      return named ? yield(sent(sp, *named, question("pp")), rest) : kNext;
    });
  });
}

bool predicate_question(Tokens in, PhraseYield yield) {
  if (word_at(in, 0) != "what") return false;
  auto w2 = word_at(in, 1);
  if (!w2 || !is_do(*w2)) return false;
  return verb_question(in.subspan(2), capitalised(*w2), yield);
}

bool future_verb_question(Tokens in, PhraseYield yield) {
  if (word_at(in, 0) != "what" || word_at(in, 1) != "will") return false;
  return verb_question(in.subspan(2), "Will", yield);
}

// What/whom + general question: asks for the direct object.
bool object_question(Tokens in, PhraseYield yield) {
  auto w = word_at(in, 0);
  if (!w || !is_what_whom(*w)) return false;
  const std::string name = capitalised(*w);
  return gen_q(in.subspan(1), yield, [&](const Term& g, Tokens r1) -> Parsed {
    auto s = single_phrase(g);
    if (!s) return std::nullopt;
    auto obj = set_modal_dirobj(s->verb, name, s->dirobj);
    if (!obj) return std::nullopt;
    auto rest = s_q_do(r1, s->verb);
    if (!rest) return std::nullopt;
    s->dirobj = *obj;
    return std::make_pair(sent(g.arg(0), s->predicate(), question("do")), *rest);
  });
}

// What + noun + general question: asks for the direct object's determiner.
bool object_noun_question(Tokens in, PhraseYield yield) {
  if (word_at(in, 0) != "what" || in.size() < 2) return false;
  auto noun = is_noun(in[1]);
  if (!noun) return false;
  return gen_q(in.subspan(2), yield, [&](const Term& g, Tokens r1) -> Parsed {
    auto s = single_phrase(g);
    if (!s || !s->dirobj.is(alt::n, 0)) return std::nullopt;
    auto rest = s_q_do(r1, s->verb);
    if (!rest) return std::nullopt;
    s->dirobj = t::f(alt::d, {t::f(alt::n, {single(noun_element(var("Determ"), *noun, nil()))})});
    return std::make_pair(sent(g.arg(0), s->predicate(), question("dod")), *rest);
  });
}

// How many/much + noun phrase + general question: asks for the direct
// object's amount.
bool object_amount_question(Tokens in, PhraseYield yield) {
  auto w2 = word_at(in, 1);
  if (word_at(in, 0) != "how" || !w2 || !is_many_much(*w2)) return false;
  const std::string name = capitalised(*w2);
  return noun_element_then(in.subspan(2), [&](const Term& e, Tokens r1) {
    auto det = set_det(name, e.arg(0));
    if (!det) return kNext;
    return gen_q(r1, yield, [&](const Term& g, Tokens rest) -> Parsed {
      auto s = single_phrase(g);
      if (!s || !s->dirobj.is(alt::n, 0)) return std::nullopt;
      s->dirobj = t::f(alt::d, {t::f(alt::n, {single(noun_element(*det, e.arg(1), e.arg(2)))})});
      return ends(sent(g.arg(0), s->predicate(), question("doa")), rest);
    });
  });
}

// The asked-for prepositional phrase: fi(Q, [fp("Prepp1", p(P, n([f("Nounp1")])))]).
Term asked_prepp(const std::string& name, const std::string& prep) {
  Term inner = t::f(alt::p, {t::s(prep), t::f(alt::n, {single(var("Nounp1"))})});
  return t::f(alt::fi, {t::s(name), single(t::f(alt::fp, {t::s("Prepp1"), inner}))});
}

// Preposition + what/whom + general question: asks for the indirect object
// (with "by", for the agent of a passive).
bool prep_object_question(Tokens in, PhraseYield yield) {
  auto p = word_at(in, 0);
  auto w2 = word_at(in, 1);
  if (!p || !w2 || !is_prep(*p) || !is_what_whom(*w2)) return false;
  const std::string name = capitalised(*w2);
  return gen_q(in.subspan(2), yield, [&](const Term& g, Tokens rest) -> Parsed {
    if (*p == "by") {
      const Term& pp = g.arg(1);
      auto one = single_phrase(g);
      if (!one || !one->indirobj.is(alt::n, 0) || !chk_pred_form1(one->verb)) return std::nullopt;
      const Term& list = pp.arg(0).arg(0);
      if (list.arg(0).as_int() != 0 || !list.arg(1).arg(0).as_str().empty()) return std::nullopt;
      auto form = chk_pred_form2(*p, name, g.arg(0), pp);
      return ends(sent(form.subjp, form.predp, question("io")), rest);
    }
    // Another preposition asks for the indirect object in the form the
    // writer writes: the phrase variable in the indirect-object slot.
    auto s = single_phrase(g);
    if (s && s->indirobj.is(alt::n, 0)) {
      s->indirobj = asked_prepp(name, *p);
      return ends(sent(g.arg(0), s->predicate(), question("io")), rest);
    }
    return ends(sent(g.arg(0), g.arg(1), question("io")), rest);
  });
}

// What/whom + do-question + preposition: asks for the indirect object whose
// preposition ends the question.
bool object_prep_question(Tokens in, PhraseYield yield) {
  auto w = word_at(in, 0);
  if (!w || !is_what_whom(*w)) return false;
  return s_gen_q1(in.subspan(1), [&](const Term& g, Tokens r1) {
    auto s = single_phrase(g);
    auto p = word_at(r1, 0);
    if (!s || !s->indirobj.is(alt::n, 0) || !p || !is_prep(*p) || !tom(r1.subspan(1))) return kNext;
    s->indirobj = asked_prepp(capitalised(*w), *p);
    return yield(sent(g.arg(0), s->predicate(), question("io")), r1.subspan(1));
  });
}

Term prep_phrase(const std::string& prep, Term element) {
  return t::f(alt::i, {single(t::f(alt::p, {t::s(prep), t::f(alt::n, {single(std::move(element))})}))});
}

// Preposition + what + noun + general question: asks for the indirect
// object's determiner.
bool prep_noun_question(Tokens in, PhraseYield yield) {
  auto p = word_at(in, 0);
  if (!p || word_at(in, 1) != "what" || in.size() < 3 || !is_prep(*p)) return false;
  auto noun = is_noun(in[2]);
  if (!noun) return false;
  return gen_q(in.subspan(3), yield, [&](const Term& g, Tokens rest) -> Parsed {
    auto s = single_phrase(g);
    if (!s || !s->indirobj.is(alt::n, 0)) return std::nullopt;
    s->indirobj = prep_phrase(*p, noun_element(var("Determ"), *noun, nil()));
    return ends(sent(g.arg(0), s->predicate(), question("iod")), rest);
  });
}

// Preposition + how many/much + noun phrase + general question: asks for the
// indirect object's amount.
bool prep_amount_question(Tokens in, PhraseYield yield) {
  auto p = word_at(in, 0);
  auto w3 = word_at(in, 2);
  if (!p || word_at(in, 1) != "how" || !w3 || !is_prep(*p) || !is_many_much(*w3)) return false;
  const std::string name = capitalised(*w3);
  return noun_element_then(in.subspan(3), [&](const Term& e, Tokens r1) {
    auto det = set_det(name, e.arg(0));
    if (!det) return kNext;
    return gen_q(r1, yield, [&](const Term& g, Tokens rest) -> Parsed {
      auto s = single_phrase(g);
      if (!s || !s->indirobj.is(alt::n, 0)) return std::nullopt;
      s->indirobj = prep_phrase(*p, noun_element(*det, e.arg(1), e.arg(2)));
      return ends(sent(g.arg(0), s->predicate(), question("ioa")), rest);
    });
  });
}

// How + general question: asks for the manner.
bool manner_question(Tokens in, PhraseYield yield) {
  if (word_at(in, 0) != "how") return false;
  return gen_q(in.subspan(1), yield, [&](const Term& g, Tokens rest) -> Parsed {
    auto s = single_phrase(g);
    if (!s || !s->adv1.is(alt::n, 0)) return std::nullopt;
    s->adv1 = var("Advm");
    return ends(sent(g.arg(0), s->predicate(), question("amm")), rest);
  });
}

// When/where + general question: asks for the time or the place.
bool modifier_question(Tokens in, std::string_view word, std::string_view cls, std::string_view tag,
                       PhraseYield yield) {
  if (word_at(in, 0) != word) return false;
  return gen_q(in.subspan(1), yield, [&](const Term& g, Tokens rest) -> Parsed {
    auto s = single_phrase(g);
    if (!s) return std::nullopt;
    auto adv = set_am(cls, s->adv2);
    if (!adv) return std::nullopt;
    s->adv2 = *adv;
    return ends(sent(g.arg(0), s->predicate(), question(tag)), rest);
  });
}

// No subject, a predicate: an imperative.
bool imperative(Tokens in, PhraseYield yield) {
  auto predicate = [&] {
    return s_predp(in, [&](const Term& pp, Tokens rest) { return tom(rest) ? yield(sent(nil(), pp, t::f(alt::o)), rest) : kNext; });
  };
  // Only the empty subject, the last reading of s_subjp, is accepted; it is
  // always there unless a subject variable in front takes its place, so the
  // readings before it are not asked for.
  if (!first_var(in, "sp")) return predicate();
  return s_subjp(in, [&](const Term& sp, Tokens r) {
    if (!sp.is(alt::n, 0) || r.size() != in.size()) return kNext;
    return predicate();
  });
}

// There + be + subject + modifiers and prepositional phrases: a statement or
// question of existence.
bool existential(Tokens in, PhraseYield yield) {
  auto there = s_there_is(in);
  if (!there) return false;
  return s_subjp(there->second, [&](const Term& sp, Tokens r2) {
    return s_predp_there_is(there->first, r2, [&](const Term& pp, Tokens rest) {
      return tom(rest) ? yield(sent(sp, pp, t::f(alt::s, {t::s(make_senttype(rest))})), rest) : kNext;
    });
  });
}

using Alternative = bool (*)(Tokens, PhraseYield);

// Some word of the tokens has a reading of `base` as a verb in the base form.
bool has_base_form(Tokens in, const std::string& base) {
  for (const Term& tok : in)
    if (tok.is(alt::t, 1) && first_reading(tok.arg(0).as_str(), [&](const std::string& b, const Term& part, int form) {
          return form == 1 && b == base && part_is(part, alt::v);
        }))
      return true;
  return false;
}

// Some word of the tokens has a reading as a verb in the base form, other
// than "do" and "be".
bool has_base_form_verb(Tokens in) {
  for (const Term& tok : in)
    if (tok.is(alt::t, 1) && first_reading(tok.arg(0).as_str(), [&](const std::string& b, const Term& part, int form) {
          return form == 1 && b != "do" && b != "be" && part_is(part, alt::v);
        }))
      return true;
  return false;
}

// Some word of the tokens is a form of "do".
bool has_do(Tokens in) {
  for (const Term& tok : in)
    if (tok.is(alt::t, 1) && is_do(tok.arg(0).as_str())) return true;
  return false;
}

// The question ends in the word "like": "what is the weather like?".
bool ends_in_like(Tokens in) {
  for (std::size_t i = 0; i < in.size(); ++i)
    if (is_word(in[i], "like") && tom1(in.subspan(i + 1))) return true;
  return false;
}

// What the question words and an auxiliary after them ask for: the object
// of the verb that follows the subject ("what does John want?" asks what
// John wants, not what does "John want"; "what can Mary drive?" what Mary
// can drive, not what can drive "Mary drive"), or with a form of "be" and a
// final "like" the object of "be" ("what is the weather like?"). The
// question on the object is tried before the questions on the subject, its
// commits relaxed so that a first reading of the subject that swallows the
// verb ("John want" as a noun) does not hide it, and it is taken when its
// verb is the one the words ask for: not "do" (that is the question on the
// verb, "what does John do?"), a word of the question with a reading in
// the base form, or "be" before the final "like".
bool object_first(Tokens in, PhraseYield yield) {
  auto w0 = word_at(in, 0);
  auto w1 = word_at(in, 1);
  if (!w0 || !w1) return false;
  const bool like = ends_in_like(in) && is_be(*w1);
  if (!like && !has_base_form_verb(in.subspan(1))) return false;
  Parsed got;
  auto fitting = [&](std::initializer_list<Alternative> objects) {
    for (Alternative each : objects) {
      each(in, [&](const Term& reading, Tokens rest) {
        auto o = single_phrase(reading);
        if (!o || !o->verb.is(alt::w, 4)) return kNext;
        const std::string& verb = o->verb.arg(1).as_str();
        if (like ? verb != "be" : verb == "do" || !has_base_form(in, verb)) return kNext;
        got.emplace(reading, rest);
        return kStop;
      });
      if (got) return;
    }
  };
  // The grammar's own search first (its readings are the ones the later
  // alternatives meet again), then the relaxed one.
  auto first_fitting = [&](std::initializer_list<Alternative> objects) {
    fitting(objects);
    if (got) return;
    RelaxedCommits relaxed;
    fitting(objects);
  };
  const bool modal = is_verb(*w1) && is_modal_q(is_verb(*w1)->arg(1).as_str()) == 1;
  if (is_what_whom(*w0) && (is_do(*w1) || like || modal)) first_fitting({object_question, object_prep_question});
  else if (*w0 == "what" && word_at(in, 2) && is_do(*word_at(in, 2))) first_fitting({object_noun_question});
  else if (*w0 == "how" && is_many_much(*w1) && has_do(in.subspan(2))) first_fitting({object_amount_question});
  return give(got, yield);
}

}  // namespace

bool s_sentence(Tokens in, PhraseYield yield) {
  Depth level;
  if (!in.empty() && (in[0].is(alt::fun, 2) || in[0].is(alt::pred, 2))) return yield(in[0], in.subspan(1));
  if (auto r = alternative([&](PhraseYield y) { return s_gen_q(0, in, y); }, yield)) return *r;
  static constexpr Alternative kQuestions[] = {
      object_first,         subject_question,      subject_noun_question,   subject_amount_question,
      predicate_question,
      future_verb_question, object_question,       object_noun_question,    object_amount_question,
      prep_object_question, object_prep_question,  prep_noun_question,      prep_amount_question,
      manner_question,
      [](Tokens t, PhraseYield y) { return modifier_question(t, "when", "t", "amt", y); },
      [](Tokens t, PhraseYield y) { return modifier_question(t, "where", "p", "amp", y); },
      imperative,           existential,
  };
  for (Alternative each : kQuestions)
    if (auto r = alternative([&](PhraseYield y) { return each(in, y); }, yield)) return *r;
  return s_stat_agreeing(in, yield);
}

Parsed s_sentence(Tokens in) {
  return first_of([&](PhraseYield y) { return s_sentence(in, y); });
}

}  // namespace lumden::clause
