#include "shell/subsystems.h"

#include "dictionary/dic_commands.h"
#include "functions/install.h"
#include "functions/records_fn.h"
#include "import/import.h"
#include "import/report.h"
#include "import/settings_dialogs.h"
#include "inference/engine.h"
#include "kb/kb_commands.h"
#include "reactions/reaction.h"
#include "records/busy.h"
#include "records/db_commands.h"
#include "records/db_files.h"
#include "records/export.h"
#include "records/form.h"
#include "records/key_list.h"
#include "records/walk.h"
#include "runtime/desktop.h"
#include "runtime/error_messages.h"
#include "runtime/errors.h"
#include "runtime/ui_port.h"
#include "shell/answer.h"
#include "shell/command.h"
#include "shell/dialogue.h"
#include "shell/links.h"
#include "shell/menu.h"
#include "shell/record_dialogs.h"
#include "shell/settings.h"
#include "shell/talk.h"
#include "shell/viewer.h"
#include "shell/windows.h"
#include "terms/shared_state.h"

namespace lumden {

namespace {

// A command from the menu; a run error ends it with its message.
template <class Command>
bool menu_guarded(Command command) {
  try {
    return command();
  } catch (const RunError& e) {
    ui().beep();
    ui().error("Error", error_text(e));
    return true;
  }
}

void show_problem(const RunError& e) { ui().error("Error", error_text(e)); }

// New database or Open database, the chosen file's name in the main title.
bool choose_database(std::optional<std::string> (*command)(records::Report)) {
  auto name = command([](const RunError& e) { show_problem(e); });
  if (!name) return false;
  desktop().set_main_title("WinOvra " + *name);
  return true;
}

// The dictionary's menu commands.
void install_dictionary() {
  set_menu_handler(menu_id::kShowWordForms, [] { return menu_guarded([] { return misc(1); }); });
  set_menu_handler(menu_id::kShowDirectories, [] { return menu_guarded([] { return misc(2); }); });
  set_menu_handler(menu_id::kLoadDictionary, [] { return menu_guarded([] { return misc(4); }); });
  set_menu_handler(menu_id::kSaveDictionary, [] { return menu_guarded([] { return misc(5); }); });
  set_menu_handler(menu_id::kChangeWorkDir, [] { return menu_guarded([] { return misc(6); }); });
}

// A knowledge-base command of the menu, refused while a proof runs.
template <class Command>
bool kb_command(Command command) {
  return menu_guarded([&] { return !kb_in_use() && command(); });
}

// The knowledge base's menu commands.
void install_kb() {
  set_menu_handler(menu_id::kLoadKb, [] { return kb_command([] { return kb::process(3); }); });
  set_menu_handler(menu_id::kSaveKb, [] { return menu_guarded([] { return kb::process(4); }); });
  set_menu_handler(menu_id::kLoadSemantics, [] { return menu_guarded([] { return kb::process(6); }); });
  set_menu_handler(menu_id::kSaveSemantics, [] { return menu_guarded([] { return kb::process(7); }); });
  set_menu_handler(menu_id::kEraseKb, [] { return kb_command([] { return kb::erase_kb(); }); });
}

// Search, mark and export by example: each command sets its work mode and
// opens the Template dialog, whose OK runs the walk (records/walk.h); Add
// record opens the Add dialog (shell/record_dialogs.h).
void install_search_by_example() {
  install_record_dialogs();
  // One record session at a time: while a record dialog is open, the
  // commands that would start another only beep (and leave its work mode).
  set_menu_handler(menu_id::kAddRecord, [] {
    return menu_guarded([] {
      bool started = !any_record_dialog_open() && add_db();
      if (!started) ui().beep();
      return started;
    });
  });
  set_menu_handler(menu_id::kSearchRecord, [] {
    return menu_guarded([] {
      if (any_record_dialog_open()) {
        ui().beep();
        return false;
      }
      desktop().set_main_state(WinState::maximised);
      return records::start_by_example("search");
    });
  });
  // Mark and Export beep when the Template dialog cannot be opened.
  set_menu_handler(menu_id::kMarkSelected, [] {
    return menu_guarded([] {
      if (any_record_dialog_open()) {
        ui().beep();
        return false;
      }
      bool started = false;
      {
        records::WaitCursor wait;
        started = records::start_by_example("mark");
      }
      if (!started) ui().beep();
      return started;
    });
  });
  set_menu_handler(menu_id::kExport, [] {
    return menu_guarded([] {
      bool started = !any_record_dialog_open() && records::start_by_example("export");
      if (!started) ui().beep();
      return started;
    });
  });
}

// The record-file commands of the menu.
void install_records() {
  set_menu_handler(menu_id::kNewDatabase, [] { return menu_guarded([] { return choose_database(records::new_database); }); });
  set_menu_handler(menu_id::kOpenDatabase, [] { return menu_guarded([] { return choose_database(records::open_database); }); });
  set_menu_handler(menu_id::kSaveDatabaseAs, [] { return menu_guarded(records::save_database_as); });
  set_menu_handler(menu_id::kMarkAll, [] {
    return menu_guarded([] {
      records::mark_all_records();
      return true;
    });
  });
  set_menu_handler(menu_id::kUnmarkAll, [] {
    return menu_guarded([] {
      records::unmark_all_records();
      return true;
    });
  });
  set_menu_handler(menu_id::kGenDictionaries, [] {
    return menu_guarded([] {
      records::generate_dictionaries();
      return true;
    });
  });
  install_search_by_example();
}

class ShellReportWindows final : public import::ReportWindows {
 public:
  void show_text(const std::string& text) override { win_sepeditor_Create(text); }
};

// The reports of the marked records, shown in an editor window when the
// settings say so (one that closes like every editor window), and the
// settings dialogs of the database.
void install_reports() {
  static ShellReportWindows windows;
  import::set_report_windows(&windows);
  using import::ReportKind;
  const std::pair<int, ReportKind> kinds[] = {{menu_id::kReportExport, ReportKind::export_ascii},
                                              {menu_id::kReportWithText, ReportKind::with_text},
                                              {menu_id::kReportWithoutText, ReportKind::without_text},
                                              {menu_id::kReportTable, ReportKind::table},
                                              {menu_id::kReportReferences, ReportKind::references}};
  for (const auto& entry : kinds) {
    const ReportKind kind = entry.second;  // a lambda may not capture a structured binding (clang)
    set_menu_handler(entry.first, [kind] { return menu_guarded([kind] { return import::rep_gen(kind); }); });
  }
  set_menu_handler(menu_id::kSettingsImport, [] { return menu_guarded(import::dlg_settimp_Create); });
  set_menu_handler(menu_id::kSettingsReport, [] {
    return menu_guarded([] {
      import::dlg_settrep_Create();
      return true;
    });
  });
  set_menu_handler(menu_id::kListSeparator, [] { return menu_guarded(import::list_separator_command); });
}

// The Import and Choose thesaurus commands, and the reports.
void install_import() {
  set_menu_handler(menu_id::kImport, [] {
    return menu_guarded([] {
      import::import_command();
      return true;
    });
  });
  set_menu_handler(menu_id::kChooseThesaurus, [] {
    return menu_guarded([] {
      import::choose_thesaurus();
      return true;
    });
  });
  install_reports();
}

// The built-in functions: the table and the command goals of proofs, and
// the record functions' ways into the record windows.
class ShellRecordWindows final : public functions::RecordWindows {
 public:
  bool browse(const std::string& direction) override { return lumden::browse("datum", direction); }
  bool show_datum() override { return lumden::show_datum(); }
  bool show_picture(const std::string& file, int mode) override { return lumden::show_picture(file, mode); }
  void draw_value(double value, int limit) override { draw_obj(value, limit); }
  void draw_clear() override { draw_obj("clear"); }
};

void install_builtin_functions() {
  functions::install_functions();
  static ShellRecordWindows windows;
  functions::set_record_windows(&windows);
}

}  // namespace

// The menu commands of each subsystem, and what the libraries below need of
// those above them.
void install_subsystems() {
  reset_menu_handlers();  // installed again, the handlers replace those of before
  install_dictionary();
  install_kb();
  inference::install_engine();
  install_records();
  install_import();
  reactions::install_reactions();
  set_dialogue_steps(&program_dialogue_steps());
  install_builtin_functions();
  install_talk();
}

}  // namespace lumden
