#include <gtest/gtest.h>

#include <algorithm>

#include "scripts/vm.h"
#include "scripts_fixture.h"
#include "terms/shared_state.h"

namespace lumden::scripts::testing {
namespace {

class Machine : public ScriptsTest {
 protected:
  // The user's events: after `rounds` rounds of them the user turns the
  // machine off (as "Turn off virtual machine." typed meanwhile does).
  void stop_after(int rounds) {
    ui_.on_events = [this, rounds] {
      EXPECT_TRUE(vm_state().exists(fact::vm_flag));
      if (++rounds_ >= rounds) vm_state().add(fact::stop_vm_flag);
    };
  }
  // The replies written: each is a line of its own in the message window.
  int replies() {
    const std::string m = ui_.messages();
    return static_cast<int>(std::count(m.begin(), m.end(), '\n'));
  }
  // A rule goal: the action if the condition holds (more conditions may follow).
  Term goal_rule(const Term& action, std::vector<Term> conditions) {
    Terms clal;
    for (const Term& c : conditions) clal.push_back(c);
    return stored(t::f(alt::c, {action, t::l(std::move(clal))}));
  }

  int rounds_ = 0;
  const Term known_ = sentence("John", "is", "be", "teacher");
  const Term unknown_ = sentence("Ann", "is", "be", "nurse");
};

TEST_F(Machine, AnEmptyGoalChainStillHandlesEventsAndStops) {
  stop_after(3);
  run_vm(run_);
  EXPECT_EQ(rounds_, 3);  // one round per pass
  EXPECT_FALSE(vm_state().exists(fact::vm_flag));
  EXPECT_TRUE(vm_state().exists(fact::stop_vm_flag));  // stays until the next start
  EXPECT_EQ(ui_.messages(), "");
}

TEST_F(Machine, ABreakStopsAMachineWhoseGoalsNeverMeetIt) {
  ui_.on_events = [] { dialogue_state().add(fact::break_flag); };
  run_vm(run_);
  ASSERT_EQ(ui_.events().size(), 1u);
  EXPECT_EQ(ui_.events()[0].kind, "error");
  EXPECT_EQ(ui_.events()[0].text, " Break.");
  EXPECT_FALSE(vm_state().exists(fact::vm_flag));
  EXPECT_FALSE(run_.chains_stopped);  // the dialogue goes on
  EXPECT_FALSE(run_.halted);
}

TEST_F(Machine, ImperativesRunEachPassRuleGoalsWhenTheirFirstConditionHolds) {
  store("general", statement(known_));
  store("goals", stored(imperative("jump")));
  store("goals", goal_rule(imperative("sing"), {known_, unknown_}));  // only the first condition counts
  store("goals", goal_rule(imperative("dance"), {unknown_}));
  store("goals", stored(known_));                                     // a statement as a sentence: nothing
  store("goals", stored(t::f(alt::fun, {t::s("beep"), t::l({})})));   // a function sentence: nothing
  store("goals", statement(known_));                                  // a stored statement: passed over
  // Turned off during the second pass, which still runs to its end.
  ui_.on_events = [this] {
    if (replies() >= 3) vm_state().add(fact::stop_vm_flag);
  };
  run_vm(run_);
  EXPECT_EQ(replies(), 4);  // jump and sing, twice
}

TEST_F(Machine, AnErrorInAGoalIsReportedTheRestOfThePassRunsThenTheMachineStops) {
  store("general", statement(known_));
  store("goals", goal_rule(imperative("jump"), {known_}));
  store("goals", goal_rule(imperative("sing"), {known_}));
  store("goals", goal_rule(imperative("hop"), {known_}));
  // The user presses Break while the first goal's condition is proved: that
  // proof and those of the other two goals meet it, each is reported, and
  // the pass still ends before the machine stops.
  ui_.on_events = [] { dialogue_state().add(fact::break_flag); };
  run_vm(run_);
  std::vector<std::string> errors;
  for (const auto& e : ui_.events())
    if (e.kind == "error") errors.push_back(e.text);
  EXPECT_EQ(errors, (std::vector<std::string>{" Break.", " Break.", " Break."}));
  EXPECT_TRUE(vm_state().exists(fact::stop_vm_flag));
  EXPECT_FALSE(vm_state().exists(fact::vm_flag));
  EXPECT_FALSE(run_.chains_stopped);  // the dialogue goes on
}

TEST_F(Machine, AStopAskedBeforeTheMachineStartsHasNoEffect) {
  vm_state().add(fact::stop_vm_flag);
  stop_after(2);
  run_vm(run_);
  EXPECT_EQ(rounds_, 2);
}

}  // namespace
}  // namespace lumden::scripts::testing
