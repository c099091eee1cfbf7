// The common set-up of the shell tests: the scripted user interface, the
// fake desktop, empty shell tables and hooks, and a fresh temporary
// directory that is the current (program and work) directory, holding the
// shipped "sarvel.err" and an empty "sem.kbo".
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/output.h"
#include "runtime/paths.h"
#include "shell/command.h"
#include "shell/hooks.h"
#include "shell/menu.h"
#include "shell/startup.h"
#include "terms/shared_state.h"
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
    reset_all_state();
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
    reset_all_state();
    std::filesystem::current_path(dir_);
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
  std::string read(const std::string& name) {
    std::string bytes;
    if (!read_file((dir_ / name).string(), bytes)) return "<missing>";
    return bytes;
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  FakeDesktop& desk() { return *desk_; }

  ScriptedUi ui_;
  std::unique_ptr<FakeDesktop> desk_;
  std::filesystem::path dir_;
  std::filesystem::path old_dir_;
};

}  // namespace lumden::testing
