#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/output.h"
#include "runtime/ui_port.h"
#include "shell/questions.h"
#include "support/fresh_shell.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

using namespace lumden;
using namespace lumden::shell;
using lumden::testing::ScriptedUi;

namespace {

class QuestionsTest : public lumden::testing::FreshShell {
 protected:
  void SetUp() override {
    FreshShell::SetUp();
    set_ui(&user);
  }
  // The "Choose" lists asked, as "entries #preselected -> answer".
  std::vector<std::string> lists() const {
    std::vector<std::string> out;
    for (const auto& e : user.events())
      if (e.kind == "list") out.push_back(e.title + ": " + e.text + " " + e.detail + " -> " + e.answer);
    return out;
  }
  ScriptedUi user;
};

TEST_F(QuestionsTest, PlainYesNoGivesThePositionPlusOneAndCountsACancelAsYes) {
  struct Case {
    const char* answer;
    int preselected;
    int expected;
    const char* shown;
  } cases[] = {
      {"Yes", 1, 1, "Choose: Yes; No #0 -> Yes"},
      {"No", 2, 2, "Choose: Yes; No #1 -> No"},
      {"<cancel>", 2, 1, "Choose: Yes; No #1 -> <cancel>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    user.forget();
    user.answer(c.answer);
    EXPECT_EQ(yes_no(0, c.preselected), c.expected);
    EXPECT_EQ(lists(), std::vector<std::string>{c.shown});
  }
}

TEST_F(QuestionsTest, HelpFormShowsTheMissingHelpAndAsksAgainUntilYesOrNo) {
  user.answer("Help");
  user.answer("Help");
  user.answer("No");
  EXPECT_EQ(yes_no(1, 1), 2);
  std::vector<std::string> kinds;
  for (const auto& e : user.events()) kinds.push_back(e.kind + " " + e.text);
  EXPECT_EQ(kinds, (std::vector<std::string>{"list Yes; No; Help", "note   Help file is not available.",
                                              "list Yes; No; Help", "note   Help file is not available.",
                                              "list Yes; No; Help"}));
  EXPECT_EQ(user.answers_left(), 0u);
}

TEST_F(QuestionsTest, CombinationQuestionGoesOnForYesAndCancelAndStopsForNo) {
  const std::vector<std::string> items = {"book", "pen"};
  user.answer("Yes");
  EXPECT_FALSE(yes_no_comb(items, 1.0));
  user.answer("<cancel>");
  EXPECT_FALSE(yes_no_comb(items, 1.0));
  user.answer("No");
  EXPECT_TRUE(yes_no_comb(items, 1.0));
  EXPECT_EQ(lists().front(), "Choose: Yes; No; Save #0 -> Yes");
  EXPECT_TRUE(ync_act(0, items, 1.0));  // a typed text that matches no entry
}

TEST_F(QuestionsTest, SaveAppendsTheCombinationAndItsRestToTheAnswerFileAndGoesOn) {
  const std::string file = cwd() + "answer.txt";
  io().open(Stream::ansfil, file, OpenMode::write);
  out("before");  // the screen
  user.answer("Save");
  EXPECT_FALSE(yes_no_comb({"book", "pen"}, 2.5));
  out("after");
  io().close(Stream::ansfil);
  EXPECT_EQ(lumden::testing::contents(file), "\nbook\npen\n        Rest: 2.5\n******************");
  EXPECT_EQ(io().write_device(), Stream::screen);
  EXPECT_EQ(user.messages(), "beforeafter");
}

TEST_F(QuestionsTest, RestIsWrittenWithSixSignificantDigits) {
  const std::string file = cwd() + "answer.txt";
  io().open(Stream::ansfil, file, OpenMode::write);
  EXPECT_FALSE(ync_act(3, {}, 1234567.0));
  EXPECT_FALSE(ync_act(3, {"x"}, 0.1 + 0.2));
  io().close(Stream::ansfil);
  EXPECT_EQ(lumden::testing::contents(file),
            "\n        Rest: 1.23457e+06\n******************\nx\n        Rest: 0.3\n******************");
}

TEST_F(QuestionsTest, WriteCombOfNoItemsWritesNothing) {
  write_comb({});
  EXPECT_EQ(user.messages(), "");
  write_comb({"a", "b"});
  EXPECT_EQ(user.messages(), "\na\nb");
}

}  // namespace
