/*
 * Runs small scripts through the subroutine handlers, both as notebook text and as chains of the
 * knowledge base, and compares the log of marks with the expected order. A call first searches
 * forward for its header in skip mode; the place found is remembered as a fact, and the end of the
 * subroutine goes back to the sentence after the call. Many tests also check that no return
 * position or block fact is left over once the run is done.
 */
#include "scripts/subroutines.h"

#include "script_fixture.h"
#include "terms/shared_state.h"

namespace lumden::scripts::testing {
namespace {

using Subroutines = ScriptTest;

std::vector<Term> greet_script() {
  // The mark "stop" keeps the run from walking into the subroutine below it. The name is spelt in
  // three ways to show that case does not matter.
  return {mark("start"), call("Greet"), mark("back"), call("greet"), mark("end"), mark("stop"),
          sub("GREET"), mark("hello"), end_sub("Greet")};
}

TEST_F(Subroutines, ASubroutineAfterItsCallRunsAndReturnsInTheText) {
  run_text(greet_script());
  EXPECT_EQ(log(), "start | hello | back | hello | end | stop");
  // The header is sentence 6, so it stands at 6 * 10 = 60. This fact stays after the run, while
  // the return facts below must be gone.
  EXPECT_EQ(facts(fact::sub_pos), "sub_pos(\"greet\",60)");
  EXPECT_EQ(facts(fact::ret_sub_pos), "");
  EXPECT_EQ(facts(fact::call_flag), "");
  EXPECT_EQ(facts(fact::block_flag), "");
}

TEST_F(Subroutines, ASubroutineAfterItsCallRunsAndReturnsInAChain) {
  store_chain("script", greet_script());
  run_chain("script");
  EXPECT_EQ(log(), "start | hello | back | hello | end | stop");
  EXPECT_EQ(facts(fact::ret_sub_cpos), "");
  EXPECT_EQ(facts(fact::block_flag), "");
}

TEST_F(Subroutines, ASecondCallJumpsStraightToTheHeader) {
  run_text(greet_script());
  log_.clear();
  // The text again: the header is known, so no sentence before it is read
  // again in skip mode.
  run_text({mark("start"), call("greet"), mark("end"), mark("stop"), mark("x"), mark("x"), sub("greet"),
            mark("hello"), end_sub("greet")});
  // The header must stand at offset 60 again, because the fact from the first run is used.
  EXPECT_EQ(log(), "start | hello | end | stop");
}

// @N goes 2, 1, 0: the outer call and two inner ones make three levels. Each prints "back" only
// after the deeper ones have returned, when the shared @N is already 0, hence three times 0.0.
std::vector<Term> countdown() {
  return {comm1("variables", {"real", "@N"}),
          assign("@N", t::f(alt::i, {t::i(2)})),
          call("down"),
          mark("done"),
          mark("stop"),
          sub("down"),
          if_block({formula(">", "@N", 0)}),
          assign("@N", plus("@N", -1)),
          call("down"),
          end_if(),
          mark("back", {"@N"}),
          end_sub("down")};
}

TEST_F(Subroutines, ARecursiveCallComesBackThroughEveryLevel) {
  run_text(countdown());
  EXPECT_EQ(log(), "back r(0.0) | back r(0.0) | back r(0.0) | done | stop");
  EXPECT_EQ(facts(fact::ret_sub_pos), "");
  store_chain("recursion", countdown());
  log_.clear();
  run_chain("recursion");
  EXPECT_EQ(log(), "back r(0.0) | back r(0.0) | back r(0.0) | done | stop");
  EXPECT_EQ(facts(fact::ret_sub_cpos), "");
}

TEST_F(Subroutines, AnEndlessRecursionIsRefused) {
  // One level takes at most two steps, the header and the call, so 3 * kMaxCallDepth leaves room
  // for the refusal to come before the step limit; halted shows that it did.
  run_text({call("loop"), sub("loop"), call("loop"), end_sub("loop")}, 3 * kMaxCallDepth);
  EXPECT_EQ(ui_.messages(), "\n Too many calls of subroutine loop wait for their return.");
  EXPECT_TRUE(run_.halted);
}

TEST_F(Subroutines, AnEndReachedWithoutACallHasNoReaction) {
  // The body is simply walked through, but its end finds no call to return to, and the run halts
  // before "after".
  run_text({sub("s"), mark("body"), end_sub("s"), mark("after")});
  EXPECT_EQ(log(), "body | no reaction");
}

TEST_F(Subroutines, AHeaderIsKeptForItsOwnChain) {
  store_chain("a", {call("greet"), mark("a back"), mark("stop"), sub("greet"), mark("a hello"), end_sub("greet")});
  store_chain("b", {call("greet"), mark("b back"), mark("stop"), sub("greet"), mark("b hello"), end_sub("greet")});
  run_chain("a");
  run_chain("b");
  // Running "a" again after "b" shows that the header found for "b" did not replace the one of
  // "a".
  run_chain("a");
  EXPECT_EQ(log(), "a hello | a back | stop | b hello | b back | stop | a hello | a back | stop");
}

TEST_F(Subroutines, AHeaderWhoseEntryIsGoneIsSearchedAgain) {
  store_chain("a", {call("greet"), mark("back"), mark("stop"), sub("greet"), mark("hello"), end_sub("greet")});
  run_chain("a");
  // Deleting the chain leaves the remembered header pointing at an entry that no longer exists.
  extdb::chain_delete(DbSelector::kb, "a");
  store_chain("a", {call("greet"), mark("back 2"), mark("stop"), sub("greet"), mark("hello 2"), end_sub("greet")});
  log_.clear();
  run_chain("a");
  EXPECT_EQ(log(), "hello 2 | back 2 | stop");
}

TEST_F(Subroutines, ACallAsTheChainsLastEntryEndsTheRunAtTheSubroutinesEnd) {
  // The first call finds the header; the last entry calls again and the
  // subroutine's end, having nothing after the call to go on with, ends
  // the run.
  store_chain("a", {call("s"), mark("back"), if_block({formula(">", "@Z", 0)}), sub("s"), mark("in s"), end_sub("s"),
                    end_if(), call("s")});
  run_chain("a");
  EXPECT_EQ(log(), "in s | back | in s");
  EXPECT_EQ(facts(fact::ret_sub_cpos), "");
  EXPECT_EQ(facts(fact::cpos), "");
}

TEST_F(Subroutines, TheSearchPassesOverEverythingButTheHeader) {
  // False means the header is found and the search ends; true means the sentence is passed over.
  EXPECT_FALSE(chk_sub("greet", sub("GrEeT")));
  EXPECT_TRUE(chk_sub("greet", sub("greeting")));
  EXPECT_TRUE(chk_sub("greet", end_sub("greet")));
  EXPECT_TRUE(chk_sub("greet", mark("x")));
}

}  // namespace
}  // namespace lumden::scripts::testing
