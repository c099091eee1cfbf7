// Questions: the yes/no question with each auxiliary, every special tag,
// and the lifetimes of write_q_flag and modal_do_flag.
#include "terms/shared_state.h"
#include "writer/writer.h"
#include "writer_fixture.h"

namespace lumden::wrtest {
namespace {

// The tests here share one setup: the reading that SetUp records decides whether the verb "is"
// goes in front itself or takes "does".
class Questions : public WriterTest {
 protected:
  // The base SetUp runs first, so the reading is added on top of the state it leaves.
  void SetUp() override {
    WriterTest::SetUp();
    reading(is);  // the sentence being analysed read "is" as "be"
  }
  // The same term is given to reading() and used in the questions, so the two agree on word, base
  // form and number; the row that builds "is" with 7 instead of 5 is expected to fail.
  const Term is = verb("is", "be", 5);
};

// Writes the question and turns an empty result into kFails, so a table can expect a failure as
// plain text. A RunError is not caught here and would fail the test.
std::string q(Term s, Term p, const char* tag) { return write_sent(question(std::move(s), std::move(p), tag)).value_or(kFails); }

// These terms are built before main, ahead of any SetUp, so the helpers that make them must work
// without the fixture's state.
const Term john = el(name("JOHN"));
const Term cat = el(noun("cat"));
const Term boy = el(noun("boy"));
// The variable in the determiner's place is what a question asks about: "What" with "cat" is
// written "what cat", "Many" with "cats" is written "how many cats".
Term noun_with(const char* noun_word, const char* det_var) { return el(noun(noun_word), var(det_var)); }
// The place between d and i is always n(); a test that needs something there must call vp itself.
// So eats(n(), n(), var("Advm")) fills only the last place.
Term eats(Term d = n(), Term i = n(), Term a2 = n()) { return vp(verb("eats", "eat", 5), std::move(d), n(), std::move(i), std::move(a2)); }

// One row of a table. Expected texts begin with the space the writer puts before each word, and a
// row that must give no text holds kFails.
struct QCase {
  const char* what;
  Term subject, predicate;
  const char* tag;
  std::string text;
};

TEST_F(Questions, YesNoQuestions) {
  const Term fish = dobj(el(noun("fish")));
  // The verb's number picks the word in front, and its second string follows the subject: "swims",
  // "swim", 5 gives "does JOHN swim", while 2 gives "did" and 10 gives "will". A modal, "be" or a
  // passive puts its own form in front instead.
  const std::vector<QCase> cases = {
      {"third person: does", subj(john), pred(vp(verb("swims", "swim", 5), fish)), "g", " does JOHN swim fish?"},
      {"base form: do", subj(john), pred(vp(verb("swim", "swim", 1))), "g", " do JOHN swim?"},
      {"past: the dictionary's did", subj(john), pred(vp(verb("swam", "swim", 2))), "g", " did JOHN swim?"},
      {"second participle: done", subj(john), pred(vp(verb("swum", "swim", 4))), "g", " done JOHN swim?"},
      {"first participle by the rules", subj(john), pred(vp(verb("swimming", "swim", 3))), "g", " doing JOHN swim?"},
      {"future: will once", subj(john), pred(vp(verb("swim", "swim", 10))), "g", " will JOHN swim?"},
      {"modal: no particle on its infinitive", subj(john),
       pred(vp(verb("can", "can", 1), dobj(vp(verb("swim", "swim", 0))))), "g", " can JOHN swim?"},
      {"be of the sentence in front", subj(john), pred(vp(is, dobj(el(noun("teacher"))))), "g", " is JOHN teacher?"},
      {"is not read as be: the do rule", subj(john), pred(vp(verb("is", "be", 7), dobj(el(noun("teacher"))))), "g",
       kFails},
      {"passive: its first word in front", subj(john),
       pred(vp(verb("written", "write", 0x8005), dobj(el(noun("book"))))), "g", " is book written by JOHN?"},
      {"no subject", n(), pred(eats()), "g", " does eat?"},
      {"a phrase variable keeps its name", subj(john), pred(eats(var("X"))), "g", " does JOHN eat X?"},
      {"no predicate", subj(john), n(), "g", kFails},
      {"a negated verb", subj(john), pred(neg("does", eats())), "g", kFails},
      {"two verbs", subj(john),
       t::f(alt::p, {t::f(alt::vp, {ml(chain({{"and", eats()}, {"", vp(verb("sleeps", "sleep", 5))}}))})}), "g",
       kFails},
      {"a gerund fits no rule", subj(john), pred(vp(verb("swimming", "swim", 12))), "g", kFails},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the row's
  // description tells which one it was.
  for (const QCase& c : cases) EXPECT_EQ(q(c.subject, c.predicate, c.tag), c.text) << c.what;
  // Looked at once, after the last row, which is itself a failing question; the special questions
  // look after each row.
  EXPECT_FALSE(dialogue_state().exists(fact::write_q_flag));
}

TEST_F(Questions, TheBeFormMustBeAReadingOfTheSentence) {
  // Without the recorded reading the same term falls under the do rule: "is JOHN teacher" becomes
  // "does JOHN be teacher". This must come before the question is written, since SetUp has already
  // recorded the reading.
  sentence_state().clear(fact::tw);
  EXPECT_EQ(q(subj(john), pred(vp(is, dobj(el(noun("teacher"))))), "g"), " does JOHN be teacher?");
}

TEST_F(Questions, SpecialQuestions) {
  const Term book = dobj(el(noun("book")));
  // The preposition moves to the front together with its noun, giving "in what box does cat
  // sleep".
  const Term in_box = [](Term e) { return io(pp("in", std::move(e))); }(noun_with("box", "What"));
  const Term sleeps = vp(verb("sleeps", "sleep", 5));
  // The tag must fit the place of the asked part. With "sd" the subject is asked and the verb
  // stays as it is: "what cat eats". With "dod" the object moves to the front and the do rule
  // applies: "what book does boy read". The "amt" and "amp" rows hold no variable, so "when" and
  // "where" come from the tag alone.
  const std::vector<QCase> cases = {
      {"sp", var("Who"), pred(eats(dobj(el(noun("mouse"))))), "sp", " who eats mouse?"},
      {"sp with no predicate", var("Who"), n(), "sp", " who?"},
      {"sp needs a subject variable", subj(john), pred(eats()), "sp", kFails},
      {"sp writes two verbs unchanged", var("Who"),
       t::f(alt::p, {t::f(alt::vp, {ml(chain({{"and", eats()}, {"", sleeps}}))})}), "sp", " who eats and sleeps?"},
      {"sd", subj(noun_with("cat", "What")), pred(eats()), "sd", " what cat eats?"},
      {"sa", subj(noun_with("cats", "Many")), pred(vp(verb("eat", "eat", 1))), "sa", " how many cats eat?"},
      {"sa with two nouns", t::f(alt::s, {t::f(alt::n, {ml(chain({{"and", cat}, {"", boy}}))})}), pred(eats()), "sa",
       kFails},
      {"sa with the or-flag", t::f(alt::s, {t::f(alt::n, {ml(chain({{"", noun_with("cats", "Many")}}), 1)})}),
       pred(eats()), "sa", kFails},
      {"pp", subj(cat), var("Does"), "pp", " what does cat do?"},
      {"pp with its content after do", subj(cat), t::f(alt::fp, {t::s("Does"), t::f(alt::vp, {one(eats())})}), "pp",
       " what does cat do eats?"},
      {"do", subj(cat), pred(eats(var("What"))), "do", " what does cat eat?"},
      {"do with be: like", subj(el(noun("weather"))), pred(vp(is, var("What"))), "do", " what is weather like?"},
      {"dod", subj(boy), pred(vp(verb("reads", "read", 5), dobj(noun_with("book", "What")))), "dod",
       " what book does boy read?"},
      {"doa", subj(cat), pred(eats(dobj(noun_with("mice", "Many")))), "doa", " how many mice does cat eat?"},
      {"doa with be: no like", subj(cat), pred(vp(is, dobj(noun_with("mice", "Many")))), "doa",
       " how many mice is cat?"},
      {"io", subj(boy),
       pred(vp(verb("gives", "give", 5), book, n(),
               t::f(alt::fi, {t::s("Whom"), one(t::f(alt::fp, {t::s("P"), t::f(alt::p, {t::s("to"), var("X")})}))}))),
       "io", " to whom does boy give book?"},
      {"iod", subj(cat), pred(vp(verb("sleeps", "sleep", 5), n(), n(), in_box)), "iod", " in what box does cat sleep?"},
      {"ioa", subj(cat), pred(vp(verb("sleeps", "sleep", 5), n(), n(), io(pp("in", noun_with("boxes", "Many"))))),
       "ioa", " in how many boxes does cat sleep?"},
      {"amm", subj(cat), pred(eats(n(), n(), var("Advm"))), "amm", " how does cat eat?"},
      {"amt", subj(cat), pred(vp(verb("sleeps", "sleep", 5))), "amt", " when does cat sleep?"},
      {"amp", subj(cat), pred(vp(verb("sleeps", "sleep", 5))), "amp", " where does cat sleep?"},
      {"a tag of no question", subj(cat), pred(eats()), "xx", kFails},
      {"an empty variable name", t::f(alt::f, {t::s("")}), pred(eats()), "sp", kFails},
  };
  for (const QCase& c : cases) {
    EXPECT_EQ(q(c.subject, c.predicate, c.tag), c.text) << c.what;
    // Checked inside the loop so that a flag left by one row, failing rows included, is reported
    // under that row and not hidden by a later one.
    EXPECT_FALSE(dialogue_state().exists(fact::write_q_flag)) << c.what;
  }
}

TEST_F(Questions, TheMovedModalsFlagOutlivesTheQuestion) {
  // The same infinitive is written three times below: without a particle after "can" and while the
  // flag stands, then as "tu swim" after "likes".
  const Term swim = vp(verb("swim", "swim", 0));
  // This call sets the flag that the following checks rely on, so their order matters.
  EXPECT_EQ(q(subj(john), pred(vp(verb("can", "can", 1), dobj(swim))), "g"), " can JOHN swim?");
  EXPECT_TRUE(dialogue_state().exists(fact::modal_do_flag));
  // A sentence part written before the next sentence gets no particle either.
  EXPECT_EQ(write_sentterm(t::f(alt::stnounp, {np(swim)})), " swim");
  // The next sentence starts without it.
  EXPECT_EQ(write_sent(stmt(subj(john), pred(vp(verb("likes", "like", 5), dobj(swim))))), " JOHN likes tu swim.");
}

}  // namespace
}  // namespace lumden::wrtest
