// The question cases: yes/no, what is known about something, the other
// questions, and " I don't know.".
#include <string>
#include <vector>

#include "inference/prove.h"
#include "reaction_fixture.h"
#include "runtime/errors.h"
#include "support/memory.h"
#include "terms/shared_state.h"

namespace lumden::reactions::testing {
namespace {

using Questions = ReactionTest;

TEST_F(Questions, AYesNoQuestionIsProvedAndAnsweredInTheMessageWindowAndToThePeer) {
  EXPECT_EQ(say("does John like Mary?"), "\n No.");  // an empty knowledge base
  EXPECT_EQ(peer_, "");                                // a local run tells the peer nothing
  from_peer([&] { EXPECT_EQ(say("does John like Mary?"), "\n No."); });
  EXPECT_EQ(peer_, "#msg(\"No\")");
  say("John likes Mary.");
  set_window("old answer");
  peer_.clear();
  from_peer([&] { EXPECT_EQ(say("does John like Mary?"), "\n Yes."); });
  EXPECT_EQ(peer_, "#msg(\"Yes\")");
  set_window("old answer");
  EXPECT_EQ(say("does John like Mary?"), "\n Yes.");
  EXPECT_EQ(window(), "");   // cleared
  EXPECT_EQ(answers(), "");  // nothing goes to the answer file
  EXPECT_EQ(say("does Mary like John?"), "\n No.");
  // In add-answer mode the window keeps its text.
  dialogue_state().add(fact::add_flag);
  set_window("kept");
  EXPECT_EQ(say("does John like Mary?"), "\n Yes.");
  EXPECT_EQ(window(), "kept");
}

TEST_F(Questions, WithNoAnswerWindowAYesNoQuestionStillGetsItsOneReply) {
  close_window();
  EXPECT_EQ(say("does John like Mary?"), "\n No.");
  EXPECT_FALSE(run_.chains_stopped);
  say("John likes Mary.");
  EXPECT_EQ(say("does John like Mary?"), "\n Yes.");
  EXPECT_EQ(answers(), "");  // not proved again as an ordinary question
}

TEST_F(Questions, OtherQuestionsAreAnsweredIntoTheAnswerOutputWithNoReply) {
  EXPECT_EQ(say("who is a teacher?"), "");
  EXPECT_EQ(answers(), "\n");  // nothing found: one empty line
  say("John is a teacher.");
  say("Mary is a teacher.");
  say("Jim is a doctor.");
  clear_answers();
  EXPECT_EQ(say("who is a teacher?"), "");
  EXPECT_EQ(answers(), " JOHN is teacher.\n MARY is teacher.\n");
}

TEST_F(Questions, WhatIsKnownAboutSomethingIsListedInTheAnswerWindow) {
  say("the cat sleeps.");
  say("the dog sleeps.");
  say("John likes the cat.");
  say("John likes Mary if Mary likes the cat.");  // a rule is no statement
  ui_.clear_messages();
  EXPECT_EQ(say("what do you know about the cat?"), "");
  EXPECT_EQ(window(), " cat sleeps.\n JOHN likes cat.\n");
  // Only the first element of the list counts.
  EXPECT_EQ(say("what do you know about the dog and the cat?"), "");
  EXPECT_EQ(window(), " dog sleeps.\n");
  // Not "you": an ordinary question, whose one empty answer line the window shows.
  clear_answers();
  EXPECT_EQ(say("what does the cat know about the dog?"), "");
  EXPECT_EQ(window(), "\n");
  EXPECT_EQ(answers(), "\n");
}

TEST_F(Questions, AQuestionWhoseAnsweringFailsGetsIDontKnow) {
  // An amount question with nothing to count in its subject.
  Term s = read("John likes Mary.");
  const Term question = t::f(alt::s, {s.arg(0), s.arg(1), t::f(alt::q, {t::s("sa")})});
  set_window("old");
  ui_.clear_messages();
  reaction(run_, 0, "", question);
  EXPECT_EQ(ui_.messages(), "\n I don't know.");
  EXPECT_EQ(window(), "");
}

TEST_F(Questions, AQuestionDuringATellingStartsItsAnswerOnALineOfItsOwn) {
  say("John is a teacher.");
  dialogue_state().add(fact::add_flag);  // the answers gather in the file, as a telling writes it
  say("who is a teacher?");
  EXPECT_EQ(answers(), " JOHN is teacher.\n");
  dialogue_state().add(fact::tell_flag);
  say("who is a teacher?");
  EXPECT_EQ(answers(), " JOHN is teacher.\n\n JOHN is teacher.\n");
  say("is John a teacher?");  // a yes/no question writes no answer, and no line
  EXPECT_EQ(answers(), " JOHN is teacher.\n\n JOHN is teacher.\n");
}

// A proof that ends at its depth bound or its memory bound makes and drops
// terms by the million (with Indexing on each goal's sentence too); once it
// has ended the program keeps no more than what it keeps for the next proof
// on purpose, the first live cells and the spare stacks (a few tens of MB),
// however much the proof took: the rest goes back to the system.
TEST_F(Questions, AProofThatEndsAtABoundGivesItsMemoryBack) {
  if (!lumden::testing::kPlainHeap) GTEST_SKIP() << "the sanitizer's allocator keeps freed memory in quarantine";
  screen_cfg().add(fact::indexing_flag);
  EXPECT_EQ(say("dance if dance."), "\nRule accepted.");
  say("John has 1 apple if John has 2 apples.");
  say("John has 2 apples if John has 1 apple.");
  const double before = lumden::testing::resident_mb();
  struct Case {
    const char* sentence;
    int code;
    bool peer;
  };
  for (const Case& c : {Case{"dance.", inference::err_code::kProofTooDeep, false},
                        Case{"how many apples does John have?", inference::err_code::kProofTooLarge, false},
                        Case{"dance.", inference::err_code::kProofTooDeep, true}}) {
    SCOPED_TRACE(c.sentence);
    int code = -1;
    auto ask = [&] {
      try {
        say(c.sentence);
      } catch (const RunError& e) {
        code = e.code();
      }
    };
    if (c.peer)
      from_peer(ask);
    else
      ask();
    EXPECT_EQ(code, c.code);
    EXPECT_LT(lumden::testing::resident_mb(), before + 48) << "before the proof " << before << " MB";
  }
}

}  // namespace
}  // namespace lumden::reactions::testing
