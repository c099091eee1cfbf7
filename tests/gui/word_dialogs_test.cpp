// The word dialogs in Qt under the offscreen platform: their texts and
// buttons, where they open over the main window, and what each button
// answers. The QApplication is the one the desktop tests set up.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>

#include "dictionary/word_dialogs.h"
#include "shell/gui/program.h"
#include "shell/gui/word_dialogs_qt.h"
#include "support/fresh_shell.h"
#include "terms/shared_state.h"

namespace lumden::gui {
namespace {

// Opens the modal word dialogs over a real main window and checks their texts, position and
// answers. Since a modal call blocks, each test first queues its clicks with when_open and then
// makes the call on dialogs_; the queued step runs inside the dialog's event loop, notes the
// corner in seen_at_ and closes the dialog. The position checks compare seen_at_ with expected,
// which builds on the task rectangle stored in SetUp. The last fixture checks which dialogs are
// installed during and after a Program's life.
class WordDialogsQt : public lumden::testing::FreshState {
 protected:
  void SetUp() override {
    FreshState::SetUp();
    main_ = std::make_unique<QMainWindow>();
    main_->menuBar()->addMenu("&File");
    main_->setGeometry(50, 40, 1000, 640);
    main_->show();
    // Lets the window be shown and laid out first, because expected() reads its global position
    // and the height of its menu bar.
    QApplication::processEvents();
    task_ = Rect{0, 0, 1000, 600};
    // The dialogs' corners are worked out from this fact, so it has to agree with the 1000 by 600
    // that the tests calculate with.
    screen_cfg().add(
        fact::rect, {t::s("task"), t::i(1), t::f(alt::rct, {t::i(0), t::i(0), t::i(task_.right), t::i(task_.bottom)})});
    dialogs_ = std::make_unique<QtWordDialogs>(main_.get());
  }
  void TearDown() override {
    // The dialogs were built with a raw pointer to the main window, so they go before it.
    dialogs_.reset();
    main_.reset();
    FreshState::TearDown();
  }

  // Runs `act` on the modal dialog once it is open.
  template <class D>
  void when_open(std::function<void(D&)> act) {
    // A zero timer fires only once an event loop runs, which here is the loop of the dialog opened
    // next. Therefore when_open must come before the blocking call. The lambda copies act because
    // it runs after when_open has returned.
    QTimer::singleShot(0, [this, act] {
      auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
      // The cast gives null both when no modal dialog is open and when the open one is of another
      // type than D.
      if (!d) {
        ADD_FAILURE() << "no dialog open";
        return;
      }
      // Read before act, which normally closes the dialog.
      seen_at_ = d->frameGeometry().topLeft();
      act(*d);
    });
  }
  // Where a dialog should open: its corner of the task rectangle, below the menu bar.
  QPoint expected(int x, int y) const { return main_->mapToGlobal(QPoint(x, y + main_->menuBar()->height())); }

  std::unique_ptr<QMainWindow> main_;
  std::unique_ptr<QtWordDialogs> dialogs_;
  Rect task_;
  QPoint seen_at_;
};

TEST(WordDialogCorner, OneFifthOrOneEightiethAcrossAndOneTenthDown) {
  // The second argument divides the width, while the height is divided by ten in both uses: 1000 /
  // 5 = 200 and 600 / 10 = 60.
  EXPECT_EQ(word_dialog_corner(Rect{0, 0, 1000, 600}, 5), QPoint(200, 60));
  EXPECT_EQ(word_dialog_corner(Rect{0, 0, 1000, 600}, 80), QPoint(13, 60));  // 12.5 away from zero
  EXPECT_EQ(word_dialog_corner(Rect{0, 0, 976, 432}, 5), QPoint(195, 43));   // 195.2, 43.2
  EXPECT_EQ(word_dialog_corner(Rect{0, 0, 976, 435}, 80), QPoint(12, 44));   // 12.2, 43.5
}

TEST_F(WordDialogsQt, UnknownWordAnswersByItsButtons) {
  struct Case {
    const char* name;
    std::function<void(UnknownWordDialog&)> act;
    int answer;
  };
  const Case cases[] = {
      {"add", [](UnknownWordDialog& d) { d.add_button()->click(); }, 1},
      {"continue", [](UnknownWordDialog& d) { d.continue_button()->click(); }, 2},
      {"escape", [](UnknownWordDialog& d) { d.reject(); }, 2},
      {"help does nothing",
       [](UnknownWordDialog& d) {
         // Help must leave the dialog open with no answer, so this case has to click Add
         // afterwards or unknown_word would not return.
         d.help_button()->click();
         EXPECT_TRUE(d.isVisible());
         d.add_button()->click();
       },
       1},
  };
  for (const Case& c : cases) {
    // Capturing c by reference is enough, since the step runs inside the unknown_word call of the
    // same pass of the loop.
    when_open<UnknownWordDialog>([&](UnknownWordDialog& d) {
      EXPECT_EQ(d.windowTitle(), "Unknown word");
      EXPECT_EQ(d.add_button()->text(), "&Add word to dictionary");
      EXPECT_EQ(d.continue_button()->text(), "&Continue dialogue");
      EXPECT_EQ(d.help_button()->text(), "&Help");
      EXPECT_TRUE(d.add_button()->isDefault());
      EXPECT_EQ(d.parentWidget(), main_.get());
      c.act(d);
    });
    EXPECT_EQ(dialogs_->unknown_word(), c.answer) << c.name;
    EXPECT_EQ(seen_at_, expected(200, 60)) << c.name;
  }
}

TEST_F(WordDialogsQt, CheckFormsListsTheLinesAndAnswersYesOrNo) {
  const std::vector<std::string> lines = {"go   v([258])", "1  go  v_chars(\"infinitive\")",
                                          "2  went  v_chars(\"past_indefinite\")"};
  when_open<CheckFormsDialog>([](CheckFormsDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Check forms");
    EXPECT_EQ(d.question()->text(), "Are all forms correct?");
    EXPECT_EQ(d.hint()->text(), "Check it and remember the number of wrong form.");
    QStringList shown;
    for (int i = 0; i < d.list()->count(); ++i) shown << d.list()->item(i)->text();
    EXPECT_EQ(shown, QStringList({"go   v([258])", "1  go  v_chars(\"infinitive\")",
                                  "2  went  v_chars(\"past_indefinite\")"}));
    EXPECT_EQ(d.yes_button()->text(), "&Yes");
    EXPECT_EQ(d.no_button()->text(), "&No");
    EXPECT_EQ(d.help_button()->text(), "&Help");
    d.list()->setCurrentRow(2);  // the selected line is not what answers
    d.no_button()->click();
  });
  EXPECT_EQ(dialogs_->check_forms(lines), 2);
  // This dialog uses the divisor 80: 1000 / 80 = 12.5, rounded to 13, and 600 / 10 = 60.
  EXPECT_EQ(seen_at_, expected(13, 60));

  when_open<CheckFormsDialog>([](CheckFormsDialog& d) { d.yes_button()->click(); });
  EXPECT_EQ(dialogs_->check_forms(lines), 1);
}

TEST_F(WordDialogsQt, TheOneLineInputGivesTheTextOnOkAndNothingOnCancel) {
  when_open<InputLineDialog>([](InputLineDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Add word");
    EXPECT_EQ(d.prompt()->text(), "Edit word>> ");
    EXPECT_EQ(d.edit()->text(), "Stop");
    EXPECT_EQ(d.ok_button()->text(), "&OK");
    EXPECT_EQ(d.cancel_button()->text(), "&Cancel");
    EXPECT_EQ(d.help_button()->text(), "&Help");
    d.ok_button()->click();  // OK at once gives the initial text
  });
  EXPECT_EQ(dialogs_->input_line("Add word", "Edit word>> ", "Stop"), "Stop");
  EXPECT_EQ(seen_at_, expected(200, 60));

  when_open<InputLineDialog>([](InputLineDialog& d) {
    EXPECT_EQ(d.prompt()->text(), "two\nlines");
    d.edit()->setText(QString::fromUtf8("\xd0\xb4\xd0\xbe\xd0\xbc"));  // typed in UTF-16, given back in cp1251
    d.ok_button()->click();
  });
  EXPECT_EQ(dialogs_->input_line("Correct form", "two\nlines", ""), "\xe4\xee\xec");

  when_open<InputLineDialog>([](InputLineDialog& d) {
    // The edited text must be lost on Cancel, and the initial "went" must not come back either:
    // the caller gets an empty string. Escape, tried through reject below, gives the same.
    d.edit()->setText("typed");
    d.cancel_button()->click();
  });
  EXPECT_EQ(dialogs_->input_line("Correct form", "Edit word>> ", "went"), "");
  when_open<InputLineDialog>([](InputLineDialog& d) { d.reject(); });
  EXPECT_EQ(dialogs_->input_line("Correct form", "Edit word>> ", "went"), "");
}

TEST_F(WordDialogsQt, WithoutATaskRectangleTheDialogsStillOpen) {
  // Removes the fact added in SetUp. Only the answer is checked here, as there is no rectangle to
  // derive a corner from.
  screen_cfg().clear(fact::rect);
  when_open<UnknownWordDialog>([](UnknownWordDialog& d) { d.continue_button()->click(); });
  EXPECT_EQ(dialogs_->unknown_word(), 2);
}

class WordDialogsProgram : public lumden::testing::FreshShell {};

TEST_F(WordDialogsProgram, TheProgramInstallsTheQtDialogsWhileItLives) {
  {
    Program program;
    EXPECT_NE(dynamic_cast<QtWordDialogs*>(&word_dialogs()), nullptr);
  }
  // The block above has destroyed the Program, yet word_dialogs() must still return a usable
  // object, now of another type. Casting the pointer gives null on a mismatch, where casting the
  // reference would throw.
  EXPECT_EQ(dynamic_cast<QtWordDialogs*>(&word_dialogs()), nullptr);
}

}  // namespace
}  // namespace lumden::gui
