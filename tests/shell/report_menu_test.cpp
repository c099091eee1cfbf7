// The report and settings commands of the main menu, in the program as it
// starts: enabled, and a finished report shown in an editor window that
// closes like every editor window.
#include <algorithm>
#include <filesystem>
#include <optional>

#include "records/record_file.h"
#include "runtime/output.h"
#include "records/storage.h"
#include "shell/editor_menu.h"
#include "shell/subsystems.h"
#include "shell_fixture.h"
#include "support/failing_disk.h"
#include "terms/shared_state.h"

namespace lumden::testing {
namespace {

class ReportMenu : public StartedProgram {};

TEST_F(ReportMenu, TheReportAndSettingsCommandsAreEnabled) {
  const std::vector<int> ids = available_menu_commands();
  for (int id : {menu_id::kReportExport, menu_id::kReportWithText, menu_id::kReportWithoutText, menu_id::kReportTable,
                 menu_id::kReportReferences, menu_id::kSettingsImport, menu_id::kSettingsReport,
                 menu_id::kListSeparator})
    EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
}

TEST_F(ReportMenu, WithShowInEditorTheReportOpensInAnEditorWindowThatCloses) {
  ui_.answer(path("books.dba"));
  ASSERT_TRUE(menu_command(menu_id::kOpenDatabase));
  db_settings().add(fact::repfield, {t::s("title")});
  db_settings().add(fact::rep_showined_flag);
  {
    records::OpenRecordFile f;
    rec_form().clear_all();
    rec_form().assertz(t::f(fact::type, {t::s("Book")}));
    rec_form().assertz(t::f(fact::value, {t::s("title"), t::s("Dune")}));
    ASSERT_TRUE(records::add_rec());
    f.close();
  }
  ASSERT_TRUE(menu_command(menu_id::kMarkAll));
  desk().forget_log();
  ui_.answer(path("refs.txt"));
  ASSERT_TRUE(menu_command(menu_id::kReportReferences));
  EXPECT_EQ(read("refs.txt"), "1. ");
  const auto& log = desk().log();
  auto opened = std::find_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("open_editor", 0) == 0; });
  ASSERT_NE(opened, log.end());
  EXPECT_NE(opened->find(" editor Editor"), std::string::npos) << *opened;
  std::vector<WinHandle> editors = desk().open_editors();
  ASSERT_FALSE(editors.empty());
  const WinHandle report = editors.back();
  EXPECT_EQ(desk().editor_text(report), "1. ");
  // Its menu's Exit closes it, as in the stand-alone editor.
  EXPECT_EQ(editor_command(report, editor_id::kExit), EditorAnswer::handled);
  std::vector<WinHandle> left = desk().open_editors();
  EXPECT_EQ(std::find(left.begin(), left.end(), report), left.end());
}

// On a full disk the report and the export say so, naming their file, and
// leave none behind: nothing half written stands as a finished report.
TEST_F(ReportMenu, OnAFullDiskAReportNamesItsFileAndLeavesNone) {
  ui_.answer(path("books.dba"));
  ASSERT_TRUE(menu_command(menu_id::kOpenDatabase));
  db_settings().add(fact::repfield, {t::s("title")});
  {
    records::OpenRecordFile f;
    for (int k = 0; k < 300; ++k) {  // more than the room and one buffer of the file's
      rec_form().clear_all();
      rec_form().assertz(t::f(fact::type, {t::s("Book")}));
      rec_form().assertz(t::f(fact::value, {t::s("title"), t::s("Dune, part " + std::to_string(k))}));
      ASSERT_TRUE(records::add_rec());
    }
    f.close();
  }
  ASSERT_TRUE(menu_command(menu_id::kMarkAll));
  struct Limit {
    Limit() { lumden::testing::limit_file_writes("full.txt", 1000); }
    ~Limit() { lumden::testing::limit_file_writes("", std::nullopt); }
  } limit;
  for (int id : {menu_id::kReportExport, menu_id::kReportWithText, menu_id::kReportTable, menu_id::kReportReferences}) {
    SCOPED_TRACE(id);
    ui_.forget();
    ui_.answer(path("full.txt"));
    ASSERT_TRUE(menu_command(id));
    const auto& events = ui_.events();
    auto box = std::find_if(events.begin(), events.end(), [](const UiEvent& e) { return e.kind == "error"; });
    ASSERT_NE(box, events.end()) << ui_.transcript();
    EXPECT_EQ(box->text, "1331 The disk is full: the statement or record was not stored (" + path("full.txt") + ")");
    EXPECT_FALSE(std::filesystem::exists(path("full.txt")));
  }
  // With room the same report is written whole.
  ui_.answer(path("room.txt"));
  ASSERT_TRUE(menu_command(menu_id::kReportExport));
  EXPECT_NE(read("room.txt").find("Dune, part 299"), std::string::npos);
}

}  // namespace
}  // namespace lumden::testing
