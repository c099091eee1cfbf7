/*
 * Asks yes_no questions of a scripted user and checks the returned number and what was shown.
 * Answers are queued before the question is asked, and the recorded events are compared
 * afterwards. The first argument chooses between the plain list and the one with a Help entry.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/ui_port.h"
#include "shell/questions.h"
#include "support/fresh_shell.h"
#include "support/scripted_ui.h"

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

// Callers count from 1 and the list from 0: preselected 2 is shown as #1. The cancel case
// preselects No and still gives 1.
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
    // Drops the earlier case's events, since lists() must hold one entry.
    user.forget();
    user.answer(c.answer);
    EXPECT_EQ(yes_no(0, c.preselected), c.expected);
    EXPECT_EQ(lists(), std::vector<std::string>{c.shown});
  }
}

TEST_F(QuestionsTest, HelpFormShowsTheMissingHelpAndAsksAgainUntilYesOrNo) {
  user.answer("Help");
  user.answer("Help");
  // Only this third answer ends the question; each Help costs a note and a new list.
  user.answer("No");
  EXPECT_EQ(yes_no(1, 1), 2);
  std::vector<std::string> kinds;
  for (const auto& e : user.events()) kinds.push_back(e.kind + " " + e.text);
  EXPECT_EQ(kinds, (std::vector<std::string>{"list Yes; No; Help", "note   Help file is not available.",
                                              "list Yes; No; Help", "note   Help file is not available.",
                                              "list Yes; No; Help"}));
  EXPECT_EQ(user.answers_left(), 0u);
}

}  // namespace
