// The user file, the answer file and window, and the line writer's routing.
#include <fstream>
#include <iterator>
#include <memory>

#include "functions/output.h"
#include "inference/answer_output.h"
#include "functions_fixture.h"
#include "runtime/output.h"
#include "support/answer_window.h"
#include "support/routed_run.h"
#include "terms/shared_state.h"

namespace lumden::functions::testing {
namespace {

class Output : public FunctionsTest {
 protected:
  void TearDown() override {
    io().close_all();
    window_.reset();
    FunctionsTest::TearDown();
  }
  std::string file(const std::string& name) {
    std::ifstream in(cwd() + name, std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void file_io(bool on) {
    screen_cfg().clear(fact::srv1_flag);
    if (on) screen_cfg().add(fact::srv1_flag);
  }
  // The answer window of the test, opened empty; what it shows.
  void answer_window() { window_ = std::make_unique<lumden::testing::FakeAnswerWindow>(); }
  std::string window() { return window_->text(); }
  std::unique_ptr<lumden::testing::FakeAnswerWindow> window_;
};

TEST_F(Output, WithoutFileIoTheFileIsNotOpened) {
  file_io(false);
  EXPECT_EQ(call("open_file", {ss("log.txt")}), "fails");
  EXPECT_EQ(ui_.messages(), "\nFile Input/Output disabled. See menu Settings\\Enable file I/O.");
  EXPECT_EQ(file("log.txt"), "<missing>");
  EXPECT_EQ(error_of("write_file", {ss("x")}), err_code::kFileNotOpen);
}

TEST_F(Output, TheUserFileIsAppendedToInTheWorkDirectory) {
  { std::ofstream(cwd() + "log.txt") << "old;"; }
  file_io(true);
  EXPECT_EQ(call("open_file", {ss("log.txt")}), "s(\"\")");
  EXPECT_EQ(ui_.messages(), "\nOpen file " + cwd() + "log.txt");
  EXPECT_EQ(call("write_file", {ss("n = "), si(3), ss("; r = "), sr(2.5), sc("np", {ss("word")}), ss(".")}),
            "s(\"\")");
  EXPECT_EQ(file("log.txt"), "old;n = 3; r = 2.5.");
  // Opening it again before closing it is the run error 1101, after the line.
  ui_.clear_messages();
  EXPECT_EQ(error_of("open_file", {ss("other.txt")}), err_code::kFileOpenTwice);
  EXPECT_EQ(ui_.messages(), "\nOpen file " + cwd() + "other.txt");
  // Switching the setting off leaves an open file writable.
  file_io(false);
  EXPECT_EQ(call("write_file", {}), "s(\"\")");
  EXPECT_EQ(call("close_file", {si(1), ss("ignored")}), "s(\"\")");
  EXPECT_EQ(call("close_file", {}), "s(\"\")");
  EXPECT_EQ(error_of("write_file", {ss("x")}), err_code::kFileNotOpen);
  EXPECT_EQ(file("log.txt"), "old;n = 3; r = 2.5.");
}

TEST_F(Output, OnlyANameInsideTheWorkDirectoryIsOpened) {
  file_io(true);
  for (Terms args : std::vector<Terms>{{si(5)},
                                       {ss("a.txt"), ss("b.txt")},
                                       {},
                                       {ss("../up.txt")},
                                       {ss("sub/../../up.txt")},
                                       {ss("..\\up.txt")},
                                       {ss("/tmp/abs.txt")},
                                       {ss("\\abs.txt")},
                                       {ss("C:x.txt")},
                                       {ss("")}}) {
    ui_.clear_messages();
    EXPECT_EQ(call("open_file", args), "fails") << term_text(t::l(args));
    EXPECT_EQ(ui_.messages(), "\nCan't open file.");
  }
  EXPECT_FALSE(io().is_open(Stream::rwfil));
  EXPECT_EQ(error_of("open_file", {sv("Name")}), err::kFreeValue);
  // A name with dots in it is an ordinary name.
  EXPECT_EQ(call("open_file", {ss("..log.txt")}), "s(\"\")");
}

TEST_F(Output, WriteAnswerWritesTheAnswerFileAndShowsItInTheLocalDialogueOnly) {
  answer_window();
  EXPECT_EQ(call("write_answer", {ss("x")}), "fails");  // outside a run
  lumden::testing::RoutedRun local("ansfile");
  { std::ofstream(cwd() + "answer.txt") << "before"; }
  EXPECT_EQ(call("write_answer", {ss("sum: "), si(12)}), "s(\"\")");
  EXPECT_EQ(file("answer.txt"), "sum: 12");
  EXPECT_EQ(window(), "sum: 12");
  dialogue_state().add(fact::add_flag);
  EXPECT_EQ(call("write_answer", {ss(", more")}), "s(\"\")");
  EXPECT_EQ(window(), "sum: 12, more");
  EXPECT_FALSE(io().is_open(Stream::ansfil));
  // A run from the peer has no answer file.
  local.run().routing = "inet";
  EXPECT_EQ(call("write_answer", {ss("x")}), "fails");
  // Without an answer window the file is written and the function fails.
  local.run().routing = "ansfile";
  window_->close();
  EXPECT_EQ(call("write_answer", {ss("!")}), "fails");
  EXPECT_EQ(file("answer.txt"), "sum: 12, more!");
}

TEST_F(Output, CondWriteGoesToTheAnswerWindowOnlyWhenRoutedThereInALocalRun) {
  answer_window();
  lumden::testing::RoutedRun local("ansfile");
  inference::cond_write("one");
  EXPECT_EQ(ui_.messages(), "\none");
  EXPECT_EQ(call("write_to", {ss("answer")}), "s(\"\")");
  EXPECT_EQ(dialogue_state().count(fact::write_to), 1u);
  ui_.clear_messages();
  inference::cond_write("two");
  inference::cond_write("three");
  EXPECT_EQ(window(), "\nthree");  // each line replaces the last one
  EXPECT_EQ(ui_.messages(), "");
  dialogue_state().add(fact::add_flag);
  inference::cond_write("four");
  EXPECT_EQ(window(), "\nthree\nfour");
  // No answer window: the line stands in the file and in the message window.
  window_->close();
  inference::cond_write("five");
  EXPECT_EQ(file("answer.txt"), "\nthree\nfour\nfive");
  EXPECT_EQ(ui_.messages(), "\nfive");
  // Any other destination, or a run from the peer: the message window.
  answer_window();
  ui_.clear_messages();
  local.run().routing = "inet";
  inference::cond_write("six");
  EXPECT_EQ(call("write_to", {ss("screen")}), "s(\"\")");
  local.run().routing = "ansfile";
  inference::cond_write("seven");
  EXPECT_EQ(ui_.messages(), "\nsix\nseven");
  EXPECT_EQ(window(), "");
  EXPECT_EQ(call("write_to", {si(1)}), "fails");
  EXPECT_EQ(error_of("write_to", {sv("S")}), err::kFreeValue);
}

}  // namespace
}  // namespace lumden::functions::testing
