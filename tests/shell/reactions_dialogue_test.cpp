// The reactions in the running program: the dialogue's sentences stored and
// answered, locally into the answer file and window, and for the peer back
// over the link.
#include <string>
#include <vector>

#include "inference/answer_output.h"
#include "shell/dialogue.h"
#include "shell/windows.h"
#include "shell_fixture.h"

namespace lumden::testing {
namespace {

class ReactionsDialogue : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    install_subsystems();
    inference::set_peer_write([this](const std::string& text) {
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

}  // namespace
}  // namespace lumden::testing
