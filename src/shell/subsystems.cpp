#include "shell/subsystems.h"

#include "analyser/sentences.h"
#include "analyser/tokens.h"
#include "dictionary/dic_commands.h"
#include "dictionary/store.h"
#include "functions/command_goals.h"
#include "functions/install.h"
#include "functions/records_fn.h"
#include "functions/services.h"
#include "functions/timers.h"
#include "inference/answers.h"
#include "inference/engine.h"
#include "inference/prove.h"
#include "inference/services.h"
#include "kb/kb_commands.h"
#include "import/import.h"
#include "import/report.h"
#include "import/settings_dialogs.h"
#include "kb/kb_file.h"
#include "records/busy.h"
#include "records/db_commands.h"
#include "records/key_list.h"
#include "records/db_files.h"
#include "records/export.h"
#include "records/form.h"
#include "records/walk.h"
#include "reactions/commands.h"
#include "reactions/questions.h"
#include "reactions/reaction.h"
#include "runtime/errors.h"
#include "runtime/extdb.h"
#include "runtime/ui_port.h"
#include "scripts/install.h"
#include "scripts/runner.h"
#include "scripts/telling.h"
#include "shell/answer.h"
#include "shell/command.h"
#include "shell/hooks.h"
#include "shell/links.h"
#include "shell/menu.h"
#include "shell/questions.h"
#include "shell/desktop.h"
#include "shell/record_dialogs.h"
#include "shell/runerr.h"
#include "shell/talk.h"
#include "shell/viewer.h"
#include "shell/windows.h"
#include "terms/shared_state.h"
#include "writer/writer.h"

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

bool choose_database(bool fresh) {
  auto name = records::choose_database(fresh, [](const RunError& e) { show_problem(e); });
  if (!name) return false;
  desktop().set_main_title("WinOvra " + *name);
  return true;
}

// The dictionary: its start and stop, and its menu commands.
void install_dictionary(DictionaryHooks& h) {
  h.begin_dic = [] { begin_dic(); };
  h.end_dic = [] { end_dic(); };
  set_menu_handler(menu_id::kShowWordForms, [] { return menu_guarded([] { return misc(1); }); });
  set_menu_handler(menu_id::kShowDirectories, [] { return menu_guarded([] { return misc(2); }); });
  set_menu_handler(menu_id::kLoadDictionary, [] { return menu_guarded([] { return misc(4); }); });
  set_menu_handler(menu_id::kSaveDictionary, [] { return menu_guarded([] { return misc(5); }); });
  set_menu_handler(menu_id::kChangeWorkDir, [] { return menu_guarded([] { return misc(6); }); });
}

// The analyser: the word readings, tokens and sentence term of each sentence.
void install_analyser(AnalyserHooks& h) {
  h.forget_readings = [] { forget_readings(); };
  h.tokl = [](int offset, const std::string& text) { return tokl(offset, text); };
  h.parse = [](const Term& tokens) { return parse(tokens); };
}

// A proof that is running (waiting in the trace, say) reads the knowledge
// base in use: it is not closed, switched or erased under it.
bool kb_in_use() {
  if (!inference::proof_running()) return false;
  ui().error("Knowledge base", "The knowledge base is in use by a running proof. Stop the proof first.");
  return true;
}

// A knowledge-base command of the menu, refused while a proof runs.
template <class Command>
bool kb_command(Command command) {
  return menu_guarded([&] { return !kb_in_use() && command(); });
}

// The knowledge base: opened at start-up, closed at exit, and its commands.
void install_kb(KbHooks& h) {
  h.open_kb = [](const std::string& file) { kb::open_kb(DbSelector::kb, file, Place::in_file); };
  h.switch_kb = [](const std::string& file) {
    if (kb_in_use()) return;
    const KbName old = get_kb_name();
    if (extdb::is_open(old.sel)) extdb::close(old.sel);
    kb::delete_kb(old.file, old.place);
    kb::load_kb(1, file);
  };
  h.close_kb = [] {
    if (extdb::is_open(DbSelector::kb)) kb::close_kb();
  };
  set_menu_handler(menu_id::kLoadKb, [] { return kb_command([] { return kb::process(3); }); });
  set_menu_handler(menu_id::kSaveKb, [] { return menu_guarded([] { return kb::process(4); }); });
  set_menu_handler(menu_id::kLoadSemantics, [] { return menu_guarded([] { return kb::process(6); }); });
  set_menu_handler(menu_id::kSaveSemantics, [] { return menu_guarded([] { return kb::process(7); }); });
  set_menu_handler(menu_id::kEraseKb, [] { return kb_command([] { return kb::erase_kb(); }); });
}

// The engine's and the answers' services from the shell: the English text
// of the writer, the answer output of the dialogue ("answer.txt" and the
// answer window) and the Trace dialog a traced step waits in.
void install_inference() {
  inference::EngineServices& e = inference::engine_services();
  e.write_sent = [](const Term& sent) { return write_sent(sent); };
  e.trace_dialog = [](bool wait) {
    dlg_continue_Create1();
    if (wait) wait_click();
  };
  inference::AnswerOutput& a = inference::answer_output();
  a.open = [] { open_ansstream(); };
  a.close = [] { close_ansstream(); };
  a.write = [](const std::string& line) { return write_stream(line); };
  a.write_sentterm = [](const Term& part) { return write_sentterm(part); };
}

// Search, mark and export by example: each command sets its work mode and
// opens the Template dialog, whose OK runs the walk (records/walk.h); Add
// record opens the Add dialog (shell/record_dialogs.h). The commands are
// offered once the desktop makes the record dialogs; until then their items
// stay greyed.
void install_search_by_example() {
  records::RecordDialogs& dialogs = records::record_dialogs();
  dialogs.restore_main = [] { desktop().set_main_state(WinState::normal); };
  install_record_dialogs();
  if (!dialogs.template_create) return;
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

// The record database: its templates at exit, the record's object, and the
// record-file commands of the menu.
void install_records(RecordHooks& h, ImportHooks& imp, FieldKeyHooks& keys) {
  // Ctrl+F8 in the description editor: the key list of the field at the caret
  // (the editor has made it curr_field).
  keys.key_list = [](WinHandle) { records::dlg_dbmenu_Create(); };
  // Ctrl+F7: the record that the field's value links to, in a note box.
  keys.show_link = [](const std::string& field) { show_link(field); };
  h.remember_templates = [] { records::remember_templates(); };
  h.get_descr = [] { return records::get_descr(); };
  h.get_txt = [] { return records::get_txt(); };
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
  imp.stored_listsep = []() -> std::optional<std::string> {
    if (auto f = db_settings().first("listsep")) return f->arg(0).as_str();
    return std::nullopt;
  };
  set_menu_handler(menu_id::kNewDatabase, [] { return menu_guarded([] { return choose_database(true); }); });
  set_menu_handler(menu_id::kOpenDatabase, [] { return menu_guarded([] { return choose_database(false); }); });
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

// The reports of the marked records, shown in an editor window when the
// settings say so (one that closes like every editor window), and the
// settings dialogs of the database.
void install_reports() {
  import::report_windows().show_text = [](const std::string& text) { win_sepeditor_Create(text); };
  const std::pair<int, int> kinds[] = {{menu_id::kReportExport, 1},
                                       {menu_id::kReportWithText, 2},
                                       {menu_id::kReportWithoutText, 3},
                                       {menu_id::kReportTable, 4},
                                       {menu_id::kReportReferences, 5}};
  for (const auto& entry : kinds) {
    const int kind = entry.second;  // a lambda may not capture a structured binding (clang)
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

// The import: its start-up files and the Import and Choose thesaurus commands.
void install_import(ImportHooks& h) {
  h.read_imp_cfg = [] { import::read_imp_cfg(); };
  h.load_conv_dic = [] { import::load_conv_dic(); };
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

// The command sentences and the command goals of proofs: the combination
// search asks the user through the shell's choice box.
void install_commands() {
  reactions::command_output().yes_no_comb = [](const std::vector<std::string>& combination, double rest) {
    return shell::yes_no_comb(combination, rest);
  };
  functions::install_command_goals();
}

// The built-in functions: the table, the answer window for their output,
// and the timer ticks, which the Command dialog answers with the user's
// "ehandler" rule.
void install_builtin_functions(FunctionHooks& h) {
  functions::install_functions();
  functions::FunctionServices& s = functions::function_services();
  s.replace_txt = [](const std::string& text) { return replace_txt(text); };
  s.timer_tick = [](int id) { command_timer(id); };
  h.ehandler = [](int id) { return functions::ehandler_event("timer", t::f("i", {t::i(id)})); };
  // The record functions' ways into the record windows.
  functions::RecordFunctionServices& r = functions::record_function_services();
  r.browse = [](const std::string& direction) { return browse("datum", direction); };
  r.show_datum = [] { return show_datum(); };
  r.show_picture = [](const std::string& file, int mode) { return show_picture(file, mode); };
  r.draw_value = [](double value, int limit) { draw_obj(value, limit); };
  r.draw_clear = [] { draw_obj("clear"); };
}

// The reactions: every parsed sentence of the dialogue goes to reaction,
// which always takes it (at worst with " No reaction for this sentence."
// and a stop). The question cases show their answers in the answer window.
void install_reactions(ReactionHooks& h) {
  h.reaction = [](int offset, const std::string& text, const Term& sent) {
    reactions::reaction(offset, text, sent);
    return true;
  };
  reactions::AnswerWindow& w = reactions::answer_window();
  w.clear_txt = [] { return clear_txt(); };
  w.clear_txt2 = [] { return clear_txt2(); };
  w.add_txt1 = [](const std::string& text) { return add_txt1(text); };
  w.open_ansstream = [] { open_ansstream(); };
  w.close_ansstream = [] { close_ansstream(); };
  w.stream_str = [] { return stream_str(); };
  w.chk_write_inet = [](const std::string& text) { chk_write_inet(text); };
}

// What telling, behaviours and the virtual machine need of the shell beyond
// the reactions' answer window: appending to the window and the texts of
// run errors.
void install_telling_desk() {
  scripts::TellServices& t = scripts::tell_services();
  t.add_txt = [](const std::string& text) { return add_txt(text); };
  t.error_text = [](const RunError& e) { return error_text(e); };
  t.wait_tim = [] { functions::wait_tim(); };
}

// The texts of run errors for the chain runner's error box.
void install_runner_desk() {
  scripts::runner_services().get_errmsg = [](int code) { return get_errmsg(code); };
}

}  // namespace

// One installer per subsystem, each filling its own group of hooks and its
// own menu commands.
void install_subsystems() {
  ShellHooks& h = shell_hooks();
  install_dictionary(h.dictionary);
  install_analyser(h.analyser);
  install_kb(h.kb);
  inference::install_engine();
  install_inference();
  install_records(h.records, h.importer, h.field_keys);
  install_import(h.importer);
  install_commands();
  install_reactions(h.reactions);
  scripts::install_scripts();
  install_telling_desk();
  install_runner_desk();
  install_builtin_functions(h.functions);
  install_talk();
}

}  // namespace lumden
