// Question placeholders, the indirect-object test, and the there-is and
// verbless predicates.
#include "phrase_fixture.h"
#include "terms/shared_state.h"

namespace lumden::antest {
namespace {

class QuestionVars : public PhraseTest {
 protected:
  void SetUp() override {
    PhraseTest::SetUp();
    // The common words are copied, extended and then recorded in a single call: words() forgets
    // earlier readings, so a second call would drop the first list.
    auto w = kCommonWords;
    for (const char* s : {"red red adj([]) 1", "there there adv([]) 1", "is be v([]) 5", "has have v([]) 5",
                          "goes go v([]) 5", "garden garden n([]) 1", "apples apple n([]) 2", "car car n([]) 1",
                          "any any pro(\"indef\") 1", "like like pre 1", "can can v([]) 1", "was be v([]) 2",
                          "written write v([]) 4", "book book n([]) 1", "house house n([]) 1"})
      w.push_back(s);
    words(w);
  }
};

Term n() { return t::f(alt::n); }
Term f(const char* name) { return t::f(alt::f, {t::s(name)}); }
// Wraps a term as a list of one element: one(red) is ml(0,ll('',red,n)), where the n in the last
// place ends the chain.
Term one(const Term& e) { return t::f(alt::ml, {t::i(0), t::f(alt::ll, {t::s(""), e, n()})}); }
std::string show(const std::optional<Term>& t) { return t ? brief(*t) : "none"; }

TEST_F(QuestionVars, Placeholders) {
  const Term red = t::f(alt::w, {t::s("red"), t::s("red"), t::f(alt::adj, {t::l({})}), t::i(1)});
  // An empty slot takes the given name, or Determ when the name is empty.
  EXPECT_EQ(show(set_det("Many", n())), "f('Many')");
  EXPECT_EQ(show(set_det("", n())), "f('Determ')");
  // A filled slot keeps its content: Determ1 becomes a new first link and red moves to the second
  // place of the chain.
  EXPECT_EQ(show(set_det("Many", t::f(alt::d, {one(red)}))), "fd('Many',ml(0,ll('',f('Determ1'),ll('',red,n))))");
  // A slot that already holds a variable, as f or as fd, is refused.
  EXPECT_EQ(show(set_det("Many", f("X"))), "none");
  EXPECT_EQ(show(set_det("Many", t::f(alt::fd, {t::s("X"), one(red)}))), "none");

  const Term d = t::f(alt::d, {f("D")});
  // A verb phrase with do as its verb and a direct object, so that the result below shows what is
  // kept.
  const Term element =
      t::f(alt::vp, {t::f(alt::w, {t::s("do"), t::s("do"), t::f(alt::v, {t::l({})}), t::i(1)}), d, n(), n(), n()});
  const Term predp = t::f(alt::p, {t::f(alt::vp, {one(element)})});
  EXPECT_EQ(show(set_predp("Did", n())), "f('Did')");
  EXPECT_EQ(show(set_predp("", n())), "f('Predp')");
  // Just the verb is emptied: vp(do,d(..),n,n,n) comes back as vp(n,d(..),n,n,n) under the name
  // Did.
  EXPECT_EQ(show(set_predp("Did", predp)), "fp('Did',vp(ml(0,ll('',vp(n,d(f('D')),n,n,n),n))))");
  // Three shapes are refused from here on: a chain of two verb phrases, a list whose number is 1
  // instead of 0, and a negated verb phrase.
  const Term two = t::f(
      alt::p, {t::f(alt::vp, {t::f(alt::ml, {t::i(0), t::f(alt::ll, {t::s("and"), element,
                                                                     t::f(alt::ll, {t::s(""), element, n()})})})})});
  EXPECT_EQ(show(set_predp("Did", two)), "none");
  const Term with_or =
      t::f(alt::p, {t::f(alt::vp, {t::f(alt::ml, {t::i(1), t::f(alt::ll, {t::s(""), element, n()})})})});
  EXPECT_EQ(show(set_predp("Did", with_or)), "none");
  EXPECT_EQ(show(set_predp("Did", t::f(alt::p, {t::f(alt::vp, {one(t::f(alt::no, {t::s(""), element}))})}))), "none");

  const Term m = t::f(alt::a, {t::f(alt::a, {red}), t::s("t")});
  EXPECT_EQ(show(set_am("t", n())), "f('Advm')");
  // The new first link is itself an fa with the tag 't', and the old modifier follows it
  // unchanged.
  EXPECT_EQ(show(set_am("t", t::f(alt::a, {one(m)}))),
            "fa('Advm',ml(0,ll('',fa('Advm1',f('Advm2'),'t'),ll('',a(a(red),'t'),n))))");
  EXPECT_EQ(show(set_am("p", f("A"))), "none");
}

TEST_F(QuestionVars, IndirectObjectOrModifier) {
  EXPECT_TRUE(check_indirobj("to", "house"));
  EXPECT_FALSE(check_indirobj("to", "time"));
  // The same call gives the other answer once this fact is in the semantics, so the check that
  // accepts "house" has to run before it.
  semantics().assertz(t::f(fact::means, {t::s("to"), t::s("direction")}));
  EXPECT_FALSE(check_indirobj("to", "house"));
}

TEST_F(QuestionVars, ThereIsOpening) {
  const Terms cat = toks("there is a cat in the garden .");
  auto got = s_there_is(Tokens(cat));
  ASSERT_TRUE(got);
  EXPECT_EQ(brief(got->first), "is[be,5]");
  // Eight tokens go in and "there is" takes two, which leaves six.
  EXPECT_EQ(got->second.size(), 6u);
  // A wrong second word, a wrong first word, and a text that ends too early.
  for (const char* text : {"there cat", "the is", "there"}) {
    const Terms t = toks(text);
    EXPECT_FALSE(s_there_is(Tokens(t))) << text;
  }
}

TEST_F(QuestionVars, ThereIsAndVerblessPredicates) {
  const Term is = t::f(alt::w, {t::s("is"), t::s("be"), t::f(alt::v, {t::l({})}), t::i(5)});
  const Term has = t::f(alt::w, {t::s("has"), t::s("have"), t::f(alt::v, {t::l({})}), t::i(5)});
  auto there = [&](Tokens t, PhraseYield y) { return s_predp_there_is(is, t, y); };
  // The returned function copies its captures because it outlives the call of wa, whose parameters
  // are gone when the table runs.
  auto wa = [&](int modal, int question, const Term& verb) {
    return [=](Tokens t, PhraseYield y) { return s_predp_wa_pred(modal, question, verb, t, y); };
  };
  const std::string apples = "d(n(ml(0,ll('',n(n,apples[apple,2],n),n))))";
  // Without the final true a case compares just the readings it lists, here the first one. A bare
  // verb is a reading too: "in the garden ." gives the modifier first, then the verb alone with
  // all four tokens left over.
  check({
      {"there-is predicate on nothing", there, "", {"p(vp(ml(0,ll('',vp(is[be,5],n,n,n,n),n)))) ~ "}, true},
      {"there-is predicate: no direct object", there, "in the garden .",
       {"p(vp(ml(0,ll('',vp(is[be,5],n,n,i(ml(0,ll('',p('in',n(ml(0,ll('',n(n,garden,n),n)))),n))),n),n)))) ~ fullstop",
        "p(vp(ml(0,ll('',vp(is[be,5],n,n,n,n),n)))) ~ in the garden fullstop"},
       true},
      {"any is dropped", wa(0, 0, has), "any apples ?", {"p(vp(ml(0,ll('',vp(has[have,5]," + apples + ",n,n,n),n)))) ~ questionmark"}},
      {"no any: the object follows the subject", wa(0, 0, has), "a car ?",
       {"p(vp(ml(0,ll('',vp(has[have,5],d(n(ml(0,ll('',n(n,car,n),n)))),n,n,n),n)))) ~ questionmark"}},
      {"only the end mark", wa(0, 0, has), "?", {"p(vp(ml(0,ll('',vp(has[have,5],n,n,n,n),n)))) ~ questionmark"}, true},
      {"modal: nothing dropped", wa(1, 0, has), "a car ?",
       {"p(vp(ml(0,ll('',vp(has[have,5],d(n(ml(0,ll('',n(n,car,n),n)))),n,n,n),n)))) ~ questionmark"}},
      {"question: nothing dropped", wa(0, 1, has), "a car ?",
       {"p(vp(ml(0,ll('',vp(has[have,5],d(n(ml(0,ll('',n(n,car,n),n)))),n,n,n),n)))) ~ questionmark"}},
      {"be and like at the end of a question", wa(0, 1, is), "like ?", {"p(vp(ml(0,ll('',vp(is[be,5],n,n,n,n),n)))) ~ like questionmark"}, true},
      {"have and like: like must be read", wa(0, 1, has), "like ?", {}, true},
      {"no question: like is no end", wa(0, 0, is), "any like ?", {}, true},
      {"nothing after the subject", wa(0, 0, has), "", {"p(vp(ml(0,ll('',vp(has[have,5],n,n,n,n),n)))) ~ "}, true},
  });
}

}  // namespace
}  // namespace lumden::antest
