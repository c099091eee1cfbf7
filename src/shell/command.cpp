#include "shell/command.h"

#include "inference/answer_output.h"
#include "inference/prove.h"
#include "runtime/output.h"
#include "runtime/ui_port.h"
#include "shell/dialogue.h"
#include "shell/runerr.h"
#include "shell/settings.h"
#include "shell/windows.h"
#include "terms/dialogue_run.h"
#include "terms/shared_state.h"

namespace lumden {
namespace {

// What GO says while a sentence of the peer's runs.
constexpr const char* kPeerRunGoesOn = "Please wait... the peer's sentence is running; Break stops it.";

// The menus that must not be used during a dialogue.
const char* const kDialogueMenus[] = {"&File", "&Browse", "&Report", "&Miscellaneous"};

void enable_dialogue_menus(bool on) {
  for (const char* m : kDialogueMenus) desktop().enable_menu(m, on);
}

FactDb& ds() { return dialogue_state(); }

WinHandle dlg_command_Create() {
  WinHandle dialog = desktop().open_command_dialog();
  enable_dialogue_menus(false);
  // Placed from the maximised main window, never from the size before.
  desktop().set_main_state(WinState::maximised);
  desktop().place_command_dialog();
  ui().process_events();
  app_state().replace_all(t::f(fact::commdlg_flag, {t::i(dialog)}));
  win_objeditor_Create();
  ui().process_events();
  win_editor_Create("");
  ui().process_events();
  win_command_Create();
  ui().process_events();
  // Opened while a sentence of the peer's runs (the dialog is where Break
  // is), the run's blocks stay that run's own.
  if (!peer_run())
    for (const FactKind& kind : {fact::call_flag, fact::end_cycle_flag, fact::block_flag, fact::end_if_flag,
                                 fact::sub_pos})
      ds().clear(kind);
  return dialog;
}

}  // namespace

WinHandle run_notebook() {
  app_state().replace_all(t::f(fact::edwin_flag, {t::s("rec")}));
  return dlg_command_Create();
}

void run_simplstart() {
  run_notebook();
  if (!simpl_start_script()) return;
  ui().process_events();
  command_go();
}

void command_go() {
  WinHandle cw = command_window();
  if (!cw) return;
  // A GO while a run of this side's is going on would start a second run
  // inside it: nothing starts, the run goes on.
  if (run_in_progress() && !peer_run()) return;
  // Nor does this side's run go inside a run of the peer's sentence: its
  // answers would go to the peer and its sentences have the peer's rights.
  if (peer_run()) {
    out(std::string("\n") + kPeerRunGoesOn);
    return;
  }
  WinHandle aw = inference::answer_window();
  const std::string text = desktop().editor_text(cw);
  const int caret = desktop().caret(cw);
  ds().clear(fact::break_flag);
  if (aw) desktop().focus(aw);
  const RunOutcome outcome = dialogue(text, caret);
  desktop().focus(cw);
  desktop().set_caret(cw, outcome.caret);
}

bool command_exit() {
  // A run that is going on (a dialogue, a proof, a traced step waiting, a
  // timer's handler rule) uses the knowledge base that the exit would
  // close: it is asked to stop as Break does, and the exit can be given
  // again once it has.
  const bool busy = inference::proof_running() || run_in_progress() || peer_run();
  if (busy && !ds().exists(fact::break_flag)) ds().add(fact::break_flag);
  if (busy || ds().exists(fact::wait_flag1)) {
    out("\nPlease wait...");
    return false;
  }
  // The notebook's typed text that was not saved is not lost without a
  // question, as the editors ask before theirs.
  const WinHandle cw = command_window();
  if (cw && desktop().editor_modified(cw) && !ui().yes_no("Command", "Discard the text you typed?")) return false;
  return true;
}

void command_break() { ds().add(fact::break_flag); }

void command_help() { desktop().show_help(program_file("lumden.hlp")); }

void command_dialog_closed() {
  // The timers set on the dialog end with it (functions/timers.h).
  app_state().clear(fact::commdlg_flag);
  enable_dialogue_menus(true);
  destroy_txt();
  destroy_obj();
  destroy_comm();
  desktop().set_main_state(WinState::normal);
}

}  // namespace lumden
