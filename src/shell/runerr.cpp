/*
 * Stops a dialogue run on an error. The proc_err forms look up the code's text, and they and
 * stop_run_with_error meet in one helper that branches on whose sentence is running. The other
 * functions depend on flag facts in dialogue_state.
 */
#include "shell/runerr.h"

#include "runtime/error_messages.h"
#include "runtime/output.h"
#include "runtime/term_text.h"
#include "runtime/ui_port.h"
#include "terms/shared_state.h"

namespace lumden {

namespace {

void report_run_error(DialogueRun* run, const std::string& text) {
  // What the peer's sentence ran into is no box for this side's user.
  if (peer_run()) {
    if (run) run->halted = true;
    report_peer_run_error(text);
    return;
  }
  ui().beep();
  // The pointer is null when stop_run_with_error finds no run in progress; the box and the close
  // still follow.
  if (run) run->halted = true;
  ui().error("Error", text);
  io().close(Stream::ansfil);
}

}  // namespace

void proc_err(DialogueRun& run, int code) { report_run_error(&run, get_errmsg(code)); }

void proc_err(int code) { stop_run_with_error(get_errmsg(code)); }

void stop_run_with_error(const std::string& text) { report_run_error(run_in_progress(), text); }

void report_peer_run_error(const std::string& text) { out("\nThe peer's sentence stopped: " + text); }

void bee_beep() {
  if (dialogue_state().exists(fact::beep_flag)) ui().beep();
}

void show_object(const Term& sent) {
  if (dialogue_state().exists(fact::object_flag)) ui().note("SARVEL OBJECT", term_text(sent));
}

void check_break() {
  if (dialogue_state().exists(fact::break_flag)) throw RunError(err::kBreak);
}

}  // namespace lumden
