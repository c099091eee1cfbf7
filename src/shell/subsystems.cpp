#include "shell/subsystems.h"

#include "analyser/tokens.h"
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

}  // namespace

void install_subsystems() {
  ShellHooks& h = shell_hooks();

  h.begin_dic = [] { begin_dic(); };
  h.end_dic = [] { end_dic(); };
  h.forget_readings = [] { forget_readings(); };
  h.tokl = [](int offset, const std::string& text) { return tokl(offset, text); };
  set_menu_handler(menu_id::kShowWordForms, [] { return dictionary_command(1); });
  set_menu_handler(menu_id::kShowDirectories, [] { return dictionary_command(2); });
  set_menu_handler(menu_id::kLoadDictionary, [] { return dictionary_command(4); });
  set_menu_handler(menu_id::kSaveDictionary, [] { return dictionary_command(5); });
  set_menu_handler(menu_id::kChangeWorkDir, [] { return dictionary_command(6); });
}

}  // namespace lumden
