// Whole sentences and sentence parts: the frame, the noun side and the
// predicate side, each case with its exact text, blanks included.
#include "runtime/errors.h"
#include "terms/convert.h"
#include "terms/shared_state.h"
#include "writer/writer.h"
#include "writer_fixture.h"

namespace lumden::wrtest {
namespace {

// Turns a term into a closure that can sit in a table row and runs later, on the text it is given.
// The writers append to that text and report by their result whether they could write, so one row
// can check both exact text and failure. The term is captured by value and stays valid after the
// helper returns.
Writer sent(Term s) { return [s](std::string& t) { return write_sent(s, t); }; }
Writer part(Term p) { return [p](std::string& t) { return write_sentterm(p, t); }; }
// With modal 1 an infinitive loses its particle: the same term gives " tu swim" under 0 and "
// swim" under 1.
Writer nounp1(Term e, int modal = 0) { return [e, modal](std::string& t) { return write_nounp1(modal, e, t); }; }
// The term comes first here so that clause and modal can be defaulted, while write_verbp1 takes it
// after them. Clause 1 asks for the finite form, where negation brings its "do" word (" does not
// swim"); under 0 only " not" is put in front (" not like").
Writer verbp1(Term e, int clause = 1, int modal = 0) {
  return [e, clause, modal](std::string& t) { return write_verbp1(clause, modal, e, t); };
}

// verb() takes the written form, the base form and a form code. The code steers the output: 0 is
// an infinitive with " tu", 10 puts " will" in front, 12 is a gerund written as it stands, and the
// bit 0x8000 marks a passive.
const Term john = el(name("JOHN"));
const Term swims = vp(verb("swims", "swim", 5));
const Term teacher = el(noun("teacher"));

class Sentences : public WriterTest {};

TEST_F(Sentences, TheFrameWritesEachKindOfSentence) {
  // A row holds its label, the writer, the whole expected text and, optionally, the text to start
  // from. Words bring their own leading blank and the frame adds the end mark, so starting from
  // "x." gives "x. JOHN swims." with nothing to trim. Failing rows matter as much as the others:
  // the negated predicate asked as a "g" question must fail, not come out as a statement.
  check({
      {"statement", sent(stmt(subj(john), pred(vp(verb("is", "be", 5), dobj(teacher))))), " JOHN is teacher."},
      {"appended to the text so far", sent(stmt(subj(john), pred(swims))), "x. JOHN swims.", "x."},
      {"a subject variable outside a question", sent(stmt(var("X"), pred(swims))), " X swims."},
      {"an imperative has no subject", sent(t::f(alt::s, {n(), pred(vp(verb("swim", "swim", 1))), t::f(alt::o)})),
       " swim."},
      {"an exclamation", sent(stmt(subj(john), pred(swims), "e")), " JOHN swims!"},
      {"another statement kind fails", sent(stmt(subj(john), pred(swims), "x")), kFails},
      {"an empty predicate", sent(stmt(subj(john), n())), " JOHN."},
      {"a rule, whatever it holds", sent(t::f(alt::c, {n(), t::l({})})), " <Rule>"},
      {"a compound sentence", sent(t::f(alt::b, {t::l({})})), " <Compound sentence>"},
      {"the empty sentence fails", sent(n()), kFails},
      {"a predicate call fails", sent(t::f(alt::pred, {t::s("p"), t::l({})})), kFails},
      {"a command without a sentence", sent(t::f(alt::comm, {t::s("remember"), n()})), " remember:"},
      {"a command with a sentence", sent(t::f(alt::comm, {t::s("remember"), stmt(subj(john), pred(swims))})),
       " remember: JOHN swims."},
      {"a question that cannot be written is no statement",
       sent(question(subj(john), pred(neg("does", vp(verb("swim", "swim", 1)))), "g")), kFails},
  });
}

TEST_F(Sentences, SentencePartsAreWrittenAlone) {
  // The wrapper name picks the writer for the part, and no end mark is added unless the part is
  // itself a sentence. The same string term differs by place: directly under stword it is the bare
  // abc, inside a noun phrase it gets quotes.
  check({
      {"a lone string is bare", part(t::f(alt::stword, {t::f(alt::s, {t::s("abc")})})), " abc"},
      {"a string inside a sentence is quoted", part(t::f(alt::stnounp, {np(el(t::f(alt::s, {t::s("abc")})))})),
       " \"abc\""},
      {"a word", part(t::f(alt::stword, {verb("swims", "swim", 5)})), " swims"},
      {"a subject", part(t::f(alt::stsubjp, {subj(john)})), " JOHN"},
      {"a predicate", part(t::f(alt::stpredp, {pred(swims)})), " swims"},
      {"a direct object with modal flag 0",
       part(t::f(alt::stdirobj, {t::f(alt::d, {np(vp(verb("swim", "swim", 0)))})})), " tu swim"},
      {"an indirect object", part(t::f(alt::stindirobj, {io(pp("to", john))})), " to JOHN"},
      {"modifiers of the empty class leave a negated pre-verbal adverb out, not the comma before it",
       part(t::f(alt::stadv_m, {mods({{"", mod(pre_adv("often"))}, {"", neg("", mod(pre_adv("never")))}})})),
       " often,"},
      {"a determiner", part(t::f(alt::stdeterm, {det(noun("my"))})), " my"},
      {"a sentence", part(t::f(alt::stsent, {stmt(subj(john), pred(swims))})), " JOHN swims."},
  });
}

// A short answer is a proof's binding in its stored form, read back into a
// sentence part by its phrase name and written alone: every part name the
// reading gives must be one the writer knows.
TEST_F(Sentences, StoredPartsReadBackAreWrittenAsShortAnswers) {
  using Conv = std::optional<Term> (*)(const Term&);
  // Makes the round trip inside the closure: convert to the stored form, read that back as a
  // sentence part, write the part. If either conversion gives nothing, the && stops before the
  // empty value is used and the row counts as failed with its text untouched.
  auto stored = [](Conv conv, const Term& x) {
    return [conv, x](std::string& text) {
      auto g = conv(x);
      auto back = g ? terms::from_generic::term_list(*g) : std::nullopt;
      return back && write_sentterm(*back, text);
    };
  };
  namespace g = terms::to_generic;
  // No row names its part wrapper. The name comes out of the reading, so a converter and a reader
  // that disagree show up here as a failed row.
  check({
      {"a noun phrase", stored(g::nounp_list, np(john)), " JOHN"},
      {"two noun phrases", stored(g::nounp_list, t::f(alt::n, {ml(chain({{"and", john}, {"", el(name("MARY"))}}))})),
       " JOHN and MARY"},
      {"a subject", stored(g::subjp_list, subj(john)), " JOHN"},
      {"a predicate", stored(g::predp_list, pred(vp(verb("likes", "like", 5), dobj(el(name("MARY")))))),
       " likes MARY"},
      {"a direct object", stored(g::dirobj_list, dobj(teacher)), " teacher"},
      {"an indirect object", stored(g::indirobj_list, io(pp("to", john))), " to JOHN"},
      {"modifiers", stored(g::adv_m_list, mods({{"", mod(pre_adv("often"))}})), " often"},
      {"a determiner", stored(g::determ_list, det(noun("my"))), " my"},
      {"a word", stored(g::word_list, noun("teacher")), " teacher"},
  });
}

TEST_F(Sentences, NounElements) {
  const Term who_swims = t::f(alt::r, {t::s("who"), swims});
  // The first argument of neg() is the article for a noun, which is why "a" comes back in " not a
  // teacher"; for an infinitive it is empty and only " not" appears. In parentheses the subject
  // loses its leading blank, giving "(JOHN swims)", but a predicate with no subject before it
  // keeps its own, giving "( swims)".
  check({
      {"determiner, noun", nounp1(el(noun("house"), det(noun("my")))), " my house"},
      {"relative clause", nounp1(el(noun("man"), n(), who_swims)), " man who swims"},
      {"a script variable alone drops its attribute", nounp1(el(t::f(alt::v, {t::s("X")}), n(), who_swims)), " X"},
      {"a script variable with a determiner keeps it",
       nounp1(el(t::f(alt::v, {t::s("X")}), det(noun("my")), who_swims)), " my X who swims"},
      {"negated element", nounp1(neg("a", teacher)), " not a teacher"},
      {"an of-phrase", nounp1(el(noun("house"), n(), pp("of", john))), " house of JOHN"},
      {"an of-phrase on a phrase variable fails", nounp1(el(noun("house"), n(), t::f(alt::p, {t::s("of"), var("X")}))),
       kFails},
      {"a noun without text fails", nounp1(el(n())), kFails},
      {"negated variable fails", nounp1(neg("a", var("X"))), kFails},
      {"negated clause fails", nounp1(neg("a", t::f(alt::cn, {t::f(alt::sc, {t::s("that"), n(), n()})}))), kFails},
      {"clause", nounp1(t::f(alt::cn, {t::f(alt::sc, {t::s("that"), subj(john), pred(swims)})})), " that JOHN swims"},
      {"clause in parentheses", nounp1(t::f(alt::cn, {t::f(alt::sc1, {t::s("that"), subj(john), pred(swims)})})),
       " that (JOHN swims)"},
      {"clause in parentheses without subject",
       nounp1(t::f(alt::cn, {t::f(alt::sc1, {t::s("that"), n(), pred(swims)})})), " that ( swims)"},
      {"gerund", nounp1(vp(verb("swimming", "swim", 12))), " swimming"},
      {"infinitive", nounp1(vp(verb("swim", "swim", 0))), " tu swim"},
      {"infinitive after a modal", nounp1(vp(verb("swim", "swim", 0)), 1), " swim"},
      {"negated infinitive", nounp1(neg("", vp(verb("swim", "swim", 0)))), " not tu swim"},
      {"named element outside a question", nounp1(t::f(alt::fn, {t::s("X"), john})), " X"},
  });
}

TEST_F(Sentences, ListsJoinTheirElements) {
  // In chain() the separator is stored with the element it follows, and an empty one means a
  // comma. So "" after JOHN and "and" after MARY give " JOHN, MARY and BOB", and whatever is
  // stored with BOB is ignored.
  const Term three = t::f(alt::n, {ml(chain({{"", john}, {"and", el(name("MARY"))}, {"", el(name("BOB"))}}))});
  // The n1() tail leaves the list open. MARY then counts as followed by something and gets its
  // comma, and the open end overwrites that comma with "|". With no text yet there is no character
  // to overwrite, hence the failing row below.
  const Term open = t::f(alt::n, {ml(chain({{"", john}, {"", el(name("MARY"))}}, n1()))});
  const Term verbs = t::f(alt::p, {t::f(alt::vp, {ml(chain({{"and", swims}, {"", vp(verb("sings", "sing", 5))}}))})});
  check({
      {"comma and conjunction", part(t::f(alt::stnounp, {three})), " JOHN, MARY and BOB"},
      {"the open end takes the comma's place", part(t::f(alt::stnounp, {open})), " JOHN, MARY|"},
      {"or",
       part(t::f(alt::stnounp, {t::f(alt::n, {ml(chain({{"or", el(noun("tea"))}, {"", el(noun("coffee"))}}), 1)})})),
       " tea or coffee"},
      {"the last separator is never written", part(t::f(alt::stnounp, {t::f(alt::n, {ml(chain({{"and", john}}))})})),
       " JOHN"},
      {"the open end alone on the empty text fails", part(t::f(alt::stnounp, {t::f(alt::n, {ml(n1())})})), kFails},
      {"verb phrases", part(t::f(alt::stpredp, {verbs})), " swims and sings"},
  });
}

TEST_F(Sentences, VerbPhraseElements) {
  const Term swim0 = verb("swim", "swim", 0);
  // Where " not" goes depends on the verb. An ordinary finite verb takes the "do" word from neg()
  // first, and an empty one still leaves its blank, so the result starts with two. "be" and modals
  // take " nt" after the verb instead. In the long row the order is particle, pre-verbal adverb,
  // verb, direct object, remaining modifiers, indirect object, second modifier group.
  check({
      {"finite verb", verbp1(swims), " swims"},
      {"do-negation", verbp1(neg("does", vp(verb("swim", "swim", 1)))), " does not swim"},
      {"do-negation of an empty word", verbp1(neg("", vp(verb("swim", "swim", 1)))), "  not swim"},
      {"do-negation, not finite", verbp1(neg("does", vp(verb("like", "like", 1))), 0), " not like"},
      {"be is negated after the verb", verbp1(neg("", vp(verb("is", "be", 5), dobj(teacher)))), " is nt teacher"},
      {"be, not finite", verbp1(neg("x", vp(verb("is", "be", 5))), 0), " not is"},
      {"a modal is negated after it and its infinitive has no particle",
       verbp1(neg("", vp(verb("can", "can", 1), dobj(vp(swim0))))), " can nt swim"},
      {"the infinitive of another verb has it", verbp1(vp(verb("likes", "like", 5), dobj(vp(swim0)))),
       " likes tu swim"},
      {"future", verbp1(vp(verb("swim", "swim", 10))), " will swim"},
      {"passive", verbp1(vp(verb("written", "write", 0x8005))), " is written"},
      {"pre-verbal adverb between particle and verb, the rest after the object",
       verbp1(vp(swim0, dobj(el(noun("fish"))), mods({{"", mod(pre_adv("often"))}, {"", mod(adv("well"))}}),
                 io(pp("to", john)), mods({{"", mod(adv("today"))}})), 0),
       " tu often swim fish well to JOHN today"},
      {"a verb-phrase variable", verbp1(var("X")), " X"},
      {"a named one outside a question", verbp1(t::f(alt::fvp, {t::s("X"), swims})), " X"},
      {"a negated variable fails", verbp1(neg("does", var("X"))), kFails},
      {"a verb that is a variable fails", verbp1(vp(var("X"))), kFails},
      {"a negated negation fails", verbp1(neg("", neg("", swims))), kFails},
  });
}

TEST_F(Sentences, TheModalFlagLastsUntilTheNextSentence) {
  // The flag lives in the shared dialogue state, not in an argument, so it affects the calls that
  // follow and the order of these steps matters.
  dialogue_state().add(fact::modal_do_flag);
  // The modal argument is 0 here, so it is the flag alone that drops the particle.
  EXPECT_EQ(run([](std::string& t) { return write_verbp1(0, 0, vp(verb("swim", "swim", 0)), t); }), " swim");
  // The first empty verb under the flag is " do"; the second writes nothing.
  EXPECT_EQ(run([](std::string& t) { return write_pred(n(), t); }), " do");
  EXPECT_EQ(run([](std::string& t) { return write_pred(n(), t); }), "");
  // The same call as the first one, now with the particle: writing " do" used the flag up.
  EXPECT_EQ(run([](std::string& t) { return write_verbp1(0, 0, vp(verb("swim", "swim", 0)), t); }), " tu swim");
  // write_sent starts every sentence without the flag.
  dialogue_state().add(fact::modal_do_flag);
  // The flag was set again just before. Had it survived into this sentence, the infinitive would
  // come out as " JOHN likes swim."
  EXPECT_EQ(write_sent(stmt(subj(john), pred(vp(verb("likes", "like", 5), dobj(vp(verb("swim", "swim", 0))))))),
            " JOHN likes tu swim.");
  EXPECT_FALSE(dialogue_state().exists(fact::modal_do_flag));
}

TEST_F(Sentences, PhraseVariablesShowTheirContentInASpecialQuestion) {
  // The closures read this flag when check() runs them, not when the rows are built. While it is
  // set, a named phrase shows its content and a plain subject variable writes nothing, since the
  // question word stands for it.
  dialogue_state().add(fact::write_q_flag);
  check({
      {"subject variable", part(t::f(alt::stsubjp, {var("X")})), ""},
      {"named subject", part(t::f(alt::stsubjp, {t::f(alt::fs, {t::s("X"), np(john)})})), " JOHN"},
      {"named object", part(t::f(alt::stdirobj, {t::f(alt::fd, {t::s("X"), np(john)})})), " JOHN"},
      {"named predicate", part(t::f(alt::stpredp, {t::f(alt::fp, {t::s("X"), t::f(alt::vp, {one(swims)})})})),
       " swims"},
      {"named indirect object", part(t::f(alt::stindirobj, {t::f(alt::fi, {t::s("X"), one(pp("to", john))})})),
       " to JOHN"},
      {"a word variable is one blank", part(t::f(alt::stword, {var("X")})), " "},
  });
  // Must come before the second table: the same two subject terms now give their name " X" instead
  // of nothing and " JOHN".
  dialogue_state().clear(fact::write_q_flag);
  check({
      {"subject variable", part(t::f(alt::stsubjp, {var("X")})), " X"},
      {"named subject", part(t::f(alt::stsubjp, {t::f(alt::fs, {t::s("X"), np(john)})})), " X"},
  });
}

TEST_F(Sentences, PassiveStatementsAreWrittenInThePassiveOrder) {
  // "The book was written by John" is held with John as its subject.
  const Term book = el(noun("book"));
  // The direct object moves to the front and the subject goes behind " by". Beside the passive
  // bit, the low part of the code picks the form of "be": 2 gives "was", 5 gives "is". An empty
  // subject leaves out the whole "by" part.
  check({
      {"with the agent", sent(stmt(subj(john), pred(vp(verb("written", "write", 0x8002), dobj(book))))),
       " book was written by JOHN."},
      {"without the agent", sent(stmt(n(), pred(vp(verb("written", "write", 0x8005), dobj(book))))),
       " book is written."},
  });
}

}  // namespace
}  // namespace lumden::wrtest
