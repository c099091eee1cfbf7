// The run-state readers: stacks read from the front, the top level last.
#include <string>
#include <vector>

#include "reactions/run_state.h"
#include "support/fresh_state.h"
#include "terms/shared_state.h"

namespace lumden::reactions::testing {
namespace {

using RunState = lumden::testing::FreshState;

// Blocks form a stack: asserta puts a new one in front, so the cycle entered after the subroutine
// is read first.
TEST_F(RunState, BlocksAreReadInnermostFirstThenTheTopLevel) {
  EXPECT_EQ(get_block_flag(), "");
  dialogue_state().asserta(t::f(fact::block_flag, {t::s("sub s1")}));
  dialogue_state().asserta(t::f(fact::block_flag, {t::s("cyc @I")}));
  EXPECT_EQ(get_block_flag(), "cyc @I");
  std::vector<std::string> seen;
  // Returning kNext asks for the next block; as the callback never settles on one, the call ends
  // false.
  EXPECT_FALSE(get_block_flags([&](const std::string& b) {
    seen.push_back(b);
    return kNext;
  }));
  // The empty string stands for the top level and comes last, even with blocks open.
  EXPECT_EQ(seen, (std::vector<std::string>{"cyc @I", "sub s1", ""}));
}

// Numbers are strings, and the newest sits in front.
TEST_F(RunState, ConditionalBlockNumbersCountUpFromTheNewest) {
  EXPECT_EQ(make_if_flag(), "1");
  EXPECT_EQ(make_if_flag(), "2");
  EXPECT_EQ(dialogue_state().first(fact::if_flag)->arg(0).as_str(), "2");
  EXPECT_EQ(dialogue_state().count(fact::if_flag), 2u);
}

// Positions are looked up by label, so "@J" finds nothing while "@I" has one.
TEST_F(RunState, PositionsAreTheFirstFactsOrNothing) {
  EXPECT_FALSE(get_cycle_pos("@I"));
  dialogue_state().add(fact::cycle_pos, {t::s("@I"), t::i(4)});
  dialogue_state().add(fact::end_cycle_pos, {t::s("@I"), t::i(40)});
  EXPECT_EQ(get_cycle_pos("@I"), 4);
  EXPECT_EQ(get_end_cycle_pos("@I"), 40);
  EXPECT_FALSE(get_end_cycle_pos("@J"));
  EXPECT_FALSE(get_tell_flag());
  dialogue_state().add(fact::tell_flag);
  EXPECT_TRUE(get_tell_flag());
}

}  // namespace
}  // namespace lumden::reactions::testing
