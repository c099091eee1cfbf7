// The command trace.
#include <string>
#include <vector>

#include "inference/trace_dialog.h"
#include "reaction_fixture.h"
#include "reactions/trace.h"
#include "terms/shared_state.h"

namespace lumden::reactions::testing {
namespace {

class CommandTrace : public ReactionTest {
 protected:
  void SetUp() override {
    ReactionTest::SetUp();
    // The user presses Continue in the Trace dialog as soon as a line waits.
    desk().when_idle = [] {
      EXPECT_TRUE(dialogue_state().exists(fact::wait_click_flag));
      inference::trace_continue();
    };
  }
};

TEST_F(CommandTrace, OffWritesAndOpensNothing) {
  EXPECT_EQ(trace_comm(read("John is a teacher.")), "");
  trace_comm1("Success: ", "x");
  EXPECT_EQ(ui_.messages(), "");
  EXPECT_FALSE(desk().trace_dialog_open());
}

TEST_F(CommandTrace, OnATryLineWaitsAndASuccessLineFollowsBothOnTheScreen) {
  dialogue_state().add(fact::trace_flag);
  // The answer file is the current output: the trace still goes to the screen.
  io().open(Stream::ansfil, cwd() + "answer.txt", OpenMode::write);
  io().set_write_device(Stream::ansfil);
  const std::string text = trace_comm(read("John is a teacher."));
  EXPECT_EQ(text, " JOHN is teacher.");
  trace_comm1("Success: ", text);
  EXPECT_EQ(io().write_device(), Stream::ansfil);
  io().set_write_device(Stream::screen);
  io().close(Stream::ansfil);
  EXPECT_EQ(ui_.messages(), "\nTry:  JOHN is teacher.\nSuccess:  JOHN is teacher.");
  EXPECT_TRUE(desk().trace_dialog_open());
  EXPECT_EQ(desk().waits(), 1);  // at the "Try: " line only
  EXPECT_FALSE(dialogue_state().exists(fact::wait_click_flag));
}

TEST_F(CommandTrace, ASentenceWithNoEnglishIsATraceErrorWithNoWait) {
  dialogue_state().add(fact::trace_flag);
  EXPECT_EQ(trace_comm(t::f(alt::n)), "");
  trace_comm1("Success: ", "");
  EXPECT_EQ(ui_.messages(), "\nTrace error.\nSuccess: ");
  EXPECT_TRUE(desk().trace_dialog_open());  // by the "Success: " line, which does not wait
  EXPECT_EQ(desk().waits(), 0);
}

}  // namespace
}  // namespace lumden::reactions::testing
