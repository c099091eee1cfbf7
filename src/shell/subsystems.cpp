#include "shell/subsystems.h"

#include "dictionary/store.h"
#include "shell/hooks.h"
#include "shell/state.h"

namespace lumden {

void install_subsystems() {
  ShellHooks& h = shell_hooks();

  // The dictionary keeps its settings facts in the shell's tables.
  use_dic_state_tables(&dialogue_state(), &app_state());
  h.begin_dic = [] { begin_dic(); };
  h.end_dic = [] { end_dic(); };
}

}  // namespace lumden
