// The base fixture of the tests that drive the shell: a fresh program
// (support/fresh_state.h) and, besides, no desktop, dialogue steps, peer
// link or menu handler of a test installed, before and after every test.
//
// Header only: it names shell functions, and only test programs that link
// the shell include it.
#pragma once

#include "inference/answer_output.h"
#include "runtime/desktop.h"
#include "runtime/output.h"
#include "shell/dialogue.h"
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
    set_dialogue_steps(nullptr);
    inference::set_peer_link(nullptr);
    reset_menu_handlers();
  }
};

}  // namespace lumden::testing
