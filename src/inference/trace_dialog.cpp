/*
 * Holds a traced step until the user answers, keeping its state as flags in the dialogue fact
 * store. trace_step raises the wait flag, opens the dialog and handles desktop events in
 * wait_click until a handler clears that flag. A break is only recorded by the handlers;
 * trace_step throws it once the wait is over.
 */
#include "inference/trace_dialog.h"

#include "runtime/desktop.h"
#include "runtime/errors.h"
#include "runtime/output.h"
#include "terms/shared_state.h"

namespace lumden::inference {
namespace {

FactDb& ds() { return dialogue_state(); }

}  // namespace

void dlg_continue_Create1() {
  if (ds().exists(fact::dlg_continue_flag)) return;
  WinHandle dialog = desktop().open_trace_dialog();
  if (dialog) ds().replace_all(t::f(fact::dlg_continue_flag, {t::i(dialog)}));
}

void rmv_continue_dlog() {
  // The flag goes first, so a repeated call clears nothing and closes nothing.
  if (ds().clear(fact::dlg_continue_flag) > 0) desktop().close_trace_dialog();
}

void trace_continue() { ds().clear(fact::wait_click_flag); }

void trace_break() {
  ds().add(fact::break_flag);
  ds().clear(fact::wait_click_flag);
  rmv_continue_dlog();
}

void trace_dialog_closed() {
  // Closed while a step waits: the step must not wait for a dialog that is
  // gone, so the close is taken as Break.
  if (ds().clear(fact::wait_click_flag) > 0) ds().add(fact::break_flag);
  ds().clear(fact::dlg_continue_flag);
}

void wait_click() {
  while (ds().exists(fact::wait_click_flag)) {
    // Also reached when open_trace_dialog returned 0 and no flag was stored: the step ends as
    // Break instead of waiting for a click that cannot come.
    if (!ds().exists(fact::dlg_continue_flag)) {
      trace_dialog_closed();
      break;
    }
    desktop().wait_for_events();
  }
}

void trace_step(const std::string& line) {
  if (!ds().exists(fact::trace_flag)) return;
  {
    WriteTo screen(Stream::screen);
    out("\n" + line);
  }
  // Must be set before wait_click, which otherwise returns at once.
  ds().add(fact::wait_click_flag);
  dlg_continue_Create1();
  wait_click();
  if (ds().exists(fact::break_flag)) throw RunError(err::kBreak);
}

}  // namespace lumden::inference
