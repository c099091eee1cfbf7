// The Import and Report settings dialogs: what they show, their rules, what
// OK stores and saves, and Cancel; asked through the port's boxes as the
// tests and transcripts answer them.
#include <string>
#include <vector>

#include "import/settings_dialogs.h"
#include "records/db_files.h"
#include "records/record_fixture.h"
#include "runtime/errors.h"

namespace lumden::testing {
namespace {

// Each test queues its answers in ui_ before it opens a dialog, because the call returns only once
// the dialog is closed: true after OK, false after Cancel. The queued answers are button or field
// labels, and a field label is followed by the text to type. Afterwards the test compares the
// recorded showings, the bytes of books.cfg and the settings in memory. settings() fills only the
// memory table, so a file that appears was written by the dialog.
class SettingsDialogTest : public RecordTest {
 protected:
  // A missing file gives a marker text, so "never saved" and "saved empty" stay distinct.
  std::string cfg() const {
    std::string bytes;
    if (!read_file(dir_ + "books.cfg", bytes)) return "(no file)";
    return bytes;
  }
  // The state the box showed at its n-th showing (from 0).
  std::string shown(std::size_t n) const {
    std::size_t seen = 0;
    // The && keeps seen from advancing on events of other kinds, so n counts button boxes only.
    for (const UiEvent& e : ui_.events())
      if (e.kind == "buttons" && seen++ == n) return e.text;
    return "(not shown)";
  }
};

TEST_F(SettingsDialogTest, ImportOkOnAnEmptyTableStoresTheStartAndTheEmptyNotAndNoFlag) {
  ui_.answer("OK");
  ASSERT_TRUE(import::dlg_settimp_Create());
  EXPECT_EQ(ui_.events().at(0).title, "SettImp");
  EXPECT_EQ(shown(0),
            "[ ] Check doubles\n[ ] Output LOG\n[ ] Non stop\nStart of field name #\nnot: \n[ ] Separate fields\n"
            "[ ] Value on the same line\n[ ] Empty line as field name\n[ ] Records in separate files\n"
            "[ ] Add text separator to text");
  // Unchecked boxes leave no line at all, while both text fields are written even when empty or
  // still at their offered value.
  EXPECT_EQ(cfg(), "imp_fldnst_val(\"#\")\r\nimp_fldnstn_val(\"\")\r\n");
}

TEST_F(SettingsDialogTest, ImportOkKeepsEveryOtherSettingAndReplacesTwoStartsByOne) {
  // Of the two starts the first, "@", is the one shown and kept. The "not" line lands directly
  // after it, ahead of link, so the order of the other lines holds.
  settings("repfield(\"title\")\nimp_fldnst_val(\"@\")\nimp_fldnst_val(\"%\")\nlink(\"a\",\"b.dba\",\"c\",\"lower\")\n");
  ui_.answer("OK");
  ASSERT_TRUE(import::dlg_settimp_Create());
  EXPECT_NE(shown(0).find("Start of field name @\n"), std::string::npos);
  EXPECT_EQ(cfg(), "repfield(\"title\")\r\nimp_fldnst_val(\"@\")\r\nimp_fldnstn_val(\"\")\r\n"
                   "link(\"a\",\"b.dba\",\"c\",\"lower\")\r\n");
}

// Each box and field of the dialog, set and confirmed, is read back from the
// saved file by a fresh load and shown checked (or with its text) again.
struct Toggle {
  // Serves both as the answer that clicks the box and as the label looked for after "[x] ".
  const char* button;
  // The flag's name in the table, its whole line in the file and the suffix of the test's name.
  const char* fact;
};

class ImportToggleTest : public SettingsDialogTest, public ::testing::WithParamInterface<Toggle> {};

TEST_P(ImportToggleTest, RoundTripsThroughTheCfgFile) {
  ui_.answer(GetParam().button);
  ui_.answer("OK");
  ASSERT_TRUE(import::dlg_settimp_Create());
  // The appended line end makes sure that nothing, such as arguments, follows the flag's name.
  EXPECT_NE(cfg().find(std::string(GetParam().fact) + "\r\n"), std::string::npos) << cfg();
  // A load that succeeds returns false.
  ASSERT_FALSE(records::load_cfg());
  EXPECT_TRUE(db_settings().exists(GetParam().fact));
  // Drops the showings of the first opening, so that shown(0) below means the reopened dialog.
  ui_.forget();
  ui_.answer("Cancel");
  EXPECT_FALSE(import::dlg_settimp_Create());
  EXPECT_NE(shown(0).find(std::string("[x] ") + GetParam().button), std::string::npos) << shown(0);
}

INSTANTIATE_TEST_SUITE_P(Boxes, ImportToggleTest,
                         ::testing::Values(Toggle{"Check doubles", "imp_chk_double_flag"},
                                           Toggle{"Output LOG", "imp_out_log_flag"},
                                           Toggle{"Non stop", "imp_nonstop_flag"},
                                           Toggle{"Separate fields", "imp_sepflds_flag"},
                                           Toggle{"Value on the same line", "imp_vsl_flag"},
                                           Toggle{"Empty line as field name", "imp_emplin_flag"},
                                           Toggle{"Records in separate files", "imp_sepfilrec_flag"},
                                           Toggle{"Add text separator to text", "imp_addtxtsep_flag"}),
                         [](const auto& test) { return std::string(test.param.fact); });

TEST_F(SettingsDialogTest, ImportFieldsAreStoredAsTyped) {
  // An emptied start is stored as "" and does not fall back to "#"; the blank before ";" survives
  // too.
  for (const char* a : {"Start of field name", "", "not:", " ;", "OK"}) ui_.answer(a);
  ASSERT_TRUE(import::dlg_settimp_Create());
  EXPECT_EQ(cfg(), "imp_fldnst_val(\"\")\r\nimp_fldnstn_val(\" ;\")\r\n");
  ASSERT_FALSE(records::load_cfg());
  EXPECT_EQ(records::get_imp_fldnst_val(), "");
  EXPECT_EQ(records::get_imp_fldnstn_val(), " ;");
}

TEST_F(SettingsDialogTest, CheckDoublesDisablesTheLogAndNonStopWhoseMarksAreStillStored) {
  // Searching backwards from position 0 can match only at the very beginning, which makes this a
  // prefix test.
  auto starts = [](const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; };
  settings("imp_chk_double_flag\n");
  // Showing 0 is the opening and each click adds one: 1 has Non stop checked, 2 has Check doubles
  // off, 3 follows the click on the disabled Non stop, 4 has Check doubles on again.
  for (const char* a : {"Non stop", "Check doubles", "Non stop", "Check doubles", "OK"}) ui_.answer(a);
  ASSERT_TRUE(import::dlg_settimp_Create());
  // Open: all enabled, whatever Check doubles shows.
  EXPECT_TRUE(starts(shown(0), "[x] Check doubles\n[ ] Output LOG\n[ ] Non stop\n")) << shown(0);
  EXPECT_TRUE(starts(shown(2), "[ ] Check doubles\n[ ] Output LOG (disabled)\n[x] Non stop (disabled)\n"))
      << shown(2);
  // A click on a disabled box changes nothing.
  EXPECT_EQ(shown(3), shown(2));
  EXPECT_TRUE(starts(shown(4), "[x] Check doubles\n[ ] Output LOG\n[x] Non stop\n")) << shown(4);
  // The mark of a disabled box is stored.
  ui_.forget();
  // The stored flag opens the dialog with Check doubles on, so a single click turns it off and
  // showing 1 is the disabled state.
  for (const char* a : {"Check doubles", "OK"}) ui_.answer(a);
  ASSERT_TRUE(import::dlg_settimp_Create());
  EXPECT_TRUE(starts(shown(1), "[ ] Check doubles\n[ ] Output LOG (disabled)\n[x] Non stop (disabled)\n"));
  // The Check doubles flag that was stored before is removed, while Non stop keeps its line
  // although its box was disabled at OK.
  EXPECT_EQ(cfg(), "imp_nonstop_flag\r\nimp_fldnst_val(\"#\")\r\nimp_fldnstn_val(\"\")\r\n");
}

TEST_F(SettingsDialogTest, CancelOrClosingLeavesTableAndFileAndHelpDoesNothing) {
  settings("imp_vsl_flag\n");
  // The click on "Separate fields" changes only the open dialog; the table would get it at OK.
  for (const char* a : {"Separate fields", "Help", "Cancel"}) ui_.answer(a);
  EXPECT_FALSE(import::dlg_settimp_Create());
  EXPECT_EQ(cfg(), "(no file)");
  EXPECT_FALSE(db_settings().exists("imp_sepflds_flag"));
  // Closes the box without pressing a button, which counts as Cancel.
  ui_.answer("<cancel>");
  EXPECT_FALSE(import::dlg_settrep_Create());
  EXPECT_EQ(cfg(), "(no file)");
}

TEST_F(SettingsDialogTest, ReportOkOnAnEmptyTableStoresTheOfferedTexts) {
  ui_.answer("OK");
  ASSERT_TRUE(import::dlg_settrep_Create());
  EXPECT_EQ(ui_.events().at(0).title, "SettRep");
  EXPECT_EQ(shown(0),
            "Separator of field names: : \nRecord header: *** Record \nN  ***\nRecord separator: \n"
            "[ ] Show in editor");
  // The two header fields share one fact with two arguments, and the blanks at the edges of the
  // texts are kept.
  EXPECT_EQ(cfg(), "rep_fldnamsep_val(\": \")\r\nrep_rechead_val(\"*** Record \",\" ***\")\r\nrep_recsep_val(\"\")\r\n");
}

TEST_F(SettingsDialogTest, ReportFieldsAndShowInEditorRoundTripThroughTheCfgFile) {
  // Four pairs of label and text, then the check box and OK; the empty answers clear both parts of
  // the header.
  for (const char* a : {"Separator of field names:", " = ", "Record header:", "", "N", "", "Record separator:",
                        "---  ", "Show in editor", "OK"})
    ui_.answer(a);
  ASSERT_TRUE(import::dlg_settrep_Create());
  EXPECT_EQ(cfg(), "rep_fldnamsep_val(\" = \")\r\nrep_rechead_val(\"\",\"\")\r\nrep_recsep_val(\"---  \")\r\n"
                   "rep_showined_flag\r\n");
  ASSERT_FALSE(records::load_cfg());
  EXPECT_EQ(records::get_rep_fldnamsep_val(), " = ");
  EXPECT_EQ(records::get_rep_recsep_val(), "---  ");
  EXPECT_EQ(records::get_rep_showined_flag(), 1);
  ui_.forget();
  ui_.answer("Cancel");
  import::dlg_settrep_Create();
  // The two blanks before "=" are the one after the label and the one that belongs to the stored
  // text.
  EXPECT_EQ(shown(0), "Separator of field names:  = \nRecord header: \nN \nRecord separator: ---  \n[x] Show in editor");
}

TEST_F(SettingsDialogTest, ADesktopViewDrivesTheSameController) {
  // A view that sees the dialog's size, checks "separate files" and types
  // "!" into the "not:" field.
  class View final : public import::SettingsDialogView {
   public:
    // Returning true confirms the dialog as OK does, so no answers are queued in this test.
    bool show(import::SettingsDialog& d) override {
      EXPECT_EQ(d.width(), 243);
      EXPECT_EQ(d.height(), 153);
      d.click(import::ctl::kSeparateFiles);
      d.set_text(import::ctl::kFieldNot, "!");
      return true;
    }
  } view;
  import::set_settings_dialog_view(&view);
  // The view is a local object registered by its address. EXPECT, unlike ASSERT, goes on after a
  // failure, so the view is still unregistered before it goes out of scope.
  EXPECT_TRUE(import::dlg_settimp_Create());
  import::set_settings_dialog_view(nullptr);
  EXPECT_EQ(cfg(), "imp_sepfilrec_flag\r\nimp_fldnst_val(\"#\")\r\nimp_fldnstn_val(\"!\")\r\n");
}

TEST_F(SettingsDialogTest, AFileThatCannotBeWrittenIsARunErrorButTheValuesAreInForce) {
  // The settings file follows the database's path, so a missing directory makes the save fail.
  records::put_db_name(dir_ + "no/such/dir/books.dba");
  ui_.answer("Value on the same line");
  ui_.answer("OK");
  EXPECT_THROW(import::dlg_settimp_Create(), RunError);
  // The table is updated before the file is written, so the new flag stays in memory after the
  // throw.
  EXPECT_TRUE(db_settings().exists("imp_vsl_flag"));
}

}  // namespace
}  // namespace lumden::testing
