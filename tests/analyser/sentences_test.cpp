// Whole sentences through the tokenizer and the parse entry, on a small
// dictionary: statements, each kind of question, imperatives, there-is
// sentences, formulas, assignments, commands, rules, compound and purpose
// sentences.
#include <gtest/gtest.h>

#include "analyser/expressions.h"
#include "analyser/sentences.h"
#include "dictionary/dic_types.h"
#include "dictionary/word_state.h"
#include "terms/shared_state.h"
#include "phrase_fixture.h"
#include "runtime/errors.h"
#include "runtime/output.h"

namespace lumden::antest {
namespace {

// The part term shared by the joining words if, and and or in the dictionary below.
Term C() { return part_term(PartKind::c); }

// Opens the same small dictionary before each test and offers parsed() as the one-call way from
// text to short term text. parsed() is public because check_all, a free function, calls it through
// a reference to the fixture.
class Sentences : public AnalyserTest {
 protected:
  void SetUp() override {
    AnalyserTest::SetUp();
    // An entry is a word, its part term and, where needed, forms as number and spelling. Regular
    // forms need no entry: the cases below read "likes" as like,5 and "cats" as cat,2. For the
    // verbs with a list in V, that list holds 256 plus the number of each form spelled out, e.g.
    // sleep spells forms 2 and 4 and lists 258 and 260; change the two together. John and Mary are
    // missing on purpose of the cases: capitalised words come out as names such as p(["JOHN"]).
    open_dictionary({
        {"the", Art("def")},
        {"a", Art("indef")},
        {"teacher", N()},
        {"cat", N()},
        {"animal", N()},
        {"water", N()},
        {"house", N()},
        {"book", N()},
        {"boy", N()},
        {"man", N()},
        {"table", N()},
        {"milk", N()},
        {"mouse", N(), {{2, "mice"}}},
        {"be", be_part(),
         {{2, "was"}, {3, "being"}, {4, "been"}, {5, "is"}, {6, "am"}, {7, "are"}, {8, "was"}, {9, "were"}}},
        {"do", V({258, 260, 261}), {{2, "did"}, {4, "done"}, {5, "does"}}},
        {"have", V({258, 260, 261}), {{2, "had"}, {4, "had"}, {5, "has"}}},
        {"like", V()},
        {"eat", V({258, 260}), {{2, "ate"}, {4, "eaten"}}},
        {"live", V()},
        {"sleep", V({258, 260}), {{2, "slept"}, {4, "slept"}}},
        {"give", V({258, 260}), {{2, "gave"}, {4, "given"}}},
        {"see", V({258, 260}), {{2, "saw"}, {4, "seen"}}},
        {"write", V({258, 260}), {{2, "wrote"}, {4, "written"}}},
        {"go", V({258, 260}), {{2, "went"}, {4, "gone"}}},
        {"can", V()},
        {"will", V()},
        {"who", Pro("int")},
        {"what", Pro("int")},
        {"whom", Pro("int")},
        {"how", Adv()},
        {"when", Adv()},
        {"where", Adv()},
        {"there", Adv()},
        {"many", Adj()},
        {"much", Adj()},
        {"in", Pre()},
        {"on", Pre()},
        {"to", Pre()},
        {"by", Pre()},
        {"so", Adv()},
        {"as", Pre()},
        {"order", N()},
        {"home", N()},
        {"chain", N()},
        {"greeting", N()},
        {"if", C()},
        {"and", C()},
        {"or", C()},
        {"start", V()},
        {"block", N()},
        {"end", V()},
        {"remember", V()},
        {"sentence", N()},
        {"call", V()},
        {"forecast", V()},
        {"say", V()},
        {"hello", N()},
        {"of", Pre()},
        {"any", Pro("indef")},
        {"weather", N()},
        {"food", N()},
        {"chain1", N()},
        {"b", N()},
        {"c", N()},
        {"contents", N()},
        {"use", V()},
        {"chapter", N()},
        {"dog", N()},
        {"you", Pro("pers")},
        {"know", V({258, 260}), {{2, "knew"}, {4, "known"}}},
        {"about", Pre()},
    });
  }


 public:
  // The sentence term of the text in short, or what went wrong.
  std::string parsed(const std::string& text) {
    // Readings of the previous text are dropped and a new run is made, so one table row does not
    // depend on the row before it.
    forget_readings();
    DialogueRun run;
    auto tokens = tokl(run, 0, text);
    // Kept apart from "none": this is the tokenizer giving no tokens, while "none" means that
    // there were tokens but the parser found no sentence in them.
    if (!tokens) return "no tokens";
    try {
      auto s = parse(*tokens);
      return s ? brief(*s) : "none";
    } catch (const RunError& e) {
      // A run error becomes text as well, so a failing row shows its code and the rest of the
      // table still runs.
      return "error " + std::to_string(e.code());
    }
  }
};

// One row of a sentence table: the typed text and the exact short term expected, or "none" where
// no reading may be found.
struct SentenceCase {
  const char* text;
  const char* term;
};

void check_all(Sentences& self, const std::vector<SentenceCase>& cases) {
  // EXPECT, not ASSERT, lets the later rows run after a mismatch, and the text is added to the
  // message because the rows share this one line.
  for (const auto& c : cases) EXPECT_EQ(self.parsed(c.text), c.term) << c.text;
}

}  // namespace
}  // namespace lumden::antest

namespace lumden::antest {
namespace {

TEST_F(Sentences, StatementsAndTheirKind) {
  // The end mark decides the last part of the term: "!" gives s('e'), while "." and no mark at all
  // both give s('n'). The articles leave no trace, since "the cat" is n(n,cat,n) with an empty
  // first slot. A noun phrase alone is accepted, with n in the place of the predicate.
  check_all(*this, {
      {"the cat likes the milk!",
       "s(s(n(ml(0,ll('',n(n,cat,n),n)))),p(vp(ml(0,ll('',vp(likes[like,5],d(n(ml(0,ll('',n(n,milk,n),n)))),n,n,n),n)))),s('e'))"},
      {"the cat likes the milk.",
       "s(s(n(ml(0,ll('',n(n,cat,n),n)))),p(vp(ml(0,ll('',vp(likes[like,5],d(n(ml(0,ll('',n(n,milk,n),n)))),n,n,n),n)))),s('n'))"},
      {"the cat likes the milk",
       "s(s(n(ml(0,ll('',n(n,cat,n),n)))),p(vp(ml(0,ll('',vp(likes[like,5],d(n(ml(0,ll('',n(n,milk,n),n)))),n,n,n),n)))),s('n'))"},
      {"the cat.",
       "s(s(n(ml(0,ll('',n(n,cat,n),n)))),n,s('n'))"},
      {"the cat sleeps.",
       "s(s(n(ml(0,ll('',n(n,cat,n),n)))),p(vp(ml(0,ll('',vp(sleeps[sleep,5],n,n,n,n),n)))),s('n'))"},
      {"there goes the cat.",
       "none"},
  });
}

TEST_F(Sentences, ATypedSentenceIsReadAfreshAsTheDialogueReadsIt) {
  // The expected text comes from the step-by-step way through parsed(), so this test compares the
  // two entries with each other and not with a fixed term.
  const std::string by_steps = parsed("the cat sleeps.");
  // Leaves readings of "teacher" behind on purpose. If read_sentence did not clear them, the tw
  // fact looked for below would still be there.
  parsed("the teacher sleeps.");
  auto s = read_sentence("the cat sleeps.");
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(brief(*s), by_steps);
  // The three t::any() places match whatever the fact holds there, so one leftover reading of the
  // word in any form fails the check.
  EXPECT_FALSE(sentence_state().exists(t::f(fact::tw, {t::s("teacher"), t::any(), t::any(), t::any()})));
  EXPECT_FALSE(read_sentence("the of.").has_value());
}

TEST_F(Sentences, GeneralQuestionsTakeTheShapeOfTheirStatement) {
  // The auxiliary leaves the term and its form moves to the main verb: "does ... like" becomes
  // likes[like,5], "did ... go" becomes went[go,2] and "will ... go" becomes go[go,10]. "can" is
  // different: it stays the verb and takes see[see,0] as its object. The passive row is turned
  // round, so the man is the subject and the book the object of written. All rows end in q('g').
  check_all(*this, {
      {"does the cat like the milk?",
       "s(s(n(ml(0,ll('',n(n,cat,n),n)))),p(vp(ml(0,ll('',vp(likes[like,5],d(n(ml(0,ll('',n(n,milk,n),n)))),n,n,n),n)))),q('g'))"},
      {"did the boy go home?",
       "s(s(n(ml(0,ll('',n(n,boy,n),n)))),p(vp(ml(0,ll('',vp(went[go,2],d(n(ml(0,ll('',n(n,home,n),n)))),n,n,n),n)))),q('g'))"},
      {"is there a cat in the house?",
       "s(s(n(ml(0,ll('',n(n,cat,n),n)))),p(vp(ml(0,ll('',vp(is[be,5],n,n,i(ml(0,ll('',p('in',n(ml(0,ll('',n(n,house,n),n)))),n))),n),n)))),q('g'))"},
      {"has the cat any milk?",
       "s(s(n(ml(0,ll('',n(n,cat,n),n)))),p(vp(ml(0,ll('',vp(has[have,5],d(n(ml(0,ll('',n(n,milk,n),n)))),n,n,n),n)))),q('g'))"},
      {"is John a teacher?",
       "s(s(n(ml(0,ll('',n(n,p([\"JOHN\"]),n),n)))),p(vp(ml(0,ll('',vp(is[be,5],d(n(ml(0,ll('',n(n,teacher,n),n)))),n,n,n),n)))),q('g'))"},
      {"has John a dog?",
       "s(s(n(ml(0,ll('',n(n,p([\"JOHN\"]),n),n)))),p(vp(ml(0,ll('',vp(has[have,5],d(n(ml(0,ll('',n(n,dog,n),n)))),n,n,n),n)))),q('g'))"},
      {"are cats animals?",
       "s(s(n(ml(0,ll('',n(n,cats[cat,2],n),n)))),p(vp(ml(0,ll('',vp(are[be,7],d(n(ml(0,ll('',n(n,animals[animal,2],n),n)))),n,n,n),n)))),q('g'))"},
      {"can the cat see the boy?",
       "s(s(n(ml(0,ll('',n(n,cat,n),n)))),p(vp(ml(0,ll('',vp(can,d(n(ml(0,ll('',vp(see[see,0],d(n(ml(0,ll('',n(n,boy,n),n)))),n,n,n),n)))),n,n,n),n)))),q('g'))"},
      {"will the boy go home?",
       "s(s(n(ml(0,ll('',n(n,boy,n),n)))),p(vp(ml(0,ll('',vp(go[go,10],d(n(ml(0,ll('',n(n,home,n),n)))),n,n,n),n)))),q('g'))"},
      {"was the book written by the man?",
       "s(s(n(ml(0,ll('',n(n,man,n),n)))),p(vp(ml(0,ll('',vp(written[write,32770],d(n(ml(0,ll('',n(n,book,n),n)))),n,n,n),n)))),q('g'))"},
  });
}

// Only a do-word with "not" in the predicate negates a do-question: the
// question's own auxiliary goes to the verb inside the negation, which keeps
// its word. A bare "not" after the subject is no verb group at all.
TEST_F(Sentences, NegatedDoQuestionsKeepTheNegation) {
  // Two auxiliaries are at work in the first row: the opening "does" turns like into
  // likes[like,5], and the second one stays behind as the word of no('does',...).
  check_all(*this, {
      {"does the cat does not like the milk?",
       "s(s(n(ml(0,ll('',n(n,cat,n),n)))),p(vp(ml(0,ll('',no('does',vp(likes[like,5],d(n(ml(0,ll('',n(n,milk,n),n)))),n,n,n)),n)))),q('g'))"},
      {"does the cat not sleep?",
       "none"},
  });
}

TEST_F(Sentences, QuestionsOnTheSubjectAndTheVerb) {
  // A variable marks what is asked for. It fills the whole subject for who and what (sp), or just
  // the determiner slot for "what animal" (sd) and "how many" or "how much" (sa). In the pp rows
  // the verb itself is asked for, so "do" is emptied to n and the auxiliary becomes the name in
  // fp('Does',...). In the last row the passive is turned round: Who lands in the object slot, yet
  // the kind stays sp.
  check_all(*this, {
      {"who is a teacher?",
       "s(f('Who'),p(vp(ml(0,ll('',vp(is[be,5],d(n(ml(0,ll('',n(n,teacher,n),n)))),n,n,n),n)))),q('sp'))"},
      {"who?",
       "s(f('Who'),n,q('sp'))"},
      {"what?",
       "s(f('What'),n,q('sp'))"},
      {"what animal lives in water?",
       "s(s(n(ml(0,ll('',n(f('Determ'),animal,n),n)))),p(vp(ml(0,ll('',vp(lives[live,5],n,n,i(ml(0,ll('',p('in',n(ml(0,ll('',n(n,water,n),n)))),n))),n),n)))),q('sd'))"},
      {"how many books are on the table?",
       "s(s(n(ml(0,ll('',n(f('Many'),books[book,2],n),n)))),p(vp(ml(0,ll('',vp(are[be,7],n,n,i(ml(0,ll('',p('on',n(ml(0,ll('',n(n,table,n),n)))),n))),n),n)))),q('sa'))"},
      {"how much water is in the house?",
       "s(s(n(ml(0,ll('',n(f('Much'),water,n),n)))),p(vp(ml(0,ll('',vp(is[be,5],n,n,i(ml(0,ll('',p('in',n(ml(0,ll('',n(n,house,n),n)))),n))),n),n)))),q('sa'))"},
      {"what does the boy do?",
       "s(s(n(ml(0,ll('',n(n,boy,n),n)))),fp('Does',vp(ml(0,ll('',vp(n,n,n,n,n),n)))),q('pp'))"},
      {"what did the boy do?",
       "s(s(n(ml(0,ll('',n(n,boy,n),n)))),fp('Did',vp(ml(0,ll('',vp(n,n,n,n,n),n)))),q('pp'))"},
      {"what will the boy do?",
       "s(s(n(ml(0,ll('',n(n,boy,n),n)))),fp('Will',vp(ml(0,ll('',vp(n,n,n,n,n),n)))),q('pp'))"},
      {"what does the boy do in the house?",
       "s(s(n(ml(0,ll('',n(n,boy,n),n)))),fp('Does',vp(ml(0,ll('',vp(n,n,n,i(ml(0,ll('',p('in',n(ml(0,ll('',n(n,house,n),n)))),n))),n),n)))),q('pp'))"},
      {"who was seen by the man?",
       "s(s(n(ml(0,ll('',n(n,man,n),n)))),p(vp(ml(0,ll('',vp(seen[see,32770],f('Who'),n,n,n),n)))),q('sp'))"},
  });
}

TEST_F(Sentences, QuestionsOnObjectsAndModifiers) {
  // The kind names the slot that holds the variable: do, dod and doa for the direct object, io,
  // iod and ioa for the phrase with a preposition. "to whom did ..." and "whom did ... to" must
  // give the same term. How fills the third place of vp; when and where both fill the fifth with
  // the same f('Advm'), so just amt and amp tell them apart.
  check_all(*this, {
      {"what will the boy eat?",
       "s(s(n(ml(0,ll('',n(n,boy,n),n)))),p(vp(ml(0,ll('',vp(eat[eat,10],f('What'),n,n,n),n)))),q('do'))"},
      {"what does the cat eat?",
       "s(s(n(ml(0,ll('',n(n,cat,n),n)))),p(vp(ml(0,ll('',vp(eats[eat,5],f('What'),n,n,n),n)))),q('do'))"},
      {"whom did the boy see?",
       "s(s(n(ml(0,ll('',n(n,boy,n),n)))),p(vp(ml(0,ll('',vp(saw[see,2],f('Whom'),n,n,n),n)))),q('do'))"},
      {"what do you know about John?",
       "s(s(n(ml(0,ll('',n(n,you,n),n)))),p(vp(ml(0,ll('',vp(know,f('What'),n,i(ml(0,ll('',p('about',n(ml(0,ll('',n(n,p([\"JOHN\"]),n),n)))),n))),n),n)))),q('do'))"},
      {"what do you know about cats?",
       "s(s(n(ml(0,ll('',n(n,you,n),n)))),p(vp(ml(0,ll('',vp(know,f('What'),n,i(ml(0,ll('',p('about',n(ml(0,ll('',n(n,cats[cat,2],n),n)))),n))),n),n)))),q('do'))"},
      {"what is the weather like?",
       "s(s(n(ml(0,ll('',n(n,weather,n),n)))),p(vp(ml(0,ll('',vp(is[be,5],f('What'),n,n,n),n)))),q('do'))"},
      {"what food does the cat eat?",
       "s(s(n(ml(0,ll('',n(n,cat,n),n)))),p(vp(ml(0,ll('',vp(eats[eat,5],d(n(ml(0,ll('',n(f('Determ'),food,n),n)))),n,n,n),n)))),q('dod'))"},
      {"how many mice does the cat eat?",
       "s(s(n(ml(0,ll('',n(n,cat,n),n)))),p(vp(ml(0,ll('',vp(eats[eat,5],d(n(ml(0,ll('',n(f('Many'),mice[mouse,2],n),n)))),n,n,n),n)))),q('doa'))"},
      {"by whom was the book written?",
       "s(f('Whom'),p(vp(ml(0,ll('',vp(written[write,32770],d(n(ml(0,ll('',n(n,book,n),n)))),n,n,n),n)))),q('io'))"},
      {"to whom did the boy give the book?",
       "s(s(n(ml(0,ll('',n(n,boy,n),n)))),p(vp(ml(0,ll('',vp(gave[give,2],d(n(ml(0,ll('',n(n,book,n),n)))),n,fi('Whom',ml(0,ll('',fp('Prepp1',p('to',n(ml(0,ll('',f('Nounp1'),n))))),n))),n),n)))),q('io'))"},
      {"whom did the boy give the book to?",
       "s(s(n(ml(0,ll('',n(n,boy,n),n)))),p(vp(ml(0,ll('',vp(gave[give,2],d(n(ml(0,ll('',n(n,book,n),n)))),n,fi('Whom',ml(0,ll('',fp('Prepp1',p('to',n(ml(0,ll('',f('Nounp1'),n))))),n))),n),n)))),q('io'))"},
      {"in what house does the cat live?",
       "s(s(n(ml(0,ll('',n(n,cat,n),n)))),p(vp(ml(0,ll('',vp(lives[live,5],n,n,i(ml(0,ll('',p('in',n(ml(0,ll('',n(f('Determ'),house,n),n)))),n))),n),n)))),q('iod'))"},
      {"to how many boys did the man give books?",
       "s(s(n(ml(0,ll('',n(n,man,n),n)))),p(vp(ml(0,ll('',vp(gave[give,2],d(n(ml(0,ll('',n(n,books[book,2],n),n)))),n,i(ml(0,ll('',p('to',n(ml(0,ll('',n(f('Many'),boys[boy,2],n),n)))),n))),n),n)))),q('ioa'))"},
      {"how does the cat sleep?",
       "s(s(n(ml(0,ll('',n(n,cat,n),n)))),p(vp(ml(0,ll('',vp(sleeps[sleep,5],n,f('Advm'),n,n),n)))),q('amm'))"},
      {"when does the cat sleep?",
       "s(s(n(ml(0,ll('',n(n,cat,n),n)))),p(vp(ml(0,ll('',vp(sleeps[sleep,5],n,n,n,f('Advm')),n)))),q('amt'))"},
      {"where does the cat sleep?",
       "s(s(n(ml(0,ll('',n(n,cat,n),n)))),p(vp(ml(0,ll('',vp(sleeps[sleep,5],n,n,n,f('Advm')),n)))),q('amp'))"},
      {"what can the cat do?",
       "s(s(n(ml(0,ll('',n(n,cat,n),n)))),p(vp(ml(0,ll('',vp(can,fd('What',n(ml(0,ll('',vp(n,n,n,n,n),n)))),n,n,n),n)))),q('do'))"},
      // No question reading: its statement reading is none for a "?".
      {"what does the cat eat mice?", "none"},
  });
}

TEST_F(Sentences, ImperativesAndThereIsSentences) {
  // An imperative has n as its subject and o as its type, and a lone "." reads as one with neither
  // subject nor predicate. In "give the cat milk" the words after the verb form one noun phrase,
  // with cat in the slot before milk; "chapter John" is built the same way. A there-is sentence
  // takes the noun after the verb as its subject and so looks like a plain statement.
  check_all(*this, {
      {"give the cat milk.",
       "s(n,p(vp(ml(0,ll('',vp(give,d(n(ml(0,ll('',n(d(ml(0,ll('',cat,n))),milk,n),n)))),n,n,n),n)))),o)"},
      {"there are cats!",
       "s(s(n(ml(0,ll('',n(n,cats[cat,2],n),n)))),p(vp(ml(0,ll('',vp(are[be,7],n,n,n,n),n)))),s('e'))"},
      {"there is a cat in the house.",
       "s(s(n(ml(0,ll('',n(n,cat,n),n)))),p(vp(ml(0,ll('',vp(is[be,5],n,n,i(ml(0,ll('',p('in',n(ml(0,ll('',n(n,house,n),n)))),n))),n),n)))),s('n'))"},
      {".",
       "s(n,n,o)"},
      {"use chapter John.",
       "s(n,p(vp(ml(0,ll('',vp(use,d(n(ml(0,ll('',n(d(ml(0,ll('',chapter,n))),p([\"JOHN\"]),n),n)))),n,n,n),n)))),o)"},
  });
}

TEST_F(Sentences, FormulasAndAssignments) {
  // "and" binds tighter than "or", "*" tighter than "+", and equal operators group to the left: 1
  // - 2 - 3 is (1 - 2) - 3. The target of := is the string s("@X"), not a variable term. With "if"
  // the assignment becomes the head of a rule and the formula its condition, wrapped in l. A
  // sentence may follow "and" as it is, but has to stand in parentheses to come before it.
  check_all(*this, {
      {"X > 5 and Y <= 2 or not Z = 0.",
       "l(c('o',[c(\"a\",[c(\">\",[v(\"X\"),i(5)]),c(\"<=\",[v(\"Y\"),i(2)])]),c(\"n\",[c(\"=\",[v(\"Z\"),i(0)])])]))"},
      {"@X := 5.",
       "comm2(':=',[s(\"@X\"),i(5)])"},
      {"@X := 2 + 3 * 4.",
       "comm2(':=',[s(\"@X\"),c(\"+\",[i(2),c(\"*\",[i(3),i(4)])])])"},
      {"@X := (2 + 3) * 4.",
       "comm2(':=',[s(\"@X\"),c(\"*\",[c(\"+\",[i(2),i(3)]),i(4)])])"},
      {"@X := 1 - 2 - 3.",
       "comm2(':=',[s(\"@X\"),c(\"-\",[c(\"-\",[i(1),i(2)]),i(3)])])"},
      {"@X := 5 if X > 1.",
       "c(comm2(':=',[s(\"@X\"),i(5)]),[l(c(\">\",[v(\"X\"),i(1)]))])"},
      {"if @X := 5.",
       "none"},
      {"X > 5 and John likes Mary.",
       "l(c('a',[c(\">\",[v(\"X\"),i(5)]),c(\"s\",[c(\"sp\",[c(\"np\",[ml(0,ll(\"\",c(\"np1\",[a(\"n\"),p([\"JOHN\"]),a(\"n\")]),n))])]),c(\"pp\",[c(\"vp\",[ml(0,ll(\"\",c(\"vp1\",[w(\"likes\",\"like\",v([]),5),c(\"do\",[c(\"np\",[ml(0,ll(\"\",c(\"np1\",[a(\"n\"),p([\"MARY\"]),a(\"n\")]),n))])]),a(\"n\"),a(\"n\"),a(\"n\")]),n))])]),c(\"st\",[a(\"n\")])])]))"},
      {"John likes Mary and X > 5.",
       "none"},
      {"(John likes Mary) and X > 5.",
       "l(c('a',[c(\"s\",[c(\"sp\",[c(\"np\",[ml(0,ll(\"\",c(\"np1\",[a(\"n\"),p([\"JOHN\"]),a(\"n\")]),n))])]),c(\"pp\",[c(\"vp\",[ml(0,ll(\"\",c(\"vp1\",[w(\"likes\",\"like\",v([]),5),c(\"do\",[c(\"np\",[ml(0,ll(\"\",c(\"np1\",[a(\"n\"),p([\"MARY\"]),a(\"n\")]),n))])]),a(\"n\"),a(\"n\"),a(\"n\")]),n))])]),c(\"st\",[a(\"n\")])]),c(\">\",[v(\"X\"),i(5)])]))"},
      {"#sin(1) + 1 > 2.",
       "none"},
  });
}

TEST_F(Sentences, CommandSentencesAtBothLevels) {
  // The functor tells how the argument was read. comm holds a parsed sentence, or n when nothing
  // follows the colon; comm1 holds a list of plain tokens, so "call: a b c" keeps three separate
  // words. An argument that fits neither way makes the whole text "none", as does a word like
  // "say" that is no command.
  check_all(*this, {
      {"remember: John is a teacher.",
       "comm('remember',s(s(n(ml(0,ll('',n(n,p([\"JOHN\"]),n),n)))),p(vp(ml(0,ll('',vp(is[be,5],d(n(ml(0,ll('',n(n,teacher,n),n)))),n,n,n),n)))),s('n')))"},
      {"call: greeting.",
       "comm1('call',[t(\"greeting\")])"},
      {"call: a b c",
       "comm1('call',[t(\"a\"),t(\"b\"),t(\"c\")])"},
      {"call:.",
       "comm('call',n)"},
      {"write:.",
       "comm('write',n)"},
      {"forecast: 10.",
       "comm1('forecast',[i(10)])"},
      {"contents:.",
       "comm('contents',n)"},
      {"block: \"subroutine\" Sub1.",
       "comm1('block',[s(\"subroutine\"),p([\"SUB1\"])])"},
      {"end block: \"compile\".",
       "comm1('end block',[s(\"compile\")])"},
      {"start block:",
       "comm('start block',n)"},
      {"remember sentence: John likes Mary.",
       "comm('remember sentence',s(s(n(ml(0,ll('',n(n,p([\"JOHN\"]),n),n)))),p(vp(ml(0,ll('',vp(likes[like,5],d(n(ml(0,ll('',n(n,p([\"MARY\"]),n),n)))),n,n,n),n)))),s('n')))"},
      {"say: hello.",
       "none"},
      {"write: of the.",
       "none"},
  });
}

TEST_F(Sentences, RulesCompoundAndPurposeSentences) {
  // A rule is c(head,[conditions]) and a semicolon after "if" adds another condition; without "if"
  // the clauses form b([...]). Purpose sentences swap their sides: in "the cat sleeps so as to
  // John likes Mary" the second clause is the head and the first one its condition. One clause
  // that does not read, a "?" at the end or an "if" after a semicolon gives "none" for the whole.
  // Clauses inside the list are printed in full with double quotes, as brief() hands lists to
  // term_text.
  check_all(*this, {
      {"John likes Mary if Mary is a teacher; the cat sleeps.",
       "c(s(s(n(ml(0,ll('',n(n,p([\"JOHN\"]),n),n)))),p(vp(ml(0,ll('',vp(likes[like,5],d(n(ml(0,ll('',n(n,p([\"MARY\"]),n),n)))),n,n,n),n)))),s('n')),[s(s(n(ml(0,ll(\"\",n(n,p([\"MARY\"]),n),n)))),p(vp(ml(0,ll(\"\",vp(w(\"is\",\"be\",v([258,259,260,261,262,263,264,265]),5),d(n(ml(0,ll(\"\",n(n,w(\"teacher\",\"teacher\",n([]),1),n),n)))),n,n,n),n)))),s(\"n\")),s(s(n(ml(0,ll(\"\",n(n,w(\"cat\",\"cat\",n([]),1),n),n)))),p(vp(ml(0,ll(\"\",vp(w(\"sleeps\",\"sleep\",v([258,260]),5),n,n,n,n),n)))),s(\"n\"))])"},
      {"John likes Mary; the cat sleeps; Mary is a teacher.",
       "b([s(s(n(ml(0,ll(\"\",n(n,p([\"JOHN\"]),n),n)))),p(vp(ml(0,ll(\"\",vp(w(\"likes\",\"like\",v([]),5),d(n(ml(0,ll(\"\",n(n,p([\"MARY\"]),n),n)))),n,n,n),n)))),s(\"n\")),s(s(n(ml(0,ll(\"\",n(n,w(\"cat\",\"cat\",n([]),1),n),n)))),p(vp(ml(0,ll(\"\",vp(w(\"sleeps\",\"sleep\",v([258,260]),5),n,n,n,n),n)))),s(\"n\")),s(s(n(ml(0,ll(\"\",n(n,p([\"MARY\"]),n),n)))),p(vp(ml(0,ll(\"\",vp(w(\"is\",\"be\",v([258,259,260,261,262,263,264,265]),5),d(n(ml(0,ll(\"\",n(n,w(\"teacher\",\"teacher\",n([]),1),n),n)))),n,n,n),n)))),s(\"n\"))])"},
      {"John likes Mary; the cat sleeps?",
       "none"},
      {"John likes Mary if the cat sleeps; of the.",
       "none"},
      {"John likes Mary; the cat sleeps if Mary sleeps.",
       "none"},
      {"the cat sleeps so as to John likes Mary.",
       "c(s(s(n(ml(0,ll('',n(n,p([\"JOHN\"]),n),n)))),p(vp(ml(0,ll('',vp(likes[like,5],d(n(ml(0,ll('',n(n,p([\"MARY\"]),n),n)))),n,n,n),n)))),s('n')),[s(s(n(ml(0,ll(\"\",n(n,w(\"cat\",\"cat\",n([]),1),n),n)))),p(vp(ml(0,ll(\"\",vp(w(\"sleeps\",\"sleep\",v([258,260]),5),n,n,n,n),n)))),s(\"n\"))])"},
      {"the cat sleeps in order to John likes Mary.",
       "c(s(s(n(ml(0,ll('',n(n,p([\"JOHN\"]),n),n)))),p(vp(ml(0,ll('',vp(likes[like,5],d(n(ml(0,ll('',n(n,p([\"MARY\"]),n),n)))),n,n,n),n)))),s('n')),[s(s(n(ml(0,ll(\"\",n(n,w(\"cat\",\"cat\",n([]),1),n),n)))),p(vp(ml(0,ll(\"\",vp(w(\"sleeps\",\"sleep\",v([258,260]),5),n,n,n,n),n)))),s(\"n\"))])"},
      {"of the so as to John likes Mary.",
       "none"},
      {"Of the.",
       "none"},
  });
}

}  // namespace
}  // namespace lumden::antest

namespace lumden::antest {
namespace {

TEST_F(Sentences, NoReadingIsReportedAndStopsTheRun) {
  // Takes the run by reference because the test looks at its halted flag afterwards. It goes
  // through parse_typed, which also gets the text, and not through the parse call that parsed()
  // uses.
  auto typed = [](DialogueRun& run, const std::string& text) -> std::optional<Term> {
    forget_readings();
    auto tokens = tokl(run, 0, text);
    // An empty result can also mean that there were no tokens, so the check of the message below
    // is what shows that the parser was reached.
    return tokens ? parse_typed(run, *tokens, text) : std::nullopt;
  };
  DialogueRun run;
  EXPECT_FALSE(typed(run, "of the."));
  // The report starts with a line break and has to match exactly, including the full stop.
  EXPECT_EQ(ui_.messages(), "\nI don't understand this sentence.");
  EXPECT_TRUE(run.halted);
  // A sentence that reads leaves the run and the output alone.
  DialogueRun other;
  EXPECT_TRUE(typed(other, "the cat sleeps."));
  EXPECT_FALSE(other.halted);
  // The same text as before the second sentence, which shows that a sentence with a reading adds
  // no output.
  EXPECT_EQ(ui_.messages(), "\nI don't understand this sentence.");
}

// The tokens that follow a clause, and whether tom, tom1 and tom2 in turn accept them as its end.
struct EndCase {
  const char* tokens;
  bool tom, tom1, tom2;
};

TEST(EndTests, EachTestAcceptsItsOwnEnds) {
  // An end mark counts just when nothing follows it, so ". ." fails all three. tom is the widest:
  // it also stops before ";", "if" and "so as to", but not before "in order to". tom1 wants the
  // end of the text or one final mark. tom2 takes neither "?" nor "!", and is the one that accepts
  // a closing parenthesis with more text behind it.
  const std::vector<EndCase> cases = {
      {"", true, true, true},
      {".", true, true, true},
      {"?", true, true, false},
      {"!", true, true, false},
      {". .", false, false, false},
      {"; x", true, false, false},
      {"if x", true, false, false},
      {"so as to", true, false, false},
      {"in order to", false, false, false},
      {") x", false, false, true},
      {"x", false, false, false},
  };
  for (const auto& c : cases) {
    const Terms t = toks(c.tokens);
    EXPECT_EQ(tom(t), c.tom) << c.tokens;
    EXPECT_EQ(tom1(t), c.tom1) << c.tokens;
    EXPECT_EQ(tom2(t), c.tom2) << c.tokens;
  }
  const Terms with_if = toks("if x");
  // One of two tokens is left: a leading "if" is skipped. In the second list the "if" comes last,
  // so both tokens stay.
  EXPECT_EQ(ignore_if(with_if).size(), 1u);
  const Terms without = toks("x if");
  EXPECT_EQ(ignore_if(without).size(), 2u);
}

// Token lists for the formula cases: the phrase fixture's tokens plus the
// operators and variables of formulas.
Terms formula_toks(const std::string& text) {
  Terms out;
  for (const Term& tok : toks(text)) {
    // Only plain words are looked at again. toks() has already made "+", "-", the parentheses,
    // numbers, names and quoted strings into their own tokens, and those pass through unchanged.
    if (tok.is(alt::t, 1)) {
      const std::string& w = tok.arg(0).as_str();
      static const std::vector<std::pair<std::string, std::string>> kOps = {
          {"*", "mult"}, {"/", "div"}, {"=", "equal"}, {">", "greater"}, {">=", "ge"}, {"<", "less"}, {"<=", "le"}, {":", "colon"}};
      bool done = false;
      for (const auto& [op, functor] : kOps)
        if (w == op) {
          out.push_back(t::f(functor));
          done = true;
        }
      if (done) continue;
      // "@Sum" arrives here as a plain word because toks() looks for a capital letter in first
      // place, and "@" is none. The sign stays part of the variable's name.
      if (w[0] == '@') {
        out.push_back(t::f(alt::v, {t::s(w)}));
        continue;
      }
      // The letter in front keeps the word away from the number branch of toks(), where std::stoi
      // would stop at the point and make i(2) of "2.5".
      if (w == "r2.5") {
        out.push_back(t::f(alt::r, {t::r(2.5)}));
        continue;
      }
      // Written without blanks so that it stays one word; it becomes the finished call
      // fun("sin",[i(1)]) in a single token.
      if (w == "#sin(1)") {
        out.push_back(t::f(alt::fun, {t::s("sin"), t::l({t::f(alt::i, {t::i(1)})})}));
        continue;
      }
    }
    out.push_back(tok);
  }
  return out;
}

// Prints a result as "term ~" followed by the remaining tokens, each with a blank in front, so a
// text that was used up ends right after the "~". "fails" stands for no result at all.
std::string exp_text(const std::optional<std::pair<Term, Tokens>>& got) {
  if (!got) return "fails";
  std::string rest;
  for (const Term& t : got->second) rest += " " + brief(t);
  return brief(got->first) + " ~" + rest;
}

struct FormulaCase {
  const char* tokens;
  const char* term;
};

TEST_F(Sentences, ArithmeticExpressions) {
  // The sign belongs to the operand, so "- 2 * 3" is (-2) * 3. The parser stops at the first token
  // it cannot use and hands it back: "2 3" leaves i(3), and "John Smith" takes just the first
  // name, as a variable. An operator without a right operand is different, as "2 +" fails instead
  // of giving back the 2. A bare string ends the expression before "+", while one in parentheses
  // may be an operand.
  const std::vector<FormulaCase> cases = {
      {"2 + 3 * 4", "c('+',[i(2),c(\"*\",[i(3),i(4)])]) ~"},
      {"( 2 + 3 ) * 4", "c('*',[c(\"+\",[i(2),i(3)]),i(4)]) ~"},
      {"1 - 2 - 3", "c('-',[c(\"-\",[i(1),i(2)]),i(3)]) ~"},
      {"- 2 * 3", "c('*',[c(\"-\",[i(2)]),i(3)]) ~"},
      {"- - 2", "c('-',[c(\"-\",[i(2)])]) ~"},
      {"- X", "c('-',[v(\"X\")]) ~"},
      {"@Sum / r2.5", "c('/',[v(\"@Sum\"),r(2.5)]) ~"},
      {"John Smith", "v('JOHN') ~ p([\"SMITH\"])"},
      {"#sin(1) + 1", "c('+',[fun(\"sin\",[i(1)]),i(1)]) ~"},
      {"'text'", "s('text') ~"},
      {"'text' + 1", "s('text') ~ plus i(1)"},
      {"( 'text' ) + 1", "c('+',[s(\"text\"),i(1)]) ~"},
      {"2 +", "fails"},
      {"2 + )", "fails"},
      {"x + 1", "fails"},
      {"2 3", "i(2) ~ i(3)"},
      // A number word is its number; other words are no operand.
      {"two * twenty + 1", "c('+',[c(\"*\",[i(2),i(20)]),i(1)]) ~"},
      {"one - someone", "fails"},
  };
  for (const auto& c : cases) {
    const Terms t = formula_toks(c.tokens);
    EXPECT_EQ(exp_text(formula::s_exp(t)), c.term) << c.tokens;
  }
}

TEST_F(Sentences, LogicalExpressions) {
  // Results are wrapped in le(...). An opening parenthesis may begin arithmetic or logic: "( X + 1
  // ) * 2 > 5" needs the first and "( X > 1 ) and Y < 2" the second. Comparisons do not chain, so
  // "X < Y < Z" stops after X < Y and leaves the rest. A function call may stand alone as a
  // condition and is then wrapped in c("fun",...). A dangling "and" or "or" fails the whole
  // expression, also when its left side is complete.
  const std::vector<FormulaCase> cases = {
      {"X > 5 and Y <= 2 or not Z = 0",
       "le(c('o',[c(\"a\",[c(\">\",[v(\"X\"),i(5)]),c(\"<=\",[v(\"Y\"),i(2)])]),c(\"n\",[c(\"=\",[v(\"Z\"),i(0)])])])) ~"},
      {"X = 'text'", "le(c('=',[v(\"X\"),s(\"text\")])) ~"},
      {"not ( X > 1 or Y > 1 )", "le(c('n',[c(\"o\",[c(\">\",[v(\"X\"),i(1)]),c(\">\",[v(\"Y\"),i(1)])])])) ~"},
      {"not not X > 1", "le(c('n',[c(\"n\",[c(\">\",[v(\"X\"),i(1)])])])) ~"},
      {"( X + 1 ) * 2 > 5", "le(c('>',[c(\"*\",[c(\"+\",[v(\"X\"),i(1)]),i(2)]),i(5)])) ~"},
      {"( X > 1 ) and Y < 2", "le(c('a',[c(\">\",[v(\"X\"),i(1)]),c(\"<\",[v(\"Y\"),i(2)])])) ~"},
      {"X < Y < Z", "le(c('<',[v(\"X\"),v(\"Y\")])) ~ less p([\"Z\"])"},
      {"#sin(1) and X > 2", "le(c('a',[c(\"fun\",[fun(\"sin\",[i(1)])]),c(\">\",[v(\"X\"),i(2)])])) ~"},
      {"X >= five or X = zero", "le(c('o',[c(\">=\",[v(\"X\"),i(5)]),c(\"=\",[v(\"X\"),i(0)])])) ~"},
      {"X > 1 and", "fails"},
      {"X > 1 or", "fails"},
  };
  for (const auto& c : cases) {
    const Terms t = formula_toks(c.tokens);
    EXPECT_EQ(exp_text(formula::s_logexp(t)), c.term) << c.tokens;
  }
  const Terms close = formula_toks(") x");
  // expect() is asked about the first token here; the "x" behind the parenthesis does not disturb
  // it.
  EXPECT_TRUE(formula::expect(t::f(alt::rpar), close));
  EXPECT_FALSE(formula::expect(t::f(alt::lpar), close));
}

TEST_F(Sentences, CommandTablesAndRawArguments) {
  for (const char* w : {"write", "variables", "call", "block", "run", "behavior", "remember", "forget", "forecast", "contents"})
    EXPECT_TRUE(is_command(w)) << w;
  // The two tables are separate: "start block" belongs to is_command1 and not to is_command, and
  // with "block" it is the other way round.
  EXPECT_FALSE(is_command("say"));
  EXPECT_FALSE(is_command("start block"));
  EXPECT_TRUE(is_command1("start block"));
  EXPECT_TRUE(is_command1("forget sentence"));
  EXPECT_FALSE(is_command1("block"));
  // Whether a raw argument is accepted depends on the command, the kind of token and the exact
  // spelling. "compile to" suits "block" but not "end block", a capital letter in "Subroutine" is
  // refused, and a plain word t(...) does not do where a string s(...) is wanted.
  EXPECT_TRUE(simple_comm_arg("block", t::f(alt::s, {t::s("compile to")})));
  EXPECT_FALSE(simple_comm_arg("end block", t::f(alt::s, {t::s("compile to")})));
  EXPECT_FALSE(simple_comm_arg("block", t::f(alt::s, {t::s("Subroutine")})));
  EXPECT_FALSE(simple_comm_arg("block", t::f(alt::t, {t::s("subroutine")})));
  EXPECT_FALSE(simple_comm_arg1("write"));
  const Terms t = toks("x y if z");
  // Raw arguments are collected up to the "if", which is left in the rest: x and y are taken, and
  // "if z" remains as two tokens.
  auto [args, rest] = s_comm_arg(t);
  EXPECT_EQ(brief(args), "[t(\"x\"),t(\"y\")]");
  EXPECT_EQ(rest.size(), 2u);
}

// The two command levels: a two-word command's argument may be a rule, a
// one-word command's is one clause, so the "if" then makes a rule of the
// whole command.
TEST_F(Sentences, TheTwoCommandLevelsReadTheirOwnArguments) {
  // With position 0 as its second argument rfind tests only the start of the text, so these checks
  // fix the outer shape and leave the inner terms open.
  const std::string two_word = parsed("start block: John likes Mary if Mary sleeps.");
  EXPECT_EQ(two_word.rfind("comm('start block',c(s(", 0), 0u) << two_word;
  const std::string one_word = parsed("remember: John likes Mary if Mary sleeps.");
  // The nesting is the reverse of the case above: the rule c(...) is outside and the command is
  // its head, with "Mary sleeps" as the condition of carrying it.
  EXPECT_EQ(one_word.rfind("c(comm('remember',s(", 0), 0u) << one_word;
  const std::string compound = parsed("start block: John likes Mary; the cat sleeps.");
  EXPECT_EQ(compound.rfind("comm('start block',b([", 0), 0u) << compound;
  // Without the colon neither is a command.
  EXPECT_EQ(parsed("remember John is a teacher.").rfind("comm", 0), std::string::npos);
  // The two-word text has no reading at all without its colon. The one-word text is checked just
  // for not being a command, whatever else it may give.
  EXPECT_EQ(parsed("start block John is a teacher."), "none");
}

TEST_F(Sentences, TheTermsOfTheSameTextAreTheSameEachTime) {
  // The first result serves as the expected value. The same sentence is read again after a
  // different one, so state carried over from either text would show up as a changed term.
  const std::string first = parsed("John likes Mary if Mary is a teacher; the cat sleeps.");
  EXPECT_EQ(parsed("the cat sleeps."), parsed("the cat sleeps."));
  EXPECT_EQ(parsed("John likes Mary if Mary is a teacher; the cat sleeps."), first);
}

TEST_F(Sentences, DeepInputIsASentenceWithoutAReading) {
  // Each "not" nests the formula one level deeper, so this text asks for 3000 levels. The parser
  // has to give up in an orderly way, with "none" and the usual report, instead of using up the
  // stack or raising a run error.
  std::string nots;
  for (int i = 0; i < 3000; ++i) nots += "not ";
  EXPECT_EQ(parsed(nots + "X > 1."), "none");
  EXPECT_EQ(ui_.messages(), "\nI don't understand this sentence.");
  // The same demand on the arithmetic side, where each opening parenthesis starts a nested
  // expression.
  std::string parens(3000, '(');
  EXPECT_EQ(parsed("@X := " + parens + "1."), "none");
  // Within the bound the same forms read.
  EXPECT_EQ(parsed("@X := ((1))."), "comm2(':=',[s(\"@X\"),i(1)])");
  // The form itself is valid with two levels, so it is the depth that makes the long version above
  // unreadable.
  EXPECT_EQ(parsed("not not X > 1."), "l(c('n',[c(\"n\",[c(\">\",[v(\"X\"),i(1)])])]))");
}

}  // namespace
}  // namespace lumden::antest

#include <random>

namespace lumden::antest {
namespace {

// Word salad of the grammar's own words and signs: every text either reads
// or is reported, and none throws or reads without using every token.
TEST_F(Sentences, AnyMixOfItsWordsReadsOrIsReported) {
  // Holds end marks, operators, quoted text and command words beside ordinary words, so that the
  // random texts also start commands, formulas and rules and break them off half way.
  const std::vector<std::string> pool = {
      "the", "a", "cat", "boy", "book", "is", "are", "does", "did", "do", "has", "can", "will", "not", "who", "what",
      "whom", "how", "many", "when", "where", "there", "in", "to", "by", "if", "so", "as", "order", "and", "or", ";",
      ",", "(", ")", "+", "*", ">", "=", ":", ":=", "X", "John", "@X", "1", "2", "\"rules\"", "remember", "call",
      "block", "start", "end", "sleeps", "gave", "written", "like", "any", "!", "?", ".",
  };
  // The fixed seed gives the same 400 texts in each run, so a failure can be repeated. The numbers
  // are reduced with % because the output of mt19937 is laid down by the standard, while the
  // distributions may differ between libraries.
  std::mt19937 random(20240601);
  int read = 0;
  for (int i = 0; i < 400; ++i) {
    std::string text;
    // One to ten words. The final full stop is added separately, so even the shortest text has two
    // parts.
    const int n = 1 + static_cast<int>(random() % 10);
    for (int k = 0; k < n; ++k) text += pool[random() % pool.size()] + " ";
    text += ".";
    const std::string got = parsed(text);
    // Just run errors become text in parsed(); another exception would leave it and fail the test
    // directly. "none" is a valid outcome here, but an error or a text that gives no tokens is
    // not.
    EXPECT_EQ(got.rfind("error", 0), std::string::npos) << text;
    EXPECT_NE(got, "no tokens") << text;
    if (got != "none") ++read;
  }
  // Guards against an empty success: if no text read at all, the checks in the loop would still
  // pass.
  EXPECT_GT(read, 0);
}

}  // namespace
}  // namespace lumden::antest
