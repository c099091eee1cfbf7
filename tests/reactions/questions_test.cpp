// The question cases: yes/no, what is known about something, the other
// questions, and " I don't know.".
#include <string>

#include "reaction_fixture.h"

namespace lumden::reactions::testing {
namespace {

using Questions = ReactionTest;

TEST_F(Questions, AYesNoQuestionIsProvedAndAnsweredInTheMessageWindowAndToThePeer) {
  EXPECT_EQ(say("does John like Mary?"), "\n No.");  // an empty knowledge base
  EXPECT_EQ(peer_, "#msg(\"No\")");
  say("John likes Mary.");
  window_ = "old answer";
  peer_.clear();
  EXPECT_EQ(say("does John like Mary?"), "\n Yes.");
  EXPECT_EQ(peer_, "#msg(\"Yes\")");
  EXPECT_EQ(window_, "");   // cleared
  EXPECT_EQ(answers_, "");  // nothing goes to the answer file
  EXPECT_EQ(say("does Mary like John?"), "\n No.");
  // In add-answer mode the window keeps its text.
  dialogue_state().add("add_flag");
  window_ = "kept";
  EXPECT_EQ(say("does John like Mary?"), "\n Yes.");
  EXPECT_EQ(window_, "kept");
}

TEST_F(Questions, WithNoAnswerWindowAYesNoQuestionStillGetsItsOneReply) {
  window_open_ = false;
  EXPECT_EQ(say("does John like Mary?"), "\n No.");
  EXPECT_FALSE(dialogue_state().exists("stop_flag"));
  say("John likes Mary.");
  EXPECT_EQ(say("does John like Mary?"), "\n Yes.");
  EXPECT_EQ(answers_, "");  // not proved again as an ordinary question
}

TEST_F(Questions, OtherQuestionsAreAnsweredIntoTheAnswerOutputWithNoReply) {
  EXPECT_EQ(say("who is a teacher?"), "");
  EXPECT_EQ(answers_, "\n");  // nothing found: one empty line
  say("John is a teacher.");
  say("Mary is a teacher.");
  say("Jim is a doctor.");
  answers_.clear();
  EXPECT_EQ(say("who is a teacher?"), "");
  EXPECT_EQ(answers_, " JOHN is teacher.\n MARY is teacher.\n");
}

TEST_F(Questions, WhatIsKnownAboutSomethingIsListedInTheAnswerWindow) {
  say("the cat sleeps.");
  say("the dog sleeps.");
  say("John likes the cat.");
  say("John likes Mary if Mary likes the cat.");  // a rule is no statement
  ui_.clear_messages();
  EXPECT_EQ(say("what do you know about the cat?"), "");
  EXPECT_EQ(window_, " cat sleeps.\n JOHN likes cat.\n");
  // Only the first element of the list counts.
  EXPECT_EQ(say("what do you know about the dog and the cat?"), "");
  EXPECT_EQ(window_, " dog sleeps.\n");
  // Not "you": an ordinary question.
  answers_.clear();
  EXPECT_EQ(say("what does the cat know about the dog?"), "");
  EXPECT_EQ(window_, " dog sleeps.\n");
  EXPECT_EQ(answers_, "\n");
}

TEST_F(Questions, AQuestionWhoseAnsweringFailsGetsIDontKnow) {
  // An amount question with nothing to count in its subject.
  Term s = read("John likes Mary.");
  const Term question = t::f("s", {s.arg(0), s.arg(1), t::f("q", {t::s("sa")})});
  window_ = "old";
  ui_.clear_messages();
  reaction(0, "", question);
  EXPECT_EQ(ui_.messages(), "\n I don't know.");
  EXPECT_EQ(window_, "");
}

}  // namespace
}  // namespace lumden::reactions::testing
