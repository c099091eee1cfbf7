// The knowledge-base commands in the program as it starts: the real
// start-up and stop, the menu dispatch and the scripted user interface.
#include <algorithm>
#include <string>
#include <vector>

#include "kb/kb_file.h"
#include "kb/store.h"
#include "runtime/extdb.h"
#include "shell/subsystems.h"
#include "shell_fixture.h"
#include "terms/shared_state.h"

namespace lumden::testing {
namespace {

// A stored statement needs no parser here: the entry is what the store keeps.
Term entry(const std::string& word) {
  return t::f(alt::c, {t::f(alt::c, {t::s("fact"), t::l({t::f(alt::s, {t::s(word)})})}), t::f(alt::a, {t::s("true")})});
}

class KbMenu : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    set_ui(&ui_);
    restart(false);
  }
  void TearDown() override {
    shut_down();
    set_ui(nullptr);
    ShellTest::TearDown();
  }
  void restart(bool stop_first = true) { ShellTest::restart(ui_, stop_first); }
  // The entries of the chain "general" of the open knowledge base.
  int entries() {
    int n = 0;
    extdb::chain_terms(DbSelector::kb, "general", kb::kbterm_type(), [&](const Term&, Ref) { return ++n, kNext; });
    return n;
  }
  void load(const std::string& file, const char* place) {
    ui_.answer(path(file));
    ui_.answer(place);
    ASSERT_TRUE(menu_command(menu_id::kLoadKb));
  }
};

TEST_F(KbMenu, StartUpCreatesTheKnowledgeBaseAndTheCommandsAreEnabled) {
  EXPECT_TRUE(std::filesystem::exists(dir_ / "inf.kbo"));
  const std::vector<int> ids = available_menu_commands();
  for (int id : {menu_id::kLoadKb, menu_id::kSaveKb, menu_id::kLoadSemantics, menu_id::kSaveSemantics, menu_id::kEraseKb})
    EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
}

TEST_F(KbMenu, AStatementInMemoryReachesTheFileAtExitNotAtASecondLoad) {
  load("k.kbo", "Memory");
  kb::insert_kb(1, "general", entry("one"));
  load("k.kbo", "Memory");  // the memory copy is made again from the file
  EXPECT_EQ(entries(), 0);
  kb::insert_kb(1, "general", entry("two"));
  restart();  // the exit writes it back
  load("k.kbo", "File");
  EXPECT_EQ(entries(), 1);
  EXPECT_EQ(app_state().first(fact::work_dir)->arg(0).as_str(), dir_of(path("k.kbo")));
}

TEST_F(KbMenu, AFileThatIsNoKnowledgeBaseLeavesTheOneInUse) {
  kb::insert_kb(1, "general", entry("kept"));
  write("bad.kbo", "this is no database");
  ui_.answer(path("bad.kbo"));
  ASSERT_TRUE(menu_command(menu_id::kLoadKb));
  EXPECT_EQ(ui_.transcript(), "[open] Source file name -> " + path("bad.kbo") + "\n[note]  |  Can't open the source file.\n");
  EXPECT_EQ(entries(), 1);
  EXPECT_EQ(dialogue_state().first(fact::kb_name)->arg(1).as_str(), path("inf.kbo"));
}

TEST_F(KbMenu, SaveWritesACopyAndTheOpenOneStaysInUse) {
  kb::insert_kb(1, "general", entry("one"));
  ui_.answer(path("copy.kbo"));
  ASSERT_TRUE(menu_command(menu_id::kSaveKb));
  kb::insert_kb(1, "general", entry("two"));
  EXPECT_EQ(entries(), 2);
  load("copy.kbo", "File");
  EXPECT_EQ(entries(), 1);
}

TEST_F(KbMenu, EraseLeavesAnEmptyKnowledgeBaseReadyForStatements) {
  screen_cfg().add(fact::indexing_flag);
  kb::insert_kb(1, "general", entry("one"));
  ui_.answer("&OK");
  ASSERT_TRUE(menu_command(menu_id::kEraseKb));
  EXPECT_EQ(entries(), 0);
  EXPECT_EQ(extdb::bt_names(DbSelector::kb).size(), 7u);  // the word index's six and "entries"
  kb::insert_kb(1, "general", entry("two"));
  EXPECT_EQ(entries(), 1);
  restart();
  EXPECT_EQ(entries(), 1);
}

TEST_F(KbMenu, SemanticsRoundTrip) {
  semantics().add(fact::means, {t::s("at"), t::s("place")});
  semantics().add(fact::is0, {t::s("dog"), t::s("animal")});
  ui_.answer(path("sem2.kbo"));
  ASSERT_TRUE(menu_command(menu_id::kSaveSemantics));
  semantics().clear_all();
  semantics().add(fact::eq0, {t::s("old"), t::s("fact")});  // replaced by the load
  ui_.answer(path("sem2.kbo"));
  ASSERT_TRUE(menu_command(menu_id::kLoadSemantics));
  EXPECT_EQ(semantics().count(fact::means), 1u);
  EXPECT_EQ(semantics().count(fact::is0), 1u);
  EXPECT_EQ(semantics().count(fact::eq0), 0u);
}

}  // namespace
}  // namespace lumden::testing
