/*
 * A problem is followed here from its opening to its end. exe_solve opens it under a quoted name
 * and a number, its goal is stored in the chain "pr_sp_" plus the name, and exe_end_probl then
 * proves the goal, collects the actions met on the way in a chain of the problem's own name, runs
 * that chain and deletes both. The open problem, its number and the collecting mode are facts in
 * the shared dialogue state, so the tests count them afterwards to show that success, failure and
 * a break all clean up. The order matters: a problem must be opened before it can be ended.
 */
#include <gtest/gtest.h>

#include "scripts/problems.h"
#include "scripts_fixture.h"
#include "terms/shared_state.h"

namespace lumden::scripts::testing {
namespace {

// The solution runs: what the solution chain hands to the reactions.
class Problems : public ScriptsTest {
 protected:
  // The number is taken at the moment of the call, so each problem opened this way gets the next
  // one.
  bool solve(const std::string& name) { return exe_solve(quoted(name), get_bkgr_id()); }
  // The problem's goal, as the statement acceptance stores the first sentence.
  void state_goal(const std::string& name, const Term& goal) { store("pr_sp_" + name, statement(goal)); }
  // A rule whose one condition is "you do it": an action.
  void action(const Term& act) { store("general", rule(act, doit_)); }

  const Term doit_ = sentence("you", "do", "do", "it");
  const Term goal_ = sentence("John", "wins", "win");
  const Term buy_ = sentence("Mary", "buys", "buy", "bread");
  const Term cook_ = sentence("Mary", "cooks", "cook", "soup");
};

TEST_F(Problems, NumbersCountTheOpenProblems) {
  EXPECT_EQ(get_bkgr_id(), "1");
  EXPECT_TRUE(solve("A"));
  EXPECT_EQ(get_bkgr_id(), "2");
  EXPECT_TRUE(solve("B"));
  EXPECT_EQ(dialogue_state().first(fact::probl_id0), t::f(fact::probl_id0, {t::s("B"), t::s("2")}));
  EXPECT_EQ(dialogue_state().all(fact::pr_sp),
            (std::vector<Term>{t::f(fact::pr_sp, {t::s("pr_sp_B")}), t::f(fact::pr_sp, {t::s("pr_sp_A")})}));
  // Two problems are open, yet they share a single flag.
  EXPECT_EQ(count("probl_flag"), 1);
  EXPECT_TRUE(exe_end_probl(run_, quoted("B")));  // empty: not solved, but closed
  // One problem is left open, so the next number is 2 again, and A is back in front as the current
  // problem.
  EXPECT_EQ(get_bkgr_id(), "2");
  EXPECT_EQ(dialogue_state().first(fact::probl_id0), t::f(fact::probl_id0, {t::s("A"), t::s("1")}));
}

TEST_F(Problems, SolveRefusesAnUnnamedProblemAndANumberBeingSolved) {
  // A plain sentence has no quoted text as its subject, so there is no name to open or close a
  // problem under.
  EXPECT_FALSE(exe_solve(sentence("John", "is", "be", "teacher"), "1"));
  // Number 1 now belongs to a problem being solved, so opening another under it must fail and
  // leave no probl_id0 fact.
  dialogue_state().add(fact::probl_id, {t::s("other"), t::s("1")});
  EXPECT_FALSE(exe_solve(quoted("P"), "1"));
  EXPECT_FALSE(dialogue_state().exists(fact::probl_id0));
  EXPECT_FALSE(exe_end_probl(run_, sentence("John", "is", "be", "teacher")));
}

TEST_F(Problems, AnEmptyProblemGivesItsThreeTextsAndStopsTheDialogue) {
  ASSERT_TRUE(solve("P"));
  EXPECT_TRUE(exe_end_probl(run_, quoted("P")));
  EXPECT_EQ(ui_.messages(), "\nI don't see a problem in P.\n Can't find solution: P.\n Can't solve problem: P.");
  EXPECT_TRUE(run_.halted);
  EXPECT_TRUE(runs_.empty());
  // A sum of zero means that each kind of fact is gone, since no count can be negative.
  EXPECT_EQ(count("probl_id0") + count("probl_id") + count("bkgr_flag") + count("pr_sp") + count("probl_flag") +
                count("find_solu_flag"),
            0);
}

TEST_F(Problems, AProblemThatIsNotOpenDeletesNothing) {
  // Both chains exist before the call although no problem of that name was opened. Ending it must
  // not take them for its own and delete them.
  store("general", statement(goal_));
  store("pr_sp_general", statement(goal_));
  EXPECT_TRUE(exe_end_probl(run_, quoted("general")));
  EXPECT_EQ(ui_.messages(), "\n Can't solve problem: general.");
  EXPECT_TRUE(run_.halted);
  EXPECT_EQ(entries("general").size(), 1u);
  EXPECT_EQ(entries("pr_sp_general").size(), 1u);

  // With a stop pending nothing is written either.
  ui_.clear_messages();
  // The call still counts as handled, but the pending stop keeps the message back.
  run_.chains_stopped = true;
  EXPECT_TRUE(exe_end_probl(run_, quoted("general")));
  EXPECT_EQ(ui_.messages(), "");
  EXPECT_EQ(entries("general").size(), 1u);
}

TEST_F(Problems, TheActionsThatReachTheGoalAreRunInOrderAndBothChainsDeleted) {
  // John wins if Mary buys bread and Mary cooks soup; each of those is an action.
  store("general",
        t::f(alt::c,
             {generic(goal_),
              t::f(alt::c, {t::s(","),
                            t::l({generic(buy_), t::f(alt::c, {t::s(","), t::l({generic(cook_), sa("true")})})})})}));
  action(buy_);
  action(cook_);
  ASSERT_TRUE(solve("P"));
  state_goal("P", goal_);
  // It comes after the goal in the problem's chain. The goal is the first entry, so this one must
  // not be proved or run.
  store("pr_sp_P", statement(sentence("Mary", "has", "have", "money")));
  // This is called while the solution chain runs, the only time at which the state between the
  // proof and the cleanup can be seen.
  on_run = [] {
    // The solution runs as a problem being solved, no longer collecting.
    EXPECT_TRUE(dialogue_state().exists(t::f(fact::probl_id, {t::s("P"), t::s("1")})));
    EXPECT_FALSE(dialogue_state().exists(fact::find_solu_flag));
  };
  EXPECT_TRUE(exe_end_probl(run_, quoted("P")));
  EXPECT_EQ(ui_.messages(), "");
  EXPECT_EQ(runs_, std::vector<std::string>{"P"});
  // The actions follow the order of the rule's conditions: bread, then soup.
  EXPECT_EQ(run_entries_, (std::vector<Term>{stored(buy_), stored(cook_)}));
  EXPECT_FALSE(has_chain("P"));
  EXPECT_FALSE(has_chain("pr_sp_P"));
  EXPECT_EQ(count("probl_id") + count("find_solu_flag") + count("bcktrck_ch_ptr1") + count("bcktrck_ch_ptr") +
                count("cur_chain"),
            0);
  // A solved problem lets the dialogue go on, unlike the failures above, which halt it.
  EXPECT_FALSE(run_.halted);
}

TEST_F(Problems, AFailedBranchLeavesNoneOfItsActions) {
  // John wins if Mary buys bread and Ann is a nurse (never); else if Mary cooks soup.
  const Term never = sentence("Ann", "is", "be", "nurse");
  // This rule is tried first. Buying is collected before the nurse condition fails, so going back
  // to the second rule must take it out again.
  store("general",
        t::f(alt::c,
             {generic(goal_),
              t::f(alt::c, {t::s(","),
                            t::l({generic(buy_), t::f(alt::c, {t::s(","), t::l({generic(never), sa("true")})})})})}));
  store("general", t::f(alt::c, {generic(goal_), t::f(alt::c, {t::s(","), t::l({generic(cook_), sa("true")})})}));
  action(buy_);
  action(cook_);
  ASSERT_TRUE(solve("P"));
  state_goal("P", goal_);
  EXPECT_TRUE(exe_end_probl(run_, quoted("P")));
  // Had the failed branch kept its action, buying bread would stand before cooking.
  EXPECT_EQ(run_entries_, std::vector<Term>{stored(cook_)});
}

TEST_F(Problems, AGoalWithoutProofLeavesNoSolutionChain) {
  // There is just this one rule, and its second condition cannot be proved. The action collected
  // for the first must not be left behind as a half solution.
  store(
      "general",
      t::f(alt::c,
           {generic(goal_),
            t::f(alt::c, {t::s(","), t::l({generic(buy_),
                                           t::f(alt::c, {t::s(","), t::l({generic(sentence("Ann", "is", "be", "nurse")),
                                                                          sa("true")})})})})}));
  action(buy_);
  ASSERT_TRUE(solve("P"));
  state_goal("P", goal_);
  EXPECT_TRUE(exe_end_probl(run_, quoted("P")));
  // A goal was stated, so the text about not seeing a problem is missing here, unlike with the
  // empty problem.
  EXPECT_EQ(ui_.messages(), "\n Can't find solution: P.\n Can't solve problem: P.");
  EXPECT_TRUE(runs_.empty());
  EXPECT_FALSE(has_chain("P"));
  EXPECT_FALSE(has_chain("pr_sp_P"));
  EXPECT_EQ(count("find_solu_flag") + count("bcktrck_ch_ptr1"), 0);
}

TEST_F(Problems, AnExistingChainOfTheProblemsNameIsNeitherRunNorDeleted) {
  // The goal is a known fact here and no rule makes it an action. The chain "general" exists all
  // the same, so its mere existence must not be taken as proof that a solution was collected.
  store("general", statement(buy_));
  ASSERT_TRUE(solve("general"));
  state_goal("general", buy_);
  EXPECT_TRUE(exe_end_probl(run_, quoted("general")));
  EXPECT_EQ(ui_.messages(), "\n Can't find solution: general.\n Can't solve problem: general.");
  EXPECT_TRUE(runs_.empty());
  EXPECT_EQ(entries("general"), std::vector<Term>{statement(buy_)});
  EXPECT_FALSE(has_chain("pr_sp_general"));  // the problem's own chain goes
}

TEST_F(Problems, ABreakInTheProofClosesTheProblemAndTheCollectingMode) {
  action(buy_);
  ASSERT_TRUE(solve("P"));
  state_goal("P", buy_);
  dialogue_state().add(fact::break_flag);  // the next unification breaks
  // The exception is caught by hand because its code is checked too.
  try {
    exe_end_probl(run_, quoted("P"));
    ADD_FAILURE() << "no break";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), err::kBreak);
  }
  // The error passes through exe_end_probl, so the cleanup has to happen on that way out as well
  // as on the normal one.
  EXPECT_EQ(count("find_solu_flag") + count("probl_id") + count("probl_id0") + count("bcktrck_ch_ptr1") +
                count("cur_chain") + count("pr_sp"),
            0);
  EXPECT_FALSE(has_chain("P"));
  EXPECT_FALSE(has_chain("pr_sp_P"));
  // The number is free again.
  dialogue_state().clear(fact::break_flag);
  // With "P" still recorded under number 1, this call would be refused.
  EXPECT_TRUE(solve("Q"));
}

TEST_F(Problems, ABreakInTheSolutionRunClosesTheProblemToo) {
  action(buy_);
  ASSERT_TRUE(solve("P"));
  state_goal("P", buy_);
  on_run = [] { dialogue_state().add(fact::break_flag); };  // the run breaks off after its first entry
  EXPECT_THROW(exe_end_probl(run_, quoted("P")), RunError);
  // The break came during the run, not in the proof: the solution had been found and started.
  EXPECT_EQ(runs_, std::vector<std::string>{"P"});
  EXPECT_FALSE(has_chain("P"));
  EXPECT_FALSE(has_chain("pr_sp_P"));
  EXPECT_EQ(count("probl_id") + count("find_solu_flag"), 0);
}

}  // namespace
}  // namespace lumden::scripts::testing
