// The Command dialog, the core half: what its buttons do. The desktop draws
// it (runtime/desktop.h) and calls these. The Trace dialog's half is the
// proof's (inference/trace_dialog.h).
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
// afterwards the caret goes to the start of the sentence where the run
// stopped. Nothing while a run is in progress; while a sentence of the
// peer's runs, "\nPlease wait... the peer's sentence is running; Break
// stops it." (so File>Dialogue too): this side's run never mixes with it.
void command_go();
// Exit, Escape and the main window's close box: false (after "\nPlease
// wait...") while a run (the peer's too) or a timed wait is in progress,
// the run asked to stop as Break does; false when the notebook holds typed
// text that was not saved and the user does not want it discarded; true
// when the dialog (and the program) may close.
bool command_exit();
// Break: asks the running dialogue to stop (break_flag).
void command_break();
// Help: the help file in the help viewer.
void command_help();
// The dialog is being destroyed: the menus come back, the three windows
// close, the main window is restored.
void command_dialog_closed();

}  // namespace lumden
