// The imperative executor: each case with a typed sentence and its reply,
// the switches' facts, erasing the knowledge base and the user's actions.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "inference/builtin_calls.h"
#include "inference/live.h"
#include "kb/store.h"
#include "reaction_fixture.h"
#include "reactions/execute.h"
#include "runtime/extdb.h"
#include "runtime/paths.h"
#include "terms/shared_state.h"

namespace lumden::reactions::testing {
namespace {

class Execute : public ReactionTest {
 protected:
  std::string run(const std::string& text) { return execute(run_, read(text)); }
  // The machine's one goal turns it off again: it stops after its first pass.
  void turn_off_after_one_pass() { kb::insert_kb(0, "goals", t::f(alt::s, {read("turn off virtual machine.")})); }
  int count(const char* kind) { return static_cast<int>(dialogue_state().count(kind)); }
  bool has(const FactKind& kind) { return dialogue_state().exists(kind); }
};

// One sentence for each case, in the order of the cases, each with its
// reply; the rows run one after the other, so the switch rows see what the
// rows before them did.
TEST_F(Execute, EveryCaseGivesItsReply) {
  ui_.answer("Cancel");  // the erase question
  turn_off_after_one_pass();
  struct Row {
    const char* sentence;
    const char* reply;
  };
  const std::vector<Row> rows = {
      {"stop.", "Stop."},
      {"pause.", "Pause."},
      {"continue.", "Continue."},
      {"calculate #mean(@X); john has @X apples.", "OK."},
      {"turn on short answers.", "OK."},
      {"turn on short answers.", "I already turned on short answers."},
      {"turn on full answers.", "OK."},
      {"turn on full answers.", "I already turned on full answers."},
      {"turn on virtual machine.", "Virtual machine 1.0 is stopped."},
      {"turn off virtual machine.", "OK."},
      {"turn on conscience.", "OK."},
      {"turn off conscience.", "OK."},
      {"add answer.", "OK."},
      {"overwrite answer.", "OK."},
      {"remember the forecast.", "OK."},
      {"forget forecasts.", "OK."},
      {"turn on trace.", "OK."},
      {"turn off trace.", "OK."},
      {"turn on sound.", "OK."},
      {"turn off sound.", "OK."},
      {"turn on object.", "OK."},
      {"turn off object.", "OK."},
      {"erase knowledge.", "Knowledge base was not erased."},
      {"dance.", "Now I can't execute this action."},
  };
  for (const Row& row : rows) EXPECT_EQ(run(row.sentence), row.reply) << row.sentence;
  EXPECT_NE(ui_.messages().find("\nStarting virtual machine 1.0.\nOK."), std::string::npos) << ui_.messages();
}

TEST_F(Execute, CalculateFoldsTheNumbersOfEveryProof) {
  say("John has 3 apples.");
  say("John has 5 apples.");
  clear_answers();
  EXPECT_EQ(run("calculate #mean(@X); John has @X apples."), "OK.");
  EXPECT_EQ(answers(), " JOHN has 4 apples.\n");
}

TEST_F(Execute, SwitchesLeaveOneFactOrNone) {
  run("turn on trace.");
  run("turn on trace.");
  EXPECT_EQ(count("trace_flag"), 1);
  run("turn on conscience.");
  EXPECT_EQ(run("turn on conscience."), "OK.");
  EXPECT_EQ(count("conscience_flag"), 1);
  run("turn on sound.");
  run("turn on object.");
  run("remember the forecast.");
  EXPECT_TRUE(has(fact::beep_flag) && has(fact::object_flag) && has(fact::remem_forec_flag));
  for (const char* off : {"turn off trace.", "turn off conscience.", "turn off sound.", "turn off object.",
                          "forget the forecast."})
    EXPECT_EQ(run(off), "OK.") << off;
  for (const FactKind& kind :
       {fact::trace_flag, fact::conscience_flag, fact::beep_flag, fact::object_flag, fact::remem_forec_flag})
    EXPECT_FALSE(has(kind)) << kind.text();
  // Short answers: flag(1, 1) on and off; "off" has no form of its own.
  run("turn on short answers.");
  EXPECT_TRUE(dialogue_state().exists(t::f(fact::flag, {t::i(1), t::i(1)})));
  EXPECT_EQ(run("turn off short answers."), "Now I can't execute this action.");
  run("turn on full answers.");
  EXPECT_FALSE(dialogue_state().exists(t::f(fact::flag, {t::i(1), t::i(1)})));
}

TEST_F(Execute, RunControl) {
  run("pause.");
  run("pause.");
  EXPECT_TRUE(run_.paused);
  run("continue.");
  EXPECT_FALSE(run_.paused);
  // Stop outside a run ends the dialogue's pass; inside a run it ends the run.
  run("stop.");
  EXPECT_TRUE(run_.halted);
  EXPECT_FALSE(run_.chains_stopped);
  run_.halted = false;
  dialogue_state().add(fact::run_chain_flag);
  run("stop.");
  EXPECT_TRUE(run_.chains_stopped);
  EXPECT_FALSE(run_.halted);
  // The first case that any verb matches takes the sentence.
  run_.chains_stopped = false;
  EXPECT_EQ(run("stop and pause."), "Stop.");
  EXPECT_FALSE(run_.paused);
}

TEST_F(Execute, VirtualMachine) {
  turn_off_after_one_pass();
  // Already running: no second machine.
  vm_state().add(fact::vm_flag);
  EXPECT_EQ(run("turn on virtual machine."), "Virtual machine 1.0 is already running.");
  EXPECT_EQ(ui_.messages(), "");
  vm_state().clear(fact::vm_flag);
  // Stopped while not running: the flag waits for the next start, which runs.
  EXPECT_EQ(run("turn off virtual machine."), "OK.");
  EXPECT_TRUE(vm_state().exists(fact::stop_vm_flag));
  EXPECT_EQ(run("turn on virtual machine."), "Virtual machine 1.0 is stopped.");
  EXPECT_EQ(ui_.messages(), "\nStarting virtual machine 1.0.\nOK.");
  EXPECT_FALSE(vm_state().exists(fact::vm_flag));
}

TEST_F(Execute, AddAnswerShowsTheAnswerFileAndOverwriteEndsIt) {
  write_file(cwd() + "answer.txt", "an earlier answer\n");
  set_window("something else");
  EXPECT_EQ(run("add answers."), "OK.");
  EXPECT_EQ(window(), "an earlier answer\n");
  run("add answer.");
  EXPECT_EQ(count("add_flag"), 2);
  EXPECT_EQ(run("overwrite answer."), "OK.");
  EXPECT_FALSE(has(fact::add_flag));
  // A second object, or a subject, is not the exact form.
  EXPECT_EQ(run("add answer and question."), "Now I can't execute this action.");
  EXPECT_FALSE(has(fact::add_flag));
}

TEST_F(Execute, AddAnswerWithoutAnswerWindowTakesEffect) {
  close_window();
  EXPECT_EQ(run("add answer."), "OK.");
  EXPECT_TRUE(has(fact::add_flag));
}

TEST_F(Execute, CombineShowsItsAnswersInTheAnswerWindow) {
  set_window("an old answer");
  // Nothing is offered: no combination, the reply all the same.
  EXPECT_EQ(run("combine bread and milk for 10 dollars."), "OK.");
  EXPECT_EQ(window(), "");
  // Without an answer window the case fails and the sentence goes on.
  close_window();
  EXPECT_EQ(run("combine bread and milk for 10 dollars."), "Now I can't execute this action.");
}

class Erase : public Execute {
 protected:
  void store_statement(const std::string& text) {
    kb::insert_kb(1, "general", t::f(alt::c, {head_of(text), t::f(alt::a, {t::s("true")})}));
  }
  std::vector<std::string> tree_names() {
    std::vector<std::string> names;
    for (const Term& f : dialogue_state().all(fact::ind_name)) names.push_back(f.arg(1).as_str());
    return names;
  }
};

TEST_F(Erase, CancelKeepsEverything) {
  store_statement("john is a teacher.");
  ui_.answer("Cancel");
  EXPECT_EQ(run("erase knowledge."), "Knowledge base was not erased.");
  EXPECT_NE(ui_.transcript().find("Erase " + cwd() + "inf.kbo?"), std::string::npos) << ui_.transcript();
  EXPECT_EQ(chain("general").size(), 1u);
  EXPECT_TRUE(run_.halted);
}

TEST_F(Erase, OkMakesTheBaseAnewUnderItsName) {
  store_statement("john is a teacher.");
  ui_.answer("OK");
  EXPECT_EQ(run("erase knowledge."), "Knowledge base was erased.");
  EXPECT_TRUE(run_.halted);
  ASSERT_TRUE(extdb::is_open(DbSelector::kb));
  EXPECT_EQ(extdb::db_source(DbSelector::kb)->first, cwd() + "inf.kbo");
  EXPECT_TRUE(extdb::chain_names(DbSelector::kb).empty());
  const std::vector<std::string> trees = {"preds", "subjs", "objs", "refs", "chains", "chainn"};
  std::vector<std::string> all = trees;
  all.push_back("entries");  // the entries by their stored form, not recorded with the word index
  EXPECT_EQ(extdb::bt_names(DbSelector::kb), all);
  EXPECT_EQ(tree_names(), trees);
  const int keylens[] = {15, 15, 15, 25, 10, 30};
  for (int i = 0; i < 6; ++i) {
    auto bt = kb::ind_name(trees[i]);
    ASSERT_TRUE(bt);
    EXPECT_EQ(extdb::bt_keylen(DbSelector::kb, *bt), keylens[i]) << trees[i];
    EXPECT_EQ(extdb::bt_order(DbSelector::kb, *bt), 4) << trees[i];
    EXPECT_EQ(extdb::bt_key_count(DbSelector::kb, *bt), 0) << trees[i];
  }
  // The knowledge base in use is the new one: a statement goes into it.
  store_statement("john is a boy.");
  EXPECT_EQ(chain("general").size(), 1u);
  EXPECT_FALSE(extdb::is_open(DbSelector::tmp));
}

TEST_F(Erase, ABaseInMemoryStaysInMemory) {
  kb::close_kb();
  kb::load_kb(2, cwd() + "inf.kbo");
  store_statement("john is a teacher.");
  ui_.answer("OK");
  EXPECT_EQ(run("erase knowledge."), "Knowledge base was erased.");
  EXPECT_EQ(extdb::db_source(DbSelector::kb)->second, Place::in_memory);
  EXPECT_TRUE(extdb::chain_names(DbSelector::kb).empty());
}

TEST_F(Erase, AFailureLeavesTheOldBaseOpen) {
  store_statement("john is a teacher.");
  // The new base cannot be written beside the old one.
  std::filesystem::create_directory(cwd() + "inf.kbo.new");
  write_file(cwd() + "inf.kbo.new/in the way", "x");
  ui_.answer("OK");
  EXPECT_THROW(run("erase knowledge."), RunError);
  ASSERT_TRUE(extdb::is_open(DbSelector::kb));
  EXPECT_FALSE(extdb::is_open(DbSelector::tmp));
  EXPECT_EQ(chain("general").size(), 1u);
  EXPECT_TRUE(kb::ind_name("chainn"));
  store_statement("john is a boy.");
  EXPECT_EQ(chain("general").size(), 2u);
}

TEST_F(Erase, NotWhileAProofRunsOverTheBase) {
  // "erase knowledge." reached from inside a proof (a built-in function
  // that carries out a sentence) is refused without a question.
  store_statement("john is a teacher.");
  const Term erase = read("erase knowledge.");
  std::string reply;
  builtins_.on_func = [&](const std::string& name, inference::Live) -> std::optional<inference::Live> {
    if (name != "inside") return std::nullopt;
    reply = execute(run_, erase);
    return inference::live_int(1);
  };
  EXPECT_EQ(execute(run_, t::f(alt::fun, {t::s("inside"), t::l({})})), "");
  EXPECT_EQ(reply, "Knowledge base was not erased.");
  EXPECT_EQ(ui_.transcript().find("Warning"), std::string::npos) << ui_.transcript();
  EXPECT_EQ(chain("general").size(), 1u);
}

TEST_F(Erase, OnlyTheExactForm) {
  EXPECT_EQ(run("erase knowledge and rules."), "Now I can't execute this action.");
  EXPECT_EQ(ui_.transcript().find("Warning"), std::string::npos);
}

TEST_F(Execute, UserActionsAreProvedAsGoals) {
  EXPECT_EQ(say("dance if john is a teacher."), "\nRule accepted.");
  EXPECT_EQ(run("dance."), "Now I can't execute this action.");
  say("john is a teacher.");
  ui_.clear_messages();
  EXPECT_EQ(run("dance."), "");
  EXPECT_EQ(ui_.messages(), "");
}

}  // namespace
}  // namespace lumden::reactions::testing
