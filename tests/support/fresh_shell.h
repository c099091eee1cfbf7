// The base fixture of the tests that drive the shell: a fresh program
// (support/fresh_state.h) and, besides, no desktop installed, no hook, peer
// link or menu handler filled, before and after every test.
//
// Header only: it names shell functions, and only test programs that link
// the shell include it.
#pragma once

#include "inference/answer_output.h"
#include "runtime/desktop.h"
#include "runtime/output.h"
#include "shell/hooks.h"
#include "shell/menu.h"
#include "support/fresh_state.h"

namespace lumden::testing {

class FreshShell : public FreshState {
 protected:
  void SetUp() override {
    FreshState::SetUp();
    unplug();
  }
  void TearDown() override {
    io().close_all();  // a stream may still write to a window of the desktop
    unplug();
    FreshState::TearDown();
  }

 private:
  static void unplug() {
    set_desktop(nullptr);
    inference::set_peer_write(nullptr);
    reset_shell_hooks();
    reset_menu_handlers();
  }
};

}  // namespace lumden::testing
