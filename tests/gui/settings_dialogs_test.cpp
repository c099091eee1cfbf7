// The settings dialogs in Qt under the offscreen platform: their captions,
// controls and texts from the template, the initial values, Check doubles
// enabling its two boxes, and what OK and Cancel leave in the settings.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "import/settings_dialogs.h"
#include "records/db_files.h"
#include "records/record_state.h"
#include "runtime/paths.h"
#include "shell/gui/codec.h"
#include "shell/gui/settings_dialogs_qt.h"
#include "support/fresh_state.h"
#include "terms/shared_state.h"

namespace lumden::gui {
namespace {

namespace ctl = import::ctl;

// The desktop's dialogs, with no window under them.
class QtView final : public import::SettingsDialogView {
 public:
  // The null parent leaves the dialog without an owner window, so the tests need no main window.
  bool show(import::SettingsDialog& d) override { return show_settings_dialog(nullptr, d); }
};

// Fixture that routes the import dialogs to the real Qt ones. A test first queues its clicks and
// checks with when_open, then calls a Create function, which blocks in the modal dialog until
// those clicks close it, and at the end compares the bytes of the settings file.
class SettingsDialogsQt : public lumden::testing::FreshState {
 protected:
  void SetUp() override {
    FreshState::SetUp();
    // Comes after the base SetUp because cwd() reads the current directory at the moment of the
    // call.
    records::put_db_name(cwd() + "books.dba");
    import::set_settings_dialog_view(&view_);
  }
  void TearDown() override {
    import::set_settings_dialog_view(nullptr);
    FreshState::TearDown();
  }
  static std::string cwd() { return current_dir() + "/"; }

  // Runs `act` on the modal dialog once it is open.
  static void when_open(std::function<void(SettingsDialogQt&)> act) {
    // The zero timer fires only when an event loop runs, here the dialog's own modal loop, so
    // when_open must be called before the dialog is created. `act` is captured by copy because
    // this function has returned by then.
    QTimer::singleShot(0, [act] {
      auto* d = qobject_cast<SettingsDialogQt*>(QApplication::activeModalWidget());
      if (!d) {
        // A non-fatal failure: with no dialog of the expected type, `act` is skipped, since it
        // would work on a null pointer.
        ADD_FAILURE() << "no dialog open";
        return;
      }
      act(*d);
    });
  }
  static std::string cfg() {
    std::string bytes;
    // The marker tells a file that was never written from one that is empty.
    if (!read_file(records::cfg_file_name(), bytes)) return "(no file)";
    return bytes;
  }
  QtView view_;
};

TEST_F(SettingsDialogsQt, SettImpShowsItsControlsAndStoresWhatTheUserSet) {
  // Set before the dialog opens, so that Output log starts checked.
  db_settings().add(fact::imp_out_log_flag);
  when_open([](SettingsDialogQt& d) {
    EXPECT_EQ(d.windowTitle(), "SettImp");
    EXPECT_EQ(d.button(ctl::kOk)->text(), "OK");
    EXPECT_TRUE(d.button(ctl::kOk)->isDefault());
    EXPECT_EQ(d.button(ctl::kCancel)->text(), "Cancel");
    EXPECT_EQ(d.button(ctl::kHelp)->text(), "Help");
    EXPECT_EQ(qobject_cast<QGroupBox*>(d.control(ctl::kStartGroup))->title(), "Start of field name");
    EXPECT_EQ(qobject_cast<QLabel*>(d.control(ctl::kNotLabel))->text(), "not:");
    EXPECT_EQ(d.check_box(ctl::kValueSameLine)->text(), "Value on the same line");
    EXPECT_EQ(d.check_box(ctl::kAddTextSep)->text(), "Add text separator to text");
    EXPECT_EQ(d.edit(ctl::kFieldStart)->text(), "#");
    EXPECT_EQ(d.edit(ctl::kFieldNot)->text(), "");
    EXPECT_TRUE(d.check_box(ctl::kOutputLog)->isChecked());
    EXPECT_FALSE(d.check_box(ctl::kCheckDoubles)->isChecked());
    // Enabled at the start whatever Check doubles shows.
    EXPECT_TRUE(d.check_box(ctl::kOutputLog)->isEnabled());
    // The box starts unchecked: the first click checks it, the second unchecks it and disables the
    // two boxes, and the third below enables them again and leaves it checked for OK.
    d.check_box(ctl::kCheckDoubles)->click();
    d.check_box(ctl::kCheckDoubles)->click();
    EXPECT_FALSE(d.check_box(ctl::kOutputLog)->isEnabled());
    EXPECT_FALSE(d.check_box(ctl::kNonStop)->isEnabled());
    d.check_box(ctl::kCheckDoubles)->click();
    EXPECT_TRUE(d.check_box(ctl::kNonStop)->isEnabled());
    d.check_box(ctl::kSeparateFields)->click();
    d.edit(ctl::kFieldStart)->setText(QString::fromUtf8("\xD0\x96"));  // a Cyrillic capital Zhe
    d.button(ctl::kOk)->click();
  });
  ASSERT_TRUE(import::dlg_settimp_Create());
  // Checked boxes give a flag line each, and the unclicked Non stop gives none. An empty text is
  // still written. The Zhe, two bytes in UTF-8, is stored as the single byte C6, its Windows-1251
  // code.
  EXPECT_EQ(cfg(), "imp_chk_double_flag\r\nimp_out_log_flag\r\nimp_sepflds_flag\r\nimp_fldnst_val(\"\xC6\")\r\n"
                   "imp_fldnstn_val(\"\")\r\n");
}

TEST_F(SettingsDialogsQt, SettRepShowsTheOfferedTextsAndCancelStoresNothing) {
  when_open([](SettingsDialogQt& d) {
    EXPECT_EQ(d.windowTitle(), "SettRep");
    EXPECT_EQ(d.button(ctl::kOk)->text(), "&OK");
    EXPECT_EQ(qobject_cast<QLabel*>(d.control(ctl::kNameSepLabel))->text(), "Separator of field names: ");
    EXPECT_EQ(qobject_cast<QLabel*>(d.control(ctl::kHeadN))->text(), "N");
    EXPECT_EQ(d.edit(ctl::kNameSep)->text(), ": ");
    EXPECT_EQ(d.edit(ctl::kHeadPrefix)->text(), "*** Record ");
    EXPECT_EQ(d.edit(ctl::kHeadSuffix)->text(), " ***");
    EXPECT_EQ(d.edit(ctl::kRecSep)->text(), "");
    EXPECT_EQ(d.check_box(ctl::kShowInEditor)->text(), "Show in editor");
    EXPECT_FALSE(d.check_box(ctl::kShowInEditor)->isChecked());
    d.check_box(ctl::kShowInEditor)->click();
    d.edit(ctl::kRecSep)->setText("-----");
    // The box and the text are changed first, so that Cancel has something to discard.
    d.button(ctl::kCancel)->click();
  });
  EXPECT_FALSE(import::dlg_settrep_Create());
  EXPECT_EQ(cfg(), "(no file)");
  // The timer fires once, so the second dialog needs its own call.
  when_open([](SettingsDialogQt& d) {
    EXPECT_FALSE(d.check_box(ctl::kShowInEditor)->isChecked());
    d.check_box(ctl::kShowInEditor)->click();
    d.edit(ctl::kRecSep)->setText("-----");
    d.button(ctl::kOk)->click();
  });
  EXPECT_TRUE(import::dlg_settrep_Create());
  // The texts left as offered are stored too, with the heading's prefix and suffix as two
  // arguments of one line.
  EXPECT_EQ(cfg(), "rep_fldnamsep_val(\": \")\r\nrep_rechead_val(\"*** Record \",\" ***\")\r\n"
                   "rep_recsep_val(\"-----\")\r\nrep_showined_flag\r\n");
}

}  // namespace
}  // namespace lumden::gui
