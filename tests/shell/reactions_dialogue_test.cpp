// The reactions in the running program: the dialogue's sentences stored and
// answered, locally into the answer file and window, and for the peer back
// over the link.
#include <string>
#include <vector>

#include "inference/answer_output.h"
#include "shell/dialogue.h"
#include "shell/windows.h"
#include "shell_fixture.h"
#include "support/peer_link.h"
#include "terms/shared_state.h"

namespace lumden::testing {
namespace {

class ReactionsDialogue : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    install_subsystems();
    link_.emplace([this](const std::string& text) {
      peer_.push_back(text);
      return true;
    });
    start_dialogue();
    ui_.clear_messages();
  }
  void TearDown() override {
    shut_down();
    ShellTest::TearDown();
  }
  std::string answer_text() { return desk().editor_text(inference::answer_window()); }
  std::vector<std::string> peer_;
  std::optional<PeerLinkStandIn> link_;
};

TEST_F(ReactionsDialogue, StatementsAreStoredAndQuestionsAnsweredIntoTheAnswerFileAndWindow) {
  go("John likes Mary. Tom likes Mary. does John like Mary? who likes Mary?");
  EXPECT_EQ(ui_.messages(), "\nAccepted.\nAccepted.\n Yes.\nSet cursor in front of the sentence.");
  EXPECT_EQ(read("answer.txt"), " JOHN likes MARY.\n TOM likes MARY.\n");
  EXPECT_EQ(answer_text(), " TOM likes MARY.\n");
  EXPECT_TRUE(peer_.empty());
}

TEST_F(ReactionsDialogue, ThePeersQuestionsAreAnsweredBackOverTheLink) {
  go("John likes Mary.");
  ui_.clear_messages();
  inet_dialogue("does John like Mary? who likes Mary?");
  EXPECT_EQ(peer_, (std::vector<std::string>{"#msg(\"Yes\")", " JOHN likes MARY.\n"}));
  EXPECT_EQ(ui_.messages(), "\n Yes.\nSet cursor in front of the sentence.");
  EXPECT_EQ(read("answer.txt"), "<missing>");
}

TEST_F(ReactionsDialogue, WhatTheUserDidNotStateIsNeitherStoredNorRun) {
  struct Case {
    std::string text, message;
  };
  const std::string not_understood = "\nI don't understand this sentence.";
  const std::vector<Case> cases = {
      // No question reading: the statement reading does not stand in for it.
      {"which book is on the table?", not_understood},
      {"why does John smoke?", not_understood},
      {"whom did the boy give the book?", not_understood},
      // A capitalised first word, a name, where a question or command was meant.
      {"Who is a teacher?", "\nBegin with a small letter: \"who is a teacher?\""},
      {"Does John like Mary?", "\nBegin with a small letter: \"does John like Mary?\""},
      {"  Stop.", "\nBegin with a small letter: \"stop.\""},
      {"Turn on conscience.", "\nBegin with a small letter: \"turn on conscience.\""},
      // A closed-class first word is no name, whatever the sentence reads as;
      // "I" and the common first names keep their capital.
      {"The cat sleeps.", "\nBegin with a small letter: \"the cat sleeps.\""},
      {"A dog barks.", "\nBegin with a small letter: \"a dog barks.\""},
      {"My brother lives in London.", "\nBegin with a small letter: \"my brother lives in London.\""},
      {"He is a teacher.", "\nBegin with a small letter: \"he is a teacher.\""},
      {"This book is good.", "\nBegin with a small letter: \"this book is good.\""},
      {"There is a cat in the house.", "\nBegin with a small letter: \"there is a cat in the house.\""},
      {"In the morning John works.", not_understood},
      {"I like music.", "\nAccepted.\nSet cursor in front of the sentence."},
      {"May sleeps.", "\nAccepted.\nSet cursor in front of the sentence."},
      // A contraction: told what to write, no word offered to the dictionary.
      {"John doesn't like Bill.", "\nWrite \"does not\" for \"doesn't\"."},
      {"we can't.", "\nWrite \"can not\" for \"can't\"."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ui_.clear_messages();
    go(c.text);
    EXPECT_EQ(ui_.messages(), c.message);
  }
  EXPECT_FALSE(dialogue_state().exists(fact::conscience_flag));
  // Only what was stated is known; names that begin statements stay names,
  // whatever their first word is in small letters.
  ui_.clear_messages();
  go("John is a teacher. Mary likes John. Will is a teacher. Shop sells bread. who is a teacher?");
  EXPECT_EQ(ui_.messages(), "\nAccepted.\nAccepted.\nAccepted.\nAccepted.\nSet cursor in front of the sentence.");
  EXPECT_EQ(read("answer.txt"), " JOHN is teacher.\n WILL is teacher.\n");
  go("what is on the table?");
  EXPECT_EQ(read("answer.txt"), "\n");
}

}  // namespace
}  // namespace lumden::testing
