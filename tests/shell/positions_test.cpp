// The script positions, block flags and small helpers that scripts and
// reactions use while a text runs.
#include <string>
#include <vector>

#include "shell/positions.h"
#include "terms/shared_state.h"
#include "shell_fixture.h"

namespace lumden::testing {
namespace {

// The new counter is the front one plus one, kept as text, and the first is "1". Being pushed in
// front, the newest is what first() finds.
TEST_F(ShellTest, IfCountersArePushedOneHigherInFront) {
  EXPECT_EQ(make_if_flag(), "1");
  EXPECT_EQ(make_if_flag(), "2");
  EXPECT_EQ(dialogue_state().first(fact::if_flag)->arg(0).as_str(), "2");
}

TEST_F(ShellTest, BlockFlagsAreDeliveredInOrderThenTheEmptyKind) {
  auto kinds = [] {
    std::vector<std::string> got;
    // Returning kNext asks for every delivery. A step that stopped early would never see the empty
    // kind at the end.
    get_block_flags([&](const std::string& k) {
      got.push_back(k);
      return kNext;
    });
    return got;
  };
  EXPECT_EQ(kinds(), (std::vector<std::string>{""}));
  EXPECT_EQ(get_block_flag(), "");
  dialogue_state().add(fact::block_flag, {t::s("comp")});
  dialogue_state().add(fact::block_flag, {t::s("cycle")});
  EXPECT_EQ(kinds(), (std::vector<std::string>{"comp", "cycle", ""}));
  // Takes just the first delivery, so the empty kind shows up only when no flag is set.
  EXPECT_EQ(get_block_flag(), "comp");
}

TEST_F(ShellTest, CyclePositionsByName) {
  dialogue_state().add(fact::cycle_pos, {t::s("loop"), t::i(17)});
  dialogue_state().add(fact::end_cycle_pos, {t::s("loop"), t::i(40)});
  EXPECT_EQ(get_cycle_pos("loop"), 17);
  EXPECT_EQ(get_end_cycle_pos("loop"), 40);
  // A name without a fact gives no position.
  EXPECT_FALSE(get_cycle_pos("other"));
}

TEST_F(ShellTest, SmallHelpers) {
  EXPECT_TRUE(member(t::i(3), {t::i(1), t::i(3)}));
  EXPECT_FALSE(member(t::i(2), {t::i(1), t::i(3)}));
  EXPECT_EQ(min(2.5, 1.0), 1.0);
  EXPECT_EQ(max(2.5, 1.0), 2.5);
  // Without a work_dir fact there is no name to give. The directory below ends in a slash, and the
  // file name is simply appended.
  EXPECT_FALSE(make_wf_name("answer.txt"));
  app_state().add(fact::work_dir, {t::s("/home/u/work/")});
  EXPECT_EQ(make_wf_name("answer.txt"), "/home/u/work/answer.txt");
}

}  // namespace
}  // namespace lumden::testing
