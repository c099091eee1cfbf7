// What the built-in functions need of the shell, which stands above them:
// the shell fills these slots when the program starts (shell/subsystems.cpp).
// An empty slot means the shell is not there; each slot says what happens.
#pragma once

#include <functional>
#include <string>

namespace lumden::functions {

struct FunctionServices {
  // replace_txt: the whole text of the answer window becomes the text;
  // false when no answer window is open. Empty: there is no answer window.
  std::function<bool(const std::string& text)> replace_txt;
  // A tick of a timer started by timer_on, handed to the Command dialog's
  // event handler, which answers it with the user's "ehandler" rule.
  // Empty: the tick proves ehandler("timer", id) itself.
  std::function<void(int timer_id)> timer_tick;
};

FunctionServices& function_services();

}  // namespace lumden::functions
