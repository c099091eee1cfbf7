// The passive normalisation in both directions and its small tests.
#include "phrase_fixture.h"
#include "terms/question_vars.h"
#include "terms/sentence_types.h"
#include "terms/word_tests.h"

namespace lumden::antest {
namespace {

// Parses a subject and a predicate separately and hands the two trees to the conversions between
// passive and active form. chk_pred_form makes the by-phrase the subject and the old subject the
// object; chk_pred_form_passive goes the other way. In mode 0 a pair that cannot be converted
// comes back unchanged, in mode 1 there is no result, so tests of success in mode 0 also compare
// the changed trees.
class Passive : public PhraseTest {
 protected:
  void SetUp() override {
    PhraseTest::SetUp();
    auto w = kCommonWords;
    for (const char* s : {"book book n([]) 1", "letter letter n([]) 1", "john john n([]) 1", "mary mary n([]) 1",
                          "was be v([]) 2", "written write v([]) 4", "wrote write v([]) 2", R"(him him pro("pers") 1)",
                          R"(he he pro("pers") 1)", R"(she she pro("pers") 1)", "home home n([]) 1", "does do v([]) 5",
                          "go go v([]) 1"})
      w.push_back(s);
    words(w);
  }
  // The first reading of a parser.
  static Term first(const Parser& parser, const std::string& text) {
    static std::vector<Terms> keep;  // the tokens outlive the reading's rest
    keep.push_back(toks(text));
    Term got;
    // kStop ends the search at the first reading, and the unread tokens are ignored, so a text
    // that is read only in part still passes here. With no reading the check fails but the test
    // goes on with an empty term.
    EXPECT_TRUE(parser(Tokens(keep.back()), [&](const Term& t, Tokens) { return got = t, kStop; })) << text;
    return got;
  }
  static Term subject(const std::string& text) { return first(s_subjp, text); }
  static Term predicate(const std::string& text) { return first(s_predp, text); }
  static std::string text(const std::optional<SubjPred>& sp) {
    return sp ? brief(sp->subjp) + " | " + brief(sp->predp) : "none";
  }
};

std::string np(const char* noun) { return std::string("n(ml(0,ll('',n(n,") + noun + ",n),n)))"; }
// The arguments are whole slots with their wrappers, or "n" for an empty one: the object is passed
// as d(...), the prepositional phrases as i(...).
std::string pred(const std::string& dirobj, const std::string& io) {
  return "p(vp(ml(0,ll('',vp(written[write,32770]," + dirobj + ",n," + io + ",n),n))))";
}
// The verb word of a predicate of one element.
Term verb_of(const Term& predp) { return predp.arg(0).arg(0).arg(1).arg(1).arg(0); }

TEST_F(Passive, TheAgentBecomesTheSubjectAndThePatientTheObject) {
  const Term book = subject("the book"), by_john = predicate("was written by john");
  // The by-phrase leaves its slot empty (n), john is wrapped in s as subject, and the book changes
  // its wrapper from s to d as object.
  EXPECT_EQ(text(chk_pred_form(0, book, by_john)), "s(" + np("john") + ") | " + pred("d(" + np("book") + ")", "n"));
  EXPECT_EQ(text(chk_pred_form(1, book, by_john)), text(chk_pred_form(0, book, by_john)));
  // him read as its own base in form 1 becomes he.
  EXPECT_EQ(text(chk_pred_form(0, book, predicate("was written by him"))),
            "s(" + np("he") + ") | " + pred("d(" + np("book") + ")", "n"));
  // No agent: the subject is empty.
  EXPECT_EQ(text(chk_pred_form(0, book, predicate("was written"))), "n | " + pred("d(" + np("book") + ")", "n"));
  // A subject pronoun becomes the object case.
  EXPECT_EQ(text(chk_pred_form(0, subject("she"), predicate("was written"))), "n | " + pred("d(" + np("her") + ")", "n"));
  // The question grammar's subject variable becomes the object variable;
  // the phrase parser's s(f(name)) is no subject that converts.
  EXPECT_EQ(text(chk_pred_form(0, t::f(alt::f, {t::s("Who")}), by_john)),
            "s(" + np("john") + ") | " + pred("f('Who')", "n"));
  EXPECT_EQ(text(chk_pred_form(1, subject("sp:Who"), by_john)), "none");
}

TEST_F(Passive, TheByPhraseIsTakenFromAmongTheOtherPhrases) {
  const Term p1 = t::f(alt::p, {t::s("to"), t::f(alt::f, {t::s("A")})});
  const Term p3 = t::f(alt::p, {t::s("for"), t::f(alt::f, {t::s("C")})});
  const Term agent = t::f(alt::p, {t::s("by"), first(s_nounp_s, "john")});
  auto io = [](const Term& list) { return t::f(alt::i, {list}); };
  auto ll = [](const char* sep, const Term& e, const Term& rest) { return t::f(alt::ll, {t::s(sep), e, rest}); };
  const Term n = t::f(alt::n);
  // Built by hand to put the agent in the middle. Removing it drops its own empty separator and
  // keeps the "and" before it, so "to A and by john, for C" becomes "to A and for C".
  const Term three = io(t::f(alt::ml, {t::i(0), ll("and", p1, ll("", agent, ll("", p3, n)))}));
  const Term vp = t::f(alt::vp, {verb_of(first(s_predp, "was written")), n, n, three, n});
  const Term predp = t::f(alt::p, {t::f(alt::vp, {t::f(alt::ml, {t::i(0), ll("", vp, n)})})});
  EXPECT_EQ(text(chk_pred_form(0, subject("the book"), predp)),
            "s(" + np("john") + ") | " + pred("d(" + np("book") + ")", "i(ml(0,ll('and',p('to',f('A')),ll('',p('for',f('C')),n))))"));
}

TEST_F(Passive, WhatCannotBeConvertedPassesInModeZeroAndFailsInModeOne) {
  const Term book = subject("the book");
  // In turn: an active verb, a passive verb whose object slot is already filled, and a negated
  // active predicate.
  for (const char* p : {"wrote the letter", "was written the letter", "does not go"}) {
    SCOPED_TRACE(p);
    const Term predp = predicate(p);
    EXPECT_EQ(text(chk_pred_form(0, book, predp)), brief(book) + " | " + brief(predp));
    EXPECT_EQ(text(chk_pred_form(1, book, predp)), "none");
  }
  const Term two = predicate("was written and was written");
  EXPECT_EQ(text(chk_pred_form(1, book, two)), "none");
}

TEST_F(Passive, ListsWithOrAreConvertedAndWrittenBackWithOneByPhrase) {
  // As written, a list whose or-flag is 1 stopped the conversion, and the
  // writer's direction then put the subject in front as a second "by".
  const Term books = subject("the book or the letter");
  const Term predp = predicate("was written by john or mary");
  // Mode 1 in both directions keeps an unchanged pair from passing as a conversion. The or-list
  // john, mary moves as a whole with its flag 1, and the way back must rebuild both input trees
  // exactly.
  auto normal = chk_pred_form(1, books, predp);
  ASSERT_TRUE(normal);
  EXPECT_EQ(brief(normal->subjp), "s(n(ml(1,ll('or',n(n,john,n),ll('',n(n,mary,n),n)))))");
  auto back = chk_pred_form_passive(1, normal->subjp, normal->predp);
  ASSERT_TRUE(back);
  EXPECT_EQ(brief(back->subjp), brief(books));
  EXPECT_EQ(brief(back->predp), brief(predp));
}

TEST_F(Passive, TheWritersDirectionPutsTheByPhraseFirst) {
  const Term john = subject("john");
  const Term normal = t::f(alt::p, {t::f(alt::vp, {t::f(alt::ml, {t::i(0), t::f(alt::ll, {t::s(""),
      t::f(alt::vp, {verb_of(predicate("was written")), first(dirobj0, "the book"), t::f(alt::n),
                  first(s_indirobj, "to mary"), t::f(alt::n)}), t::f(alt::n)})})})});
  // The object moves out to become the subject, leaving n in its slot, and "by john" goes in front
  // of the existing "to mary" with the empty separator.
  EXPECT_EQ(text(chk_pred_form_passive(0, john, normal)),
            "s(" + np("book") + ") | " +
                pred("n", "i(ml(0,ll('',p('by'," + np("john") + "),ll('',p('to'," + np("mary") + "),n))))"));
  const Term plain = predicate("wrote the letter");
  EXPECT_EQ(text(chk_pred_form_passive(1, john, plain)), "none");
  EXPECT_EQ(text(chk_pred_form_passive(0, john, plain)), brief(john) + " | " + brief(plain));
}

TEST_F(Passive, TheSmallTests) {
  const Term written = verb_of(predicate("was written"));
  // This test looks at the verb word alone, while chk_p_v takes a whole statement and finds the
  // verb in its predicate; an empty verb or predicate counts as not passive.
  EXPECT_TRUE(chk_pred_form1(written));
  EXPECT_FALSE(chk_pred_form1(verb_of(predicate("wrote"))));
  EXPECT_FALSE(chk_pred_form1(t::f(alt::n)));
  const Term n = t::f(alt::n);
  EXPECT_TRUE(chk_p_v(t::f(alt::s, {n, predicate("was written"), t::f(alt::s, {t::s("n")})})));
  EXPECT_FALSE(chk_p_v(t::f(alt::s, {n, predicate("wrote"), t::f(alt::s, {t::s("n")})})));
  EXPECT_FALSE(chk_p_v(t::f(alt::s, {n, n, t::f(alt::s, {t::s("n")})})));

  const Term book = subject("the book");
  // The variable replaces the subject when the word is "by" and the predicate has no prepositional
  // phrase; with "to", or with "to mary" already there, the book stays.
  EXPECT_EQ(brief(chk_pred_form2("by", "Who", book, predicate("was written")).subjp), "f('Who')");
  EXPECT_EQ(brief(chk_pred_form2("to", "Who", book, predicate("was written")).subjp), brief(book));
  EXPECT_EQ(brief(chk_pred_form2("by", "Who", book, predicate("was written to mary")).subjp), brief(book));
}

}  // namespace
}  // namespace lumden::antest
