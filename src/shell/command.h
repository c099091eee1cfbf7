// The Command dialog and the Trace dialog, the core half: what their buttons
// do. The desktop draws them (runtime/desktop.h) and calls these.
#pragma once

#include "runtime/desktop.h"

namespace lumden {

// Command>Notebook: edwin_flag "rec", then the Command dialog opens with the
// record-text window, the answer window and the command window; the main
// window is maximised and the menus File, Browse, Report and Miscellaneous
// are disabled. Gives the dialog.
WinHandle run_notebook();
// File>Dialogue: run_notebook, and with a simplified-start script set, GO.
void run_simplstart();

// GO: the command window's text from its caret runs through the dialogue;
// afterwards the caret goes to the start of the sentence where the run stopped.
void command_go();
// Exit: false (after "\nPlease wait...") while a run or a timed wait is in
// progress; true when the dialog may close.
bool command_exit();
// Break: asks the running dialogue to stop (break_flag).
void command_break();
// Help: the help file in the help viewer.
void command_help();
// The dialog is being destroyed: the menus come back, the three windows
// close, the main window is restored.
void command_dialog_closed();
// A timer tick of the Command dialog: the user's event-handler rule; false
// when it cannot be proved.
bool command_timer(int timer_id);

// --- Trace dialog -------------------------------------------------------------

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

}  // namespace lumden
