// Statements, general questions and the question grammar of one clause.
#include "analyser/sentences.h"

#include "analyser/expressions.h"
#include "analyser/parse_session.h"
#include "analyser/reading_choice.h"
#include "analyser/sentence_util.h"
#include "analyser/word_class.h"
#include "dictionary/morphology.h"
#include "terms/sentence_types.h"
#include "terms/word_tests.h"
#include "terms/word_values.h"

namespace lumden {

using namespace phrase;

using namespace sentence;

namespace {

// Reads the fourth slot of w(word, base, part, form) without a test, so the argument must be a
// word term; here it is only given what is_do returned.
int form_of(const Term& word) { return word.arg(3).as_int(); }

// The verb word in the form `form`: w(form's word, base, part, form).
std::optional<Term> in_form(const Term& word, int form) {
  // A verb slot may hold something other than a word term, and check_forms may have no such form
  // for the verb. Either way the caller gets nullopt and drops the reading.
  if (!word.is(alt::w, 4)) return std::nullopt;
  auto text = check_forms(word.arg(1).as_str(), word.arg(2), form);
  if (!text) return std::nullopt;
  return t::f(alt::w, {t::s(*text), word.arg(1), word.arg(2), t::i(form)});
}

}  // namespace

namespace clause {

// Gives "e" only when a lone exclamation mark is left; an empty rest, a full stop or several
// tokens give "n".
std::string make_senttype(Tokens rest) { return rest.size() == 1 && rest[0].is(alt::exclmmark, 0) ? "e" : "n"; }

namespace {

// Pairs each subject with the predicates that can follow it; returning kNext asks the grammar for
// another pair. The sentence is built from the terms chk_pred_form hands back, not from sp and pp,
// so what that check settles reaches the caller.
bool statement_readings(Tokens in, bool (*ends)(Tokens), PhraseYield yield) {
  return s_subjp(in, [&](const Term& sp, Tokens r1) {
    return s_predp(r1, [&](const Term& pp, Tokens rest) {
      if (!ends(rest)) return kNext;
      auto form = chk_pred_form(0, sp, pp);
      if (!form) return kNext;
      // Only the end test tom can give the kind "e"; with tom2 a statement is "n" whatever follows
      // it.
      return yield(sent(form->subjp, form->predp, kind(ends == tom ? make_senttype(rest) : "n")), rest);
    });
  });
}

// How many readings past one whose subject and verb disagree are tried for
// one that agrees.
constexpr int kReadingsPastDisagreement = 4;

}  // namespace

namespace {

// The statement readings whose subject and verb agree first: a reading that
// disagrees ("the girl found" as the present of "to found") is held back a
// few readings for one that agrees ("found" as the past of "find").
bool agreeing_readings(Tokens in, PhraseYield yield) {
  return fitting_first(
      kReadingsPastDisagreement, [&](PhraseYield y) { return statement_readings(in, tom, y); },
      [](const Term& s) { return subject_agrees(s); }, yield);
}

}  // namespace

bool s_stat_agreeing(Tokens in, PhraseYield yield) {
  if (auto r = alternative([&](PhraseYield y) { return agreeing_readings(in, y); }, yield)) return *r;
  // Reached only when no statement reading was accepted. The formula must use up the tokens to an
  // end that tom accepts, and is handed on as l(...), which has no subject or predicate slots.
  auto formula = formula::s_logexp(in);
  if (formula && tom(formula->second)) return yield(t::f(alt::l, {formula->first.arg(0)}), formula->second);
  return false;
}

// Like s_stat_agreeing, but the readings keep the grammar's order and agreement is not weighed.
bool s_stat(Tokens in, PhraseYield yield) {
  if (auto r = alternative([&](PhraseYield y) { return statement_readings(in, tom, y); }, yield)) return *r;
  auto formula = formula::s_logexp(in);
  if (formula && tom(formula->second)) return yield(t::f(alt::l, {formula->first.arg(0)}), formula->second);
  return false;
}

// Looser than s_stat: neither the end of the tokens nor the form of the predicate is tested, so
// the caller must judge the rest itself.
bool s_stat1(Tokens in, PhraseYield yield) {
  return commit(
      [&](PhraseYield y) {
        return s_subjp(in, [&](const Term& sp, Tokens r1) {
          return s_predp(r1, [&](const Term& pp, Tokens rest) { return y(sent(sp, pp, kind(make_senttype(rest))), rest); });
        });
      },
      yield);
}

bool s_stat2(Tokens in, PhraseYield yield) {
  if (auto r = alternative([&](PhraseYield y) { return statement_readings(in, tom2, y); }, yield)) return *r;
  // A fun token already stands for a whole term, so it is passed on as it is and one token is
  // consumed; what follows it is not tested here.
  if (!in.empty() && in[0].is(alt::fun, 2)) return yield(in[0], in.subspan(1));
  return false;
}

Parsed s_stat(Tokens in) {
  return first_of([&](PhraseYield y) { return s_stat(in, y); });
}
Parsed s_stat1(Tokens in) {
  return first_of([&](PhraseYield y) { return s_stat1(in, y); });
}
Parsed s_stat2(Tokens in) {
  return first_of([&](PhraseYield y) { return s_stat2(in, y); });
}

// Gives the main verb the form its auxiliary carried: in "does the cat sleep", "sleep" takes the
// form of "does" and becomes "sleeps". Joined verb phrases, a form of "be" and a verb without that
// form give nullopt.
std::optional<Term> s_gen_q2(int form, const Term& predp) {
  auto one = one_verb(predp);
  if (!one) return std::nullopt;
  const bool negated = one->element.is(alt::no, 2);
  const Term& element = negated ? one->element.arg(1) : one->element;
  auto s = slots(element);
  if (!s || is_be(s->verb)) return std::nullopt;
  auto verb = in_form(s->verb, form);
  if (!verb) return std::nullopt;
  s->verb = *verb;
  // The negation is wrapped around the changed element again with its own first argument;
  // otherwise a negated question would turn into a positive one.
  return one->rebuild(negated ? t::f(alt::no, {one->element.arg(0), s->element()}) : s->element());
}

namespace {

// A statement s(subject, predicate, s(kind)), not a formula.
bool is_statement(const Term& st) { return st.is(alt::s, 3) && st.arg(2).is(alt::s, 1); }

}  // namespace

// Tries the kinds of question in a fixed order, chosen by the first word. A branch run through
// alternative ends the search once it gives a result; otherwise control falls to the next. The
// mode matters only to the have-or-be branch.
bool s_gen_q(int mode, Tokens in, PhraseYield yield) {
  auto word = word_at(in, 0);
  if (!word) return false;
  Tokens after = in.subspan(1);
  // Do: the auxiliary's tense and person go to the main verb.
  if (auto dw = is_do(*word)) {
    if (auto r = alternative(
            [&](PhraseYield y) {
              return s_stat(after, [&](const Term& st, Tokens rest) {
                // s_stat may also yield a formula l(...), which has no second argument to read as
                // a predicate, so this test must come before st.arg(1).
                if (!is_statement(st) || !tom(rest)) return kNext;
                auto pp = s_gen_q2(form_of(*dw), st.arg(1));
                return pp ? y(sent(st.arg(0), *pp, question("g")), rest) : kNext;
              });
            },
            yield))
      return *r;
  }
  auto be = is_be(*word);
  // There: "is there a cat".
  if (be && word_at(in, 1) == "there") {
    if (auto given = alternative(
            [&](PhraseYield y) {
              return s_subjp(in.subspan(2), [&](const Term& sp, Tokens r) {
                // An empty subject is a possible reading of s_subjp, but "is there" needs
                // something to ask about.
                if (sp.is(alt::n, 0)) return kNext;
                return s_predp_there_is(*be, r, [&](const Term& pp, Tokens rest) {
                  return tom(rest) ? y(sent(sp, pp, question("g")), rest) : kNext;
                });
              });
            },
            yield))
      return *given;
  }
  // Passive: the be word is read back in front of the predicate.
  if (be) {
    if (auto r = alternative(
            [&](PhraseYield y) {
              return s_subjp(after, [&](const Term& sp, Tokens r1) {
                // In "is the cat seen ?" the subject leaves "seen ?", and the predicate is parsed
                // from the joined "is seen ?".
                const JoinedTokens joined = join_tokens(in[0], r1);
                return s_predp(joined.span(), [&](const Term& pp, Tokens rest) {
                  // A rest longer than r1 still holds the be word put in front, so the predicate
                  // consumed nothing; such a rest would also match the wrong place in the
                  // question's own tokens.
                  if (rest.size() > r1.size() || !tom(rest)) return kNext;
                  auto form = chk_pred_form(1, sp, pp);
                  if (!form) return kNext;
                  // The rest points into the joined tokens, which live only as long as this lambda
                  // call, so the same tail is cut from the input by its length: with 5 tokens and
                  // 1 left, in.subspan(4) is the "?".
                  return y(sent(form->subjp, form->predp, question("g")), in.subspan(in.size() - rest.size()));
                });
              });
            },
            yield))
      return *r;
  }
  // Have or be: no commitment, the predicate parser tests the end.
  if (auto hb = is_have_be(*word)) {
    // The caller's yield is called directly, so it may refuse a reading and get the next; when it
    // refuses them all, the modal and "will" branches are still tried.
    const bool stopped = s_subjp(after, [&](const Term& sp, Tokens r) {
      if (sp.is(alt::n, 0)) return kNext;
      return s_predp_wa_pred(0, mode, *hb, r, [&](const Term& pp, Tokens rest) { return yield(sent(sp, pp, question("g")), rest); });
    });
    if (stopped) return true;
  }
  // Modal: its infinitive is the direct object.
  if (auto modal = is_verb(*word); modal && is_modal_q(modal->arg(1).as_str()) == 1) {
    if (auto given = alternative(
            [&](PhraseYield y) {
              return s_subjp(after, [&](const Term& sp, Tokens r) {
                return s_predp_wa_pred(1, 0, *modal, r, [&](const Term& pp, Tokens rest) {
                  return tom(rest) ? y(sent(sp, pp, question("g")), rest) : kNext;
                });
              });
            },
            yield))
      return *given;
  }
  // Will: the main verb in the future form.
  if (*word == "will") {
    return commit(
        [&](PhraseYield y) {
          return s_stat(after, [&](const Term& st, Tokens rest) {
            if (!is_statement(st) || !tom(rest)) return kNext;
            auto one = one_verb(st.arg(1));
            if (!one) return kNext;
            auto s = slots(one->element);
            // A negated element no(X, E) does not have the five slots, so unlike in the "do"
            // branch it is dropped here.
            if (!s || !s->verb.is(alt::w, 4)) return kNext;
            // The base serves as the word's text too, so whatever form was read, "will the cat
            // sleep" gives w(sleep, sleep, part, 10).
            s->verb = t::f(alt::w, {s->verb.arg(1), s->verb.arg(1), s->verb.arg(2), t::i(10)});
            return y(sent(st.arg(0), one->rebuild(s->element()), question("g")), rest);
          });
        },
        yield);
  }
  return false;
}

// The "do" question without an end test: s_stat1 leaves the rest unjudged and it goes to the
// caller as it is. It is also narrower than s_gen_q2, since a negated element is dropped and
// "have" is refused along with "be".
bool s_gen_q1(Tokens in, PhraseYield yield) {
  auto word = word_at(in, 0);
  if (!word) return false;
  auto dw = is_do(*word);
  if (!dw) return false;
  return s_stat1(in.subspan(1), [&](const Term& st, Tokens rest) {
    if (!st.arg(2).is(alt::s, 1)) return kNext;
    auto one = one_verb(st.arg(1));
    if (!one) return kNext;
    auto s = slots(one->element);
    if (!s || is_have_be(s->verb)) return kNext;
    auto verb = in_form(s->verb, form_of(*dw));
    if (!verb) return kNext;
    s->verb = *verb;
    return yield(sent(st.arg(0), one->rebuild(s->element()), question("g")), rest);
  });
}

Parsed s_gen_q1(Tokens in) {
  return first_of([&](PhraseYield y) { return s_gen_q1(in, y); });
}

// Tests the base, so every form of "do" is emptied. In "what can the cat do" that verb only holds
// the place of the thing asked for.
Term set_modal_dirobj1(const Term& word) {
  return word.is(alt::w, 4) && word.arg(1).as_str() == "do" ? nil() : word;
}

// Puts the question variable where the direct object goes. After a modal, the object must hold
// exactly one infinitive, and the result fd(name, n(...)) keeps that infinitive beside the name.
// After another verb the slot must still be empty, since the variable f(name) fills it; an object
// already there gives nullopt.
std::optional<Term> set_modal_dirobj(const Term& verb, const std::string& name, const Term& dirobj) {
  auto base = word_str(verb);
  if (base && is_modal_q(*base) == 1) {
    if (!dirobj.is(alt::d, 1) || !dirobj.arg(0).is(alt::n, 1)) return std::nullopt;
    const Term& list = dirobj.arg(0).arg(0);
    if (!list.is(alt::ml, 2) || !list.arg(1).is(alt::ll, 3) || !list.arg(1).arg(2).is(alt::n, 0)) return std::nullopt;
    auto s = slots(list.arg(1).arg(1));
    if (!s) return std::nullopt;
    s->verb = set_modal_dirobj1(s->verb);
    Term chain = t::f(alt::ll, {list.arg(1).arg(0), s->element(), nil()});
    return t::f(alt::fd, {t::s(name), t::f(alt::n, {t::f(alt::ml, {list.arg(0), chain})})});
  }
  if (!dirobj.is(alt::n, 0)) return std::nullopt;
  return var(name);
}

std::optional<Tokens> s_q_do(Tokens in, const Term& verb) {
  // In "what is the cat like ?" the "like" belongs to the question, so it is skipped and "?" is
  // returned as the rest; this holds only after "be" and only when the sentence ends there.
  if (is_be(verb) && first_word(in, "like") && tom(in.subspan(1))) return in.subspan(1);
  if (tom(in)) return in;
  return std::nullopt;
}

}  // namespace clause

// Accepts at most one closing mark; a second token after it makes the test fail.
bool tom1(Tokens in) {
  return in.empty() || (in.size() == 1 &&
                        (in[0].is(alt::fullstop, 0) || in[0].is(alt::questionmark, 0) || in[0].is(alt::exclmmark, 0)));
}

// A right parenthesis counts as an end whatever comes after it, so a statement can close inside a
// larger expression; a question or exclamation mark does not count.
bool tom2(Tokens in) { return in.empty() || (in.size() == 1 && in[0].is(alt::fullstop, 0)) || first_is(in, alt::rpar); }

Tokens ignore_if(Tokens in) { return first_word(in, "if") ? in.subspan(1) : in; }

}  // namespace lumden
