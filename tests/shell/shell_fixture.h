// The common set-up of the shell tests: the scripted user interface, the
// fake desktop, empty shell tables and hooks, and a fresh temporary
// directory that is the current (program and work) directory, holding the
// shipped "sarvel.err" and an empty "sem.kbo".
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "runtime/output.h"
#include "runtime/paths.h"
#include "shell/command.h"
#include "shell/hooks.h"
#include "shell/menu.h"
#include "shell/startup.h"
#include "shell/state.h"
#include "shell/subsystems.h"
#include "shell/windows.h"
#include "support/fake_desktop.h"
#include "support/scripted_ui.h"

namespace lumden::testing {

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_dir_ = std::filesystem::current_path();
    std::string tmpl = (std::filesystem::temp_directory_path() / "lumden-shell-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    std::filesystem::copy_file(std::filesystem::path(LUMDEN_SOURCE_DIR) / "data" / "sarvel.err", dir_ / "sarvel.err");
    write("sem.kbo", "");
    std::filesystem::current_path(dir_);
    fresh_program();
  }

  void TearDown() override {
    io().close_all();
    set_desktop(nullptr);
    clear_shell_state();
    reset_shell_hooks();
    reset_menu_handlers();
    std::filesystem::current_path(old_dir_);
    std::filesystem::remove_all(dir_);
  }

  // A new run of the program in the same directory: new desktop, empty tables.
  void fresh_program() {
    io().close_all();
    desk_ = std::make_unique<FakeDesktop>();
    set_desktop(desk_.get());
    clear_shell_state();
    std::filesystem::current_path(dir_);
  }

  // A new run with every subsystem installed, after the stop of the present
  // one when `stop_first`; gives what the start-up gave.
  bool restart_program(bool stop_first) {
    if (stop_first) {
      EXPECT_TRUE(shut_down());
    }
    fresh_program();
    install_subsystems();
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
  std::unique_ptr<FakeDesktop> desk_;
  std::filesystem::path dir_;
  std::filesystem::path old_dir_;
};

}  // namespace lumden::testing
