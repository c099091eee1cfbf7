// The common set-up of the shell tests: a fresh program (support/fresh_shell.h)
// with the scripted user interface and the fake desktop, whose empty
// temporary current directory is the program and work directory and holds
// the shipped "sarvel.err" and dictionary and an empty "sem.kbo", and the
// dialogue's steps, which are the program's until a test replaces one.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "runtime/output.h"
#include "runtime/paths.h"
#include "shell/command.h"
#include "shell/dialogue.h"
#include "shell/menu.h"
#include "shell/startup.h"
#include "shell/subsystems.h"
#include "shell/windows.h"
#include "support/dialogue_steps.h"
#include "support/fake_desktop.h"
#include "support/fresh_shell.h"
#include "support/scripted_ui.h"
#include "terms/shared_state.h"

namespace lumden::testing {

class ShellTest : public FreshShell {
 protected:
  void SetUp() override {
    FreshShell::SetUp();
    steps_ = TestSteps{};
    set_dialogue_steps(&steps_);
    dir_ = cwd();
    copy_program_files(cwd(), {"sarvel.err", "fdic.prt", "fdic.dic", "alphab.dic"});
    write("sem.kbo", "");
    fresh_program();
  }

  // A new run of the program in the same directory: new desktop, empty tables.
  void fresh_program() {
    reset_program();
    desk_ = std::make_unique<FakeDesktop>();
    set_desktop(desk_.get());
    std::filesystem::current_path(dir_);  // dir_ as the file system names it
  }

  // Starts the whole program (again) in the same directory, with every
  // subsystem installed, and forgets what the user was shown so far.
  void restart(ScriptedUi& user, bool stop_first = true) {
    ASSERT_TRUE(restart_program(stop_first));
    user.forget();
    user.clear_messages();
  }

  // A new run with every subsystem installed, after the stop of the present
  // one when `stop_first`; gives what the start-up gave.
  bool restart_program(bool stop_first) {
    if (stop_first) {
      EXPECT_TRUE(shut_down());
    }
    fresh_program();
    install_subsystems();
    set_dialogue_steps(&steps_);  // in the place of the program's
    return start_up();
  }

  // Start-up and the Command dialog, ready for GO.
  void start_dialogue() {
    ASSERT_TRUE(start_up());
    run_notebook();
    ASSERT_NE(command_window(), 0);
  }

  // Types the text into the command window, puts the caret there and presses GO.
  void go(const std::string& text, int caret = 1) {
    WinHandle cw = command_window();
    desk().set_editor_text(cw, text);
    desk().set_caret(cw, caret);
    command_go();
  }
  int caret() { return desk().caret(command_window()); }

  // An analyser that takes every sentence, with no tokens, as the given sentence term.
  void analyse_every_sentence_as(const Term& sent) {
    steps_.tokl = [](int, const std::string&) -> std::optional<Term> { return t::l({}); };
    steps_.parse_as = [sent](const Term&) -> std::optional<Term> { return sent; };
  }

  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  // `name` as the file system spells it (UTF-8), not as the program does.
  std::string read(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  FakeDesktop& desk() { return *desk_; }

  ScriptedUi ui_;
  TestSteps steps_;
  std::unique_ptr<FakeDesktop> desk_;
  std::filesystem::path dir_;  // the current directory
};

// The whole program started in the fixture's directory, with every
// subsystem installed; stopped again at the end.
class StartedProgram : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    install_subsystems();
    set_dialogue_steps(&steps_);  // in the place of the program's
    ASSERT_TRUE(start_up());
    ui_.forget();
  }
  void TearDown() override {
    shut_down();
    ShellTest::TearDown();
  }
};

}  // namespace lumden::testing
