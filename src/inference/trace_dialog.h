// The Trace dialog, the core half: a traced step of the proof or of a
// command writes its line and waits there for Continue or Break. The
// desktop draws the dialog (runtime/desktop.h) and calls trace_continue,
// trace_break and trace_dialog_closed for its buttons and its close box.
//
// The dialog is open while dlg_continue_flag(window) holds; a step waits
// while wait_click_flag holds, and Continue, Break and a close take it away.
#pragma once

#include <string>

namespace lumden::inference {

// Opens the Trace dialog unless it is open.
void dlg_continue_Create1();
// Closes the Trace dialog if it is open.
void rmv_continue_dlog();
// Continue: the waiting step goes on.
void trace_continue();
// Break: break_flag, the waiting step goes on (and stops at the break), the
// dialog closes.
void trace_break();
// The user closed the Trace dialog: while a step waits this is Break.
void trace_dialog_closed();
// Waits while wait_click_flag holds, handling the user's events.
void wait_click();
// A traced step: writes "\n" + line to the message window, then waits for
// Continue or Break in the Trace dialog; after Break, throws the break
// (RunError 0). Does nothing while tracing (trace_flag) is off.
void trace_step(const std::string& line);

}  // namespace lumden::inference
