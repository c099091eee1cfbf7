// The record-database commands of the main menu, in the program as it
// starts: enabled, and what a cancelled or refused choice leaves behind.
#include <algorithm>

#include "shell/subsystems.h"
#include "shell_fixture.h"
#include "terms/shared_state.h"

namespace lumden::testing {
namespace {

class RecordMenu : public StartedProgram {
 protected:
  static std::string db_name() {
    auto f = app_state().first(fact::db_name);
    return f ? f->arg(0).as_str() : "<none>";
  }
};

TEST_F(RecordMenu, TheRecordDatabaseCommandsAreEnabled) {
  const std::vector<int> ids = available_menu_commands();
  for (int id : {menu_id::kNewDatabase, menu_id::kOpenDatabase, menu_id::kSaveDatabaseAs, menu_id::kMarkAll,
                 menu_id::kUnmarkAll, menu_id::kGenDictionaries})
    EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
}

TEST_F(RecordMenu, ACancelledChoiceChangesNothingButTheSavedTemplates) {
  const std::string title = desk().main_title();
  ui_.answer("<cancel>");
  EXPECT_FALSE(menu_command(menu_id::kNewDatabase));
  ui_.answer("<cancel>");
  EXPECT_FALSE(menu_command(menu_id::kOpenDatabase));
  EXPECT_EQ(db_name(), "<none>");
  EXPECT_EQ(desk().main_title(), title);
  // The templates of the default database were kept before each dialog.
  EXPECT_EQ(read("ovra.tml"), "template(tmpl(\"\",[[]]))\r\n");
}

TEST_F(RecordMenu, ARefusedFileLeavesTheDatabaseInUse) {
  ui_.answer(path("books.dba"));
  ASSERT_TRUE(menu_command(menu_id::kOpenDatabase));
  EXPECT_EQ(db_name(), path("books.dba"));
  write("notes.dba", "not a database");
  ui_.answer(path("notes.dba"));
  EXPECT_TRUE(menu_command(menu_id::kOpenDatabase));  // handled, with its message
  EXPECT_EQ(db_name(), path("books.dba"));
  EXPECT_EQ(desk().main_title(), "WinOvra " + path("books.dba"));
  EXPECT_EQ(read("notes.dba"), "not a database");
  EXPECT_EQ(ui_.events().back().kind, "error");
  // The work directory follows the chosen file.
  EXPECT_EQ(app_state().first(fact::work_dir)->arg(0).as_str(), cwd());
}

TEST_F(RecordMenu, SaveAsCopiesTheFileAndKeepsTheDatabaseInUse) {
  ui_.answer(path("books"));
  ASSERT_TRUE(menu_command(menu_id::kNewDatabase));
  ui_.answer(path("copy.dba"));
  ASSERT_TRUE(menu_command(menu_id::kSaveDatabaseAs));
  EXPECT_EQ(read("copy.dba"), read("books.dba"));
  EXPECT_EQ(db_name(), path("books.dba"));
  EXPECT_FALSE(std::filesystem::exists(path("copy.dba.part")));
  // Without a record file there is nothing to copy: a message, no file.
  app_state().replace_all(t::f(fact::db_name, {t::s(path("none.dba"))}));
  ui_.answer(path("copy2.dba"));
  EXPECT_TRUE(menu_command(menu_id::kSaveDatabaseAs));
  EXPECT_FALSE(std::filesystem::exists(path("copy2.dba")));
  EXPECT_EQ(ui_.events().back().kind, "error");
}

}  // namespace
}  // namespace lumden::testing
