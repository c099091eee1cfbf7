#include "shell/subsystems.h"

#include "dictionary/dic_commands.h"
#include "dictionary/store.h"
#include "runtime/errors.h"
#include "runtime/ui_port.h"
#include "shell/hooks.h"
#include "shell/menu.h"
#include "shell/runerr.h"
#include "terms/shared_state.h"

namespace lumden {

namespace {

// A dictionary command from the menu; a run error ends it with its message.
bool dictionary_command(int n) {
  try {
    return misc(n);
  } catch (const RunError& e) {
    ui().beep();
    ui().error("Error", error_text(e));
    return true;
  }
}

// The dictionary: its start and stop, and its menu commands.
void install_dictionary(DictionaryHooks& h) {
  h.begin_dic = [] { begin_dic(); };
  h.end_dic = [] { end_dic(); };
  set_menu_handler(menu_id::kShowWordForms, [] { return dictionary_command(1); });
  set_menu_handler(menu_id::kShowDirectories, [] { return dictionary_command(2); });
  set_menu_handler(menu_id::kLoadDictionary, [] { return dictionary_command(4); });
  set_menu_handler(menu_id::kSaveDictionary, [] { return dictionary_command(5); });
  set_menu_handler(menu_id::kChangeWorkDir, [] { return dictionary_command(6); });
}

}  // namespace

// One installer per subsystem, each filling its own group of hooks and its
// own menu commands.
void install_subsystems() {
  ShellHooks& h = shell_hooks();
  install_dictionary(h.dictionary);
}

}  // namespace lumden
