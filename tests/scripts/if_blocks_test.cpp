/*
 * Conditional blocks are run from text and from a chain, and the log shows which bodies were
 * reached. A block whose condition holds takes a number, kept as an if_flag fact, while a false
 * one passes over entries up to an end.
 */
#include "scripts/if_blocks.h"

#include "script_fixture.h"

namespace lumden::scripts::testing {
namespace {

using IfBlocks = ScriptTest;

TEST_F(IfBlocks, TheBodyRunsOrIsPassedOver) {
  run_text({is_a("JOHN", "teacher"), if_block({is_a("JOHN", "teacher")}), mark("teacher"), end_if(),
            if_block({is_a("JOHN", "doctor")}), mark("doctor"), end_if(), mark("after")});
  EXPECT_EQ(log(), "accepted | teacher | after");
  EXPECT_EQ(facts(fact::end_if_flag), "");
  // The condition still holds here because the statement accepted in the text run above stays
  // known.
  store_chain("ifs", {if_block({is_a("JOHN", "teacher")}), mark("teacher"), end_if(),
                      if_block({is_a("JOHN", "doctor")}), mark("doctor"), end_if(), mark("after")});
  log_.clear();
  run_chain("ifs");
  EXPECT_EQ(log(), "teacher | after");
}

TEST_F(IfBlocks, ANestedBlockInAFalseOneEndsTheSkipAtItsEnd) {
  // The skip does not count nested starts, so the first end, the inner block's, finishes it.
  // "between" therefore runs, and the last end finds nothing to close.
  run_text({if_block({formula(">", "@X", 5)}), mark("outer"), if_block({formula("<", "@X", 5)}), mark("inner"),
            end_if(), mark("between"), end_if(), mark("after")});
  EXPECT_EQ(log(), "between | after");
  EXPECT_EQ(facts(fact::end_if_flag), "");
  EXPECT_EQ(facts(fact::if_flag), "");
}

TEST_F(IfBlocks, TheCounterSeesTheCycle) {
  // The condition is tested afresh on each pass: 1 and 2 fail, 3 and 4 hold.
  run_text({cycle("@I", "1", "1", {formula("<", "@I", 5)}), if_block({formula(">", "@I", 2)}), mark("big", {"@I"}),
            end_if(), end_cycle("@I")});
  EXPECT_EQ(log(), "big r(3.0) | big r(4.0)");
}

TEST_F(IfBlocks, NumbersGoOnAndAFailedBlockGivesItsNumberBack) {
  run_text({is_a("JOHN", "teacher")});
  for (int k = 0; k < 3; ++k) run_text({if_block({is_a("JOHN", "teacher")}), end_if()});
  EXPECT_EQ(facts(fact::if_flag), "if_flag(\"3\") if_flag(\"2\") if_flag(\"1\")");
  run_text({if_block({is_a("MARY", "pilot")}), end_if()});
  // The false block for MARY came after 1 to 3 were taken and left no number behind, so 4 is still
  // the next.
  EXPECT_EQ(make_if_flag(), "4");
}

TEST_F(IfBlocks, AnIfStartWithoutAConditionHasNoReaction) {
  run_text({comm("start block", str("if")), mark("after")});
  EXPECT_EQ(log(), "no reaction");
}

}  // namespace
}  // namespace lumden::scripts::testing
