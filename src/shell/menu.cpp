/*
 * Dispatches menu commands by id through two tables: a fixed one for the shell's own commands and
 * a changeable one that other parts fill at run time. An installed handler hides the shell's own
 * handler for the same id, and the list of available commands is worked out from both tables at
 * each call. It therefore has to be asked for again after handlers are installed or removed.
 */
#include "shell/menu.h"

#include <map>

#include "runtime/desktop.h"
#include "shell/command.h"
#include "shell/settings.h"
#include "shell/talk.h"
#include "shell/windows.h"
#include "terms/shared_state.h"

namespace lumden {
namespace {

// Every command of the menu bar, in menu order.
const int kMenuOrder[] = {
    menu_id::kDialogue, menu_id::kNewDatabase, menu_id::kOpenDatabase, menu_id::kSaveDatabaseAs,
    menu_id::kChangeWorkDir, menu_id::kConnect, menu_id::kDisconnect, menu_id::kExit,
    menu_id::kAddRecord, menu_id::kSearchRecord, menu_id::kNotebook, menu_id::kEraseKb, menu_id::kLoadKb,
    menu_id::kSaveKb, menu_id::kLoadSemantics, menu_id::kSaveSemantics, menu_id::kShowWordForms,
    menu_id::kShowDirectories, menu_id::kLoadDictionary, menu_id::kSaveDictionary, menu_id::kChooseThesaurus,
    menu_id::kReportExport, menu_id::kReportWithText, menu_id::kReportWithoutText, menu_id::kReportTable,
    menu_id::kReportReferences, menu_id::kImport, menu_id::kExport, menu_id::kEditor, menu_id::kMarkSelected,
    menu_id::kMarkAll, menu_id::kUnmarkAll, menu_id::kGenDictionaries, menu_id::kSimplifiedStart,
    menu_id::kIndexing, menu_id::kSettingsImport, menu_id::kSettingsReport, menu_id::kRememberWindows,
    menu_id::kListSeparator, menu_id::kEnableFileIo, menu_id::kInterrupts, menu_id::kAllowRemoteControl, menu_id::kHelpContents,
    menu_id::kHelpLocal, menu_id::kAbout,
};

// Adapts an action without a result to the handler form: the command counts as handled once the
// action returns, whatever it achieved.
bool done(void (*action)()) {
  action();
  return true;
}

// The commands of the shell itself.
const std::map<int, bool (*)()>& own_handlers() {
  // The values are plain function pointers, so these lambdas cannot capture anything; a handler
  // that needs state has to go through set_menu_handler.
  static const std::map<int, bool (*)()> handlers = {
      {menu_id::kDialogue, [] { return done(run_simplstart); }},
      {menu_id::kNotebook, [] { return done([] { run_notebook(); }); }},
      {menu_id::kExit, [] { return done([] { desktop().close_main_window(); }); }},
      {menu_id::kEditor,
       [] {
         // The editor kind is recorded before the window is created; add_db writes "rec" to the
         // same fact for its description editor.
         app_state().replace_all(t::f(fact::edwin_flag, {t::s("editor")}));
         return win_sepeditor_Create("") != 0;
       }},
      {menu_id::kSimplifiedStart, [] { return done(toggle_simplified_start); }},
      {menu_id::kIndexing, [] { return done(toggle_indexing); }},
      {menu_id::kRememberWindows, [] { return done(toggle_remember_windows); }},
      {menu_id::kEnableFileIo, [] { return done(toggle_file_io); }},
      {menu_id::kInterrupts, [] { return done(toggle_interrupts); }},
      {menu_id::kHelpContents, [] { return done(command_help); }},
      // Local help: the main window has no clause for it.
      {menu_id::kHelpLocal, [] { return false; }},
      {menu_id::kAbout, [] { return done([] { desktop().show_about(); }); }},
  };
  return handlers;
}

std::map<int, std::function<bool()>>& installed() {
  static std::map<int, std::function<bool()>> handlers;
  return handlers;
}

}  // namespace

// An installed handler's answer is final: when it gives false, the shell's own handler is not
// tried. The handler runs in place inside the map, so it must not replace or remove its own entry
// while running.
bool menu_command(int id) {
  if (auto it = installed().find(id); it != installed().end()) return it->second();
  if (auto it = own_handlers().find(id); it != own_handlers().end()) return it->second();
  return false;
}

// Only the presence of a handler counts, not its answer: kHelpLocal is listed although its handler
// gives false. An id missing from kMenuOrder can be dispatched but is never listed.
std::vector<int> available_menu_commands() {
  std::vector<int> ids;
  for (int id : kMenuOrder)
    if (installed().count(id) || own_handlers().count(id)) ids.push_back(id);
  return ids;
}

// Removing an installed handler brings the shell's own one for that id, if there is one, back into
// effect.
void set_menu_handler(int id, std::function<bool()> handler) {
  if (handler)
    installed()[id] = std::move(handler);
  else
    installed().erase(id);
}

void reset_menu_handlers() { installed().clear(); }

}  // namespace lumden
