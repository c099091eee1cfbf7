#include "shell/subsystems.h"

#include "dictionary/dic_commands.h"
#include "dictionary/store.h"
#include "records/db_commands.h"
#include "records/db_files.h"
#include "runtime/errors.h"
#include "runtime/ui_port.h"
#include "shell/hooks.h"
#include "shell/menu.h"
#include "shell/desktop.h"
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

// A record-database command from the menu: a run error ends it with its
// message (the command has closed the record file on its way out).
bool record_command(const std::function<bool()>& command) {
  try {
    return command();
  } catch (const RunError& e) {
    ui().beep();
    ui().error("Error", error_text(e));
    return true;
  }
}

void show_problem(const RunError& e) { ui().error("Error", error_text(e)); }

bool choose_database(bool fresh) {
  auto name = records::choose_database(fresh, [](const RunError& e) { show_problem(e); });
  if (!name) return false;
  desktop().set_main_title("WinOvra " + *name);
  return true;
}

}  // namespace

void install_subsystems() {
  ShellHooks& h = shell_hooks();

  h.begin_dic = [] { begin_dic(); };
  h.end_dic = [] { end_dic(); };
  set_menu_handler(menu_id::kShowWordForms, [] { return dictionary_command(1); });
  set_menu_handler(menu_id::kShowDirectories, [] { return dictionary_command(2); });
  set_menu_handler(menu_id::kLoadDictionary, [] { return dictionary_command(4); });
  set_menu_handler(menu_id::kSaveDictionary, [] { return dictionary_command(5); });
  set_menu_handler(menu_id::kChangeWorkDir, [] { return dictionary_command(6); });

  h.remember_templates = [] { records::remember_templates(); };
  h.get_obj = []() -> std::string {
    auto f = rec_form().first("obj");
    return f ? f->arg(0).as_str() : std::string();
  };
  h.set_obj = [](const std::string& binary) {
    if (binary.empty())
      rec_form().clear("obj");
    else
      rec_form().replace_all(t::f("obj", {t::s(binary)}));
  };
  h.stored_listsep = []() -> std::optional<std::string> {
    if (auto f = db_settings().first("listsep")) return f->arg(0).as_str();
    return std::nullopt;
  };
  set_menu_handler(menu_id::kNewDatabase, [] { return record_command([] { return choose_database(true); }); });
  set_menu_handler(menu_id::kOpenDatabase, [] { return record_command([] { return choose_database(false); }); });
  set_menu_handler(menu_id::kSaveDatabaseAs, [] { return record_command(records::save_database_as); });
  set_menu_handler(menu_id::kMarkAll, [] {
    return record_command([] {
      records::mark_all_records();
      return true;
    });
  });
  set_menu_handler(menu_id::kUnmarkAll, [] {
    return record_command([] {
      records::unmark_all_records();
      return true;
    });
  });
  set_menu_handler(menu_id::kGenDictionaries, [] {
    return record_command([] {
      records::generate_dictionaries();
      return true;
    });
  });
}

}  // namespace lumden
