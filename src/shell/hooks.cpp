/*
 * Holds the single ShellHooks object, built on the first call; a reset assigns to it in place, so
 * references stay valid.
 */
#include "shell/hooks.h"

namespace lumden {

ShellHooks& shell_hooks() {
  static ShellHooks hooks;
  return hooks;
}

void reset_shell_hooks() { shell_hooks() = ShellHooks{}; }

}  // namespace lumden
