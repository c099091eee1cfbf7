// The program started in a directory named in Cyrillic, with a script, a
// work directory and dictionary files named so: every file it reads or
// writes is found again, across a restart, and every name is shown as the
// user wrote it.
#include <string>
#include <vector>

#include "dictionary/lookup.h"
#include "inference/answer_output.h"
#include "runtime/errors.h"
#include "runtime/term_text.h"
#include "runtime/text.h"
#include "shell/settings.h"
#include "shell/subsystems.h"
#include "shell_fixture.h"
#include "support/strict_ui.h"
#include "terms/shared_state.h"

namespace lumden::testing {
namespace {

namespace fs = std::filesystem;

// In UTF-8, as the file system names them.
const std::string kProgramDir = "программа";
const std::string kScriptDir = "скрипт";
const std::string kWorkDir = "работа";
const std::string kDictionaryDir = "словарь";

// Names in this source are UTF-8, but the program holds its strings in cp1251, so names handed to
// it or compared with its output pass through here.
std::string cp1251(const std::string& utf8) { return text::utf8_to_cp1251(utf8); }

// Runs each test from a Cyrillic directory made inside the fixture's own, with the strict user
// answering.
class CyrillicProgram : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The program directory becomes a Cyrillic one below the fixture's.
    parent_ = dir_;
    // From here on dir_ means the Cyrillic directory, and parent_ keeps the original for TearDown.
    dir_ = parent_ / kProgramDir;
    fs::create_directory(dir_);
    // Moved and not copied, so the program cannot find these files in the directory above.
    for (const char* f : {"sarvel.err", "sem.kbo", "fdic.prt", "fdic.dic", "alphab.dic"})
      fs::rename(parent_ / f, dir_ / f);
    restart(false);
  }
  void TearDown() override {
    shut_down();
    // Given back only after the stop, so the base class cleans up the directory it made and not
    // just the one below it.
    dir_ = parent_;
    ShellTest::TearDown();
  }

  void restart(bool stop_first = true) {
    // Cleared first, so that messages() afterwards holds only what the stop and the new start have
    // shown.
    user_.clear_messages();
    started_ = restart_program(stop_first);
  }

  // The program's own (cp1251) name of a file in the program directory.
  std::string name(const std::string& rel) const { return cp1251((dir_ / rel).string()); }
  std::string on_disk(const std::string& rel) { return read(rel); }

  StrictUi user_;
  fs::path parent_;
  bool started_ = false;
};

TEST_F(CyrillicProgram, StartsThereAndShowsItsDirectoriesAsWritten) {
  ASSERT_TRUE(started_) << user_.transcript();
  // Joining an empty name adds the closing slash, the form in which the program keeps its
  // directories.
  const std::string dir = name("");
  EXPECT_EQ(app_state().first(fact::exe_dir)->arg(0).as_str(), dir);
  EXPECT_EQ(app_state().first(fact::work_dir)->arg(0).as_str(), dir);
  // The dictionary beside the program was found and opened.
  std::vector<std::string> went;
  ddic("went", [&](const Reading& r) {
    went.push_back(r.base);
    return kNext;
  });
  EXPECT_EQ(went, (std::vector<std::string>{"go"}));
  menu_command(menu_id::kShowDirectories);
  // Only the beginning is compared; the knowledge base line after it is left open.
  EXPECT_EQ(user_.messages().rfind("\n Work:           " + dir + "\n Dictionary:     " + dir, 0), 0u)
      << user_.messages();
  // The stop writes "screen.cfg" there.
  ASSERT_TRUE(shut_down());
  EXPECT_NE(on_disk("screen.cfg"), "<missing>");
  // Started again so that TearDown has a running program to stop.
  restart(false);
}

TEST_F(CyrillicProgram, ASimplifiedStartScriptInACyrillicDirectorySurvivesARestart) {
  fs::create_directory(dir_ / kScriptDir);
  // The script is written under its UTF-8 name, while the user's answer below gives the same file
  // in cp1251.
  write(kScriptDir + "/проба.scp", "John is a teacher.");
  const std::string script = name(kScriptDir + "/проба.scp");
  user_.answers({script.c_str()});
  ASSERT_TRUE(menu_command(menu_id::kSimplifiedStart));
  ASSERT_TRUE(desk().checked(menu_id::kSimplifiedStart));

  // The new start has to recover the script's path from what the last run stored; it then makes
  // the script's directory both the current and the work directory.
  restart();
  ASSERT_TRUE(started_) << user_.transcript();
  EXPECT_EQ(current_dir(), name(kScriptDir) + "/");
  EXPECT_EQ(app_state().first(fact::work_dir)->arg(0).as_str(), name(kScriptDir) + "/");
  EXPECT_EQ(user_.messages(), " Use File\\Dialogue to start.");
  // The start only points the user to this command, which brings the script into the command
  // window.
  ASSERT_TRUE(menu_command(menu_id::kDialogue));
  EXPECT_EQ(desk().editor_text(command_window()), "John is a teacher.");
}

TEST_F(CyrillicProgram, AnswersGoToAnswerTxtInACyrillicWorkDirectory) {
  fs::create_directory(dir_ / kWorkDir);
  // The file named here does not exist; only its directory is taken.
  user_.answers({name(kWorkDir + "/любой.txt").c_str()});
  ASSERT_TRUE(menu_command(menu_id::kChangeWorkDir));
  EXPECT_EQ(app_state().first(fact::work_dir)->arg(0).as_str(), name(kWorkDir) + "/");
  steps_.parse_as = [](const Term&) { return std::optional<Term>(t::f(alt::n)); };
  steps_.reaction = [](int, const std::string&, const Term&) {
    inference::open_ansstream();
    inference::write_stream(" \xC4\xE0.\n");  // " Да." in cp1251
    inference::close_ansstream();
    return true;
  };
  run_notebook();
  go("Is it there?");
  // The name on disk is UTF-8, but the contents stay in cp1251 as they were written.
  EXPECT_EQ(on_disk(kWorkDir + "/answer.txt"), " \xC4\xE0.\n");
}

TEST_F(CyrillicProgram, TheDictionaryIsSavedIntoACyrillicDirectoryAndLoadedBack) {
  fs::create_directory(dir_ / kDictionaryDir);
  const std::string words = name(kDictionaryDir + "/слова.dic");
  user_.answers({words.c_str()});
  EXPECT_TRUE(menu_command(menu_id::kSaveDictionary)) << user_.transcript();
  // One chosen name produces two files, the second with the ending changed to ".prt".
  EXPECT_TRUE(fs::is_regular_file(dir_ / kDictionaryDir / "слова.dic"));
  EXPECT_TRUE(fs::is_regular_file(dir_ / kDictionaryDir / "слова.prt"));

  // With "File" in place of "Memory" a third answer is needed, the name of the working file, which
  // the load then creates.
  user_.answers({words.c_str(), "File", name(kDictionaryDir + "/рабочий.dic").c_str()});
  EXPECT_TRUE(menu_command(menu_id::kLoadDictionary)) << user_.transcript();
  EXPECT_TRUE(fs::is_regular_file(dir_ / kDictionaryDir / "рабочий.dic"));
  user_.clear_messages();
  menu_command(menu_id::kShowDirectories);
  EXPECT_NE(user_.messages().find(" Dictionary:     " + name(kDictionaryDir) + "/"), std::string::npos)
      << user_.messages();
}

TEST_F(CyrillicProgram, StartedInADirectoryCp1251CannotNameTheStartUpSaysSo) {
  // cp1251 has no Chinese characters, so this path cannot be turned into a name the program can
  // hold.
  const fs::path odd = parent_ / "目录";
  fs::create_directory(odd);
  for (const char* f : {"sarvel.err", "sem.kbo"}) fs::copy_file(dir_ / f, odd / f);
  // The start-up takes its directory from the process, so the test moves there, and must move back
  // at the end because the setting outlives the test.
  fs::current_path(odd);
  desk_ = std::make_unique<FakeDesktop>();
  set_desktop(desk_.get());
  // The start is done by hand here, with a new desktop and cleared state, so that its failure can
  // be looked at directly.
  reset_all_state();
  EXPECT_FALSE(start_up());
  ASSERT_FALSE(user_.events().empty());
  EXPECT_EQ(user_.events().back().kind, "error");
  EXPECT_EQ(user_.events().back().text.rfind("1005 The file name has characters the program can not hold", 0), 0u)
      << user_.events().back().text;
  fs::current_path(dir_);
}

}  // namespace
}  // namespace lumden::testing
