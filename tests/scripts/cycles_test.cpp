/*
 * Cycle commands are run here both from text and from a stored chain, and the log of the marks
 * shows which entries were reached and with what counter values. A cycle keeps its counter, its
 * step and its open block as facts in the dialogue state, so most tests also check that these are
 * gone once it has ended. The last test calls the skip check and the step's naming directly.
 */
#include "scripts/cycles.h"

#include "script_fixture.h"
#include "terms/shared_state.h"

namespace lumden::scripts::testing {
namespace {

using Cycles = ScriptTest;

// Counts from 1 in steps of 1 while the counter is below the limit: 4 gives passes for 1, 2 and 3,
// while 0 gives none. The mark after the end shows whether the counter still has a value.
std::vector<Term> count_to(int limit) {
  return {cycle("@I", "1", "1", {formula("<", "@I", limit)}), mark("body", {"@I"}), end_cycle("@I"), mark("after", {"@I"})};
}

TEST_F(Cycles, TheBodyRunsWhileTheConditionHoldsInTheText) {
  run_text(count_to(4));
  // The last mark logs the bare name "@I", because the counter's fact is deleted when the cycle
  // ends.
  EXPECT_EQ(log(), "body r(1.0) | body r(2.0) | body r(3.0) | after @I");
  EXPECT_EQ(facts(fact::block_flag), "");
  EXPECT_EQ(facts(fact::end_cycle_flag), "");
  EXPECT_EQ(facts(fact::proc_var), "");
}

TEST_F(Cycles, TheBodyRunsWhileTheConditionHoldsInAChain) {
  store_chain("loop", count_to(4));
  run_chain("loop");
  EXPECT_EQ(log(), "body r(1.0) | body r(2.0) | body r(3.0) | after @I");
  EXPECT_EQ(facts(fact::proc_var), "");
}

TEST_F(Cycles, AFalseFirstTestSkipsTheBody) {
  run_text(count_to(0));
  store_chain("loop", count_to(0));
  run_chain("loop");
  EXPECT_EQ(log(), "after @I | after @I");
  EXPECT_EQ(facts(fact::end_cycle_flag), "");
}

TEST_F(Cycles, ThePassesKeepOneStepAndOneCounter) {
  // Four passes: the counter at 3.0, and still one fact for it and one for the step.
  run_text({cycle("@I", "1", "0.5", {formula("<", "@I", 3)}), end_cycle("@I")}, 3 * 2 + 2);
  // Four steps of 0.5 from 1 give 3.0. The facts are still there because the run stops before the
  // test that would end the cycle.
  EXPECT_EQ(facts(fact::proc_var), "proc_var(\"cyc @I\",\"@I\",r(3.0)) proc_var(\"cyc @I\",\"@DI\",r(0.5))");
}

TEST_F(Cycles, TheSameTextRunTwiceGivesTheSameResult) {
  run_text(count_to(3));
  run_text(count_to(3));
  EXPECT_EQ(log(), "body r(1.0) | body r(2.0) | after @I | body r(1.0) | body r(2.0) | after @I");
}

TEST_F(Cycles, AnOldEndPositionIsNotTakenByANewCycle) {
  // The first cycle records its end at offset 20; the second cycle over the
  // same counter starts later, with a false test: it passes over its own
  // body instead of jumping back to the first cycle's end.
  std::vector<Term> script = count_to(2);
  script.push_back(cycle("@I", "1", "1", {formula("<", "@I", 0)}));
  script.push_back(mark("second body"));
  script.push_back(end_cycle("@I"));
  script.push_back(mark("end"));
  run_text(script, 100);
  EXPECT_EQ(log(), "body r(1.0) | after @I | end");
  store_chain("loop", script);
  log_.clear();
  run_chain("loop", 100);
  EXPECT_EQ(log(), "body r(1.0) | after @I | end");
}

TEST_F(Cycles, NestedCyclesAndTheSkipOfAnInnerEnd) {
  std::vector<Term> script{cycle("@I", "1", "1", {formula("<", "@I", 3)}), cycle("@J", "1", "1", {formula("<", "@J", 3)}),
                           mark("in", {"@I", "@J"}), end_cycle("@J"), end_cycle("@I"), mark("after")};
  run_text(script);
  // The inner counter starts again at 1 on each outer pass, which gives two times two marks.
  EXPECT_EQ(log(), "in r(1.0) r(1.0) | in r(1.0) r(2.0) | in r(2.0) r(1.0) | in r(2.0) r(2.0) | after");
  log_.clear();
  // The outer test is false, so the skip must pass the inner start and the end of "@J". It stops
  // at "@i", which counts as the end of "@I" although the case differs.
  std::vector<Term> skipped{cycle("@I", "1", "1", {formula("<", "@I", 0)}), cycle("@J", "1", "1", {}),
                            mark("in"), end_cycle("@J"), end_cycle("@i"), mark("after")};
  run_text(skipped);
  EXPECT_EQ(log(), "after");
}

TEST_F(Cycles, ACycleInAnInnerRunLeavesTheOuterRunsPosition) {
  store_chain("inner", count_to(3));
  store_chain("outer", {mark("first"), t::f(alt::fun, {t::s("run"), t::l({})}), mark("last")});
  // The stand-in dispatcher has no run command: the outer run is driven by
  // hand, the inner one nested at the outer's second entry.
  ds().asserta(t::f(fact::cur_chain, {t::s("outer")}));
  // Together with the chain's name and the position, this flag makes up the state of a run in
  // progress.
  ds().asserta(t::f(fact::run_chain_flag));
  ds().asserta(t::f(fact::cpos, {Term::ref(*extdb::chain_first(DbSelector::kb, "outer"))}));
  const Term outer = *ds().first(fact::cpos);
  run_chain("inner");
  EXPECT_EQ(log(), "body r(1.0) | body r(2.0) | after @I");
  // The inner cycle moves its own run's position as it jumps. Afterwards just the outer fact may
  // be left, unchanged.
  EXPECT_EQ(facts(fact::cpos), term_text(outer));
}

TEST_F(Cycles, AnEndWithoutARunningCycleClosesIt) {
  // Only the block flag is set, with no counter behind it. The end command still removes the flag
  // and the run goes on.
  open_block("cyc @K");
  run_text({end_cycle("@K"), mark("after")});
  EXPECT_EQ(log(), "after");
  EXPECT_EQ(facts(fact::block_flag), "");
}

TEST_F(Cycles, AStartThatIsNoNumberHasNoReaction) {
  // A start that cannot be carried out ends the run, so the mark behind it is not reached. The
  // second case fails on its empty counter name.
  run_text({cycle("@I", "one", "1", {}), mark("after")});
  run_text({cycle("", "1", "1", {}), mark("after")});
  EXPECT_EQ(log(), "no reaction | no reaction");
}

TEST_F(Cycles, TheSkipTest) {
  // False means that the skip ends here, true that it goes on. A new start of the same counter
  // does not end it.
  EXPECT_FALSE(chk_end_cycle("@I", end_cycle("@i")));
  EXPECT_TRUE(chk_end_cycle("@I", end_cycle("@J")));
  EXPECT_TRUE(chk_end_cycle("@I", cycle("@I", "1", "1", {})));
  EXPECT_TRUE(chk_end_cycle("@I", mark("x")));
  EXPECT_EQ(step_name("@I"), "@DI");
}

}  // namespace
}  // namespace lumden::scripts::testing
