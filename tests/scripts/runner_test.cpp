// The chain runner: the stored sentences of a chain through the reaction
// dispatcher, nested runs, stops, breaks, errors and jumps.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "inference/builtin_calls.h"
#include "inference/live.h"
#include "kb/store.h"
#include "reactions/reaction_fixture.h"
#include "runtime/errors.h"
#include "scripts/blocks.h"
#include "scripts/runner.h"
#include "terms/shared_state.h"

namespace lumden::scripts {
namespace {

class Runner : public reactions::testing::ReactionTest {
 protected:
  void SetUp() override {
    ReactionTest::SetUp();
    // The error box's texts come from the message file of the current directory.
    std::ofstream(cwd() + "sarvel.err", std::ios::binary) << "#\n1002 the text of 1002\n#\n";
    // The built-in functions of these tests: what a stored function
    // sentence #name() does inside a run.
    builtins_.on_func = [this](const std::string& name,
                                               inference::Live) -> std::optional<inference::Live> {
      auto it = actions_.find(name);
      if (it == actions_.end()) return std::nullopt;
      it->second();
      return inference::live_int(1);
    };
  }
  // Stores typed sentences, and function sentences written "#name", as the
  // entries of a chain.
  void make_chain(const std::string& name, const std::vector<std::string>& sentences) {
    for (const std::string& s : sentences) {
      const Term sent = s[0] == '#' ? t::f(alt::fun, {t::s(s.substr(1)), t::l({})}) : read(s);
      kb::insert_kb(0, name, t::f(alt::s, {sent}));
    }
  }
  std::string run(const std::string& chain) {
    ui_.clear_messages();
    run_chain(run_, chain);
    return ui_.messages();
  }
  bool has(const FactKind& kind) { return dialogue_state().exists(kind); }
  void expect_no_run_left() {
    for (const FactKind& kind : {fact::cur_chain, fact::run_chain_flag, fact::cpos})
      EXPECT_FALSE(has(kind)) << kind.text();
    EXPECT_FALSE(run_.chain_begins);
    EXPECT_FALSE(run_.chain_jumped);
  }

  std::map<std::string, std::function<void()>> actions_;
};

TEST_F(Runner, SentencesInChainOrder) {
  make_chain("c1", {"pause.", "continue.", "pause."});
  // A stored statement is no sentence: it is passed over.
  kb::insert_kb(0, "c1", t::f(alt::c, {head_of("john is a teacher."), t::f(alt::a, {t::s("true")})}));
  make_chain("c1", {"turn on trace."});
  EXPECT_EQ(run("c1"), "\nPause.\nContinue.\nPause.\nOK.");
  expect_no_run_left();
  EXPECT_FALSE(run_.halted);
}

TEST_F(Runner, MissingOrEmptyChainRunsNothing) {
  EXPECT_EQ(run("nothing"), "");
  expect_no_run_left();
}

TEST_F(Runner, StopEndsTheRunAndTheNextRunStartsAfresh) {
  make_chain("c1", {"pause.", "stop.", "continue."});
  EXPECT_EQ(run("c1"), "\nPause.\nStop.");
  EXPECT_TRUE(run_.chains_stopped);
  EXPECT_FALSE(run_.halted);  // the dialogue goes on
  expect_no_run_left();
  make_chain("c2", {"continue."});
  EXPECT_EQ(run("c2"), "\nContinue.");
}

TEST_F(Runner, RunsNestAndTheOuterGoesOnWhereItWas) {
  make_chain("outer", {"pause.", "#inner", "continue."});
  make_chain("inner", {"turn on sound.", "turn off sound."});
  actions_["inner"] = [this] {
    EXPECT_EQ(dialogue_state().count(fact::run_chain_flag), 1u);
    run_chain(run_, "inner");
  };
  EXPECT_EQ(run("outer"), "\nPause.\nOK.\nOK.\nContinue.");
  expect_no_run_left();
}

TEST_F(Runner, AStopInAnInnerRunEndsEveryRun) {
  make_chain("outer", {"#inner", "pause."});
  make_chain("inner", {"stop.", "continue."});
  actions_["inner"] = [this] { run_chain(run_, "inner"); };
  EXPECT_EQ(run("outer"), "\nStop.");
  EXPECT_FALSE(run_.paused);
  expect_no_run_left();
}

TEST_F(Runner, AnErrorIsShownWithItsTextAndEndsTheRun) {
  make_chain("c1", {"pause.", "#fail", "continue."});
  actions_["fail"] = [] { throw RunError(1002); };
  EXPECT_EQ(run("c1"), "\nPause.");
  EXPECT_NE(ui_.transcript().find("the text of 1002"), std::string::npos) << ui_.transcript();
  EXPECT_TRUE(run_.chains_stopped);
  EXPECT_TRUE(run_.halted);
  expect_no_run_left();
}

TEST_F(Runner, ABreakLeavesTheRunAsErrorZero) {
  make_chain("c1", {"#break", "pause."});
  actions_["break"] = [] { dialogue_state().add(fact::break_flag); };
  try {
    run_chain(run_, "c1");
    ADD_FAILURE() << "no break";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), 0);
  }
  EXPECT_FALSE(run_.paused);
  expect_no_run_left();
}

TEST_F(Runner, ABreakInAnInnerRunIsReportedByTheOuterOnce) {
  make_chain("outer", {"#inner", "pause."});
  make_chain("inner", {"#break", "continue."});
  actions_["inner"] = [this] { run_chain(run_, "inner"); };
  actions_["break"] = [] { dialogue_state().add(fact::break_flag); };
  EXPECT_EQ(run("outer"), "");
  const std::string boxes = ui_.transcript();
  const auto first = boxes.find(" Break.");
  ASSERT_NE(first, std::string::npos) << boxes;
  EXPECT_EQ(boxes.find(" Break.", first + 1), std::string::npos) << boxes;
  EXPECT_EQ(get_errmsg_ch(0), " Break.");
  expect_no_run_left();
}

TEST_F(Runner, AJumpMovesOnlyTheInnermostRun) {
  // The inner chain jumps back to its first entry once, as a cycle does:
  // the innermost position is replaced and the next fetch takes it.
  make_chain("outer", {"pause.", "#inner", "continue."});
  make_chain("inner", {"turn on sound.", "#jump"});
  actions_["inner"] = [this] { run_chain(run_, "inner"); };
  int jumps = 0;
  actions_["jump"] = [&] {
    if (jumps++) return;
    auto first = extdb::chain_first(DbSelector::kb, "inner");
    dialogue_state().retract(t::f(fact::cpos, {Term::any()}));
    dialogue_state().asserta(t::f(fact::cpos, {Term::ref(*first)}));
    run_.chain_jumped = true;
  };
  EXPECT_EQ(run("outer"), "\nPause.\nOK.\nOK.\nContinue.");
  EXPECT_EQ(jumps, 2);
  expect_no_run_left();
}

TEST_F(Runner, EventsBeforeEachSentenceOnlyWithInterruptsOn) {
  make_chain("c1", {"pause.", "continue.", "pause."});
  const int before = ui_.process_events_calls();
  run("c1");
  EXPECT_EQ(ui_.process_events_calls(), before);
  screen_cfg().add(fact::interr_flag);
  run("c1");
  EXPECT_EQ(ui_.process_events_calls(), before + 3);
}

TEST_F(Runner, SoundAndObjectSwitchesShowEachSentence) {
  make_chain("c1", {"pause."});
  dialogue_state().add(fact::beep_flag);
  dialogue_state().add(fact::object_flag);
  run("c1");
  const std::string shown = ui_.transcript();
  EXPECT_NE(shown.find("beep"), std::string::npos) << shown;
  EXPECT_NE(shown.find("SARVEL OBJECT"), std::string::npos) << shown;
}

using StopRequests = reactions::testing::ReactionTest;

TEST_F(StopRequests, AStopEndsTheRunningChainOrElseTheDialoguePass) {
  struct Case {
    const char* running;  // the chain run or telling in progress, "" for none
    bool chains_stopped;  // what the stop asks for: the chains to stop,
    bool halted;          // or the dialogue pass to end
  } cases[] = {{"run_chain_flag", true, false}, {"tell_flag", true, false}, {"", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.running);
    dialogue_state().clear_all();
    if (*c.running) dialogue_state().add(c.running);
    DialogueRun run;
    put_stop(run);
    EXPECT_EQ(run.chains_stopped, c.chains_stopped);
    EXPECT_EQ(run.halted, c.halted);
  }
  EXPECT_EQ(ui_.messages(), "");
}

}  // namespace
}  // namespace lumden::scripts
