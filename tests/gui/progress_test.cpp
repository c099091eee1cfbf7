// The progress window of long work: a Break button only for work that can be
// stopped, and Break asks it to stop as the Command dialog's Break does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>

#include "shell/gui/qt_ui.h"
#include "support/fresh_shell.h"
#include "terms/shared_state.h"

namespace lumden::gui {
namespace {

class ProgressQt : public lumden::testing::FreshState {};

// The progress window of that title (an earlier one may not be deleted yet).
QProgressDialog* progress_window(const char* title) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QProgressDialog*>(w); d && d->windowTitle() == title) return d;
  return nullptr;
}

TEST_F(ProgressQt, BreakIsOfferedOnlyWhenTheWorkCanStopAndAsksItToStop) {
  QtUi ui;
  ui.progress("Searching records", 5, 10);
  ASSERT_NE(progress_window("Searching records"), nullptr);
  EXPECT_TRUE(progress_window("Searching records")->findChildren<QPushButton*>().isEmpty());
  ui.progress("", 0, 0);
  QApplication::processEvents();

  ui.progress_can_break(true);
  ui.progress("Importing a.txt: 3 records", 3, 0);
  QProgressDialog* d = progress_window("Importing a.txt: 3 records");
  ASSERT_NE(d, nullptr);
  auto buttons = d->findChildren<QPushButton*>();
  ASSERT_EQ(buttons.size(), 1);
  EXPECT_EQ(buttons.front()->text(), "&Break");
  EXPECT_FALSE(dialogue_state().exists(fact::break_flag));
  buttons.front()->click();
  EXPECT_TRUE(dialogue_state().exists(fact::break_flag));
  ui.progress("", 0, 0);
  ui.progress_can_break(false);
  QApplication::processEvents();
}

}  // namespace
}  // namespace lumden::gui
