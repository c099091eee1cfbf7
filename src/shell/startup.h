// The program's start-up and stop: the ordered steps that bring every
// subsystem's state into being when the main window has been created, and
// take it down when the main window is destroyed. The desktop calls them;
// the window steps go through the desktop interface, the subsystems' steps
// call the dictionary, the import, the knowledge base and the record file.
#pragma once

#include "runtime/desktop.h"

namespace lumden {

// Runs the start-up in order: forget the remembered rectangles (rect facts),
// read "screen.cfg" and "import.cfg", set the Settings check marks, create the
// bars and the message window, place the main window (maximised to learn the
// screen, then 2 %, 5 %, 98 %, 75 % of its client area) and record the
// rectangles "screen", "task", "toolbar" and "help", record the current
// directory as the work and program directory, open the
// dictionary, the character table and the knowledge base "inf.kbo" of the
// program directory, load the semantics "sem.kbo", and the simplified start.
// A bad line in "screen.cfg" or "sem.kbo" is reported in the message window
// and the start-up goes on. An error raised by a step is shown in an error
// box and ends the start-up there: false.
bool start_up();

// Runs the stop in order: save the record templates, drop the rectangles of
// the main window and its bars, save "screen.cfg" in the program directory,
// close the knowledge base, close the dictionary, forget the semantics. Each
// step runs even when an earlier one failed; a failure is written to the
// message window. False when a step failed.
bool shut_down();

// The main window's place after start-up, from its maximised client
// rectangle: 2 % and 5 % to 98 % and 75 %, rounded halves away from zero.
Rect working_rect(const Rect& client);
// Nearest integer, halves away from zero.
int round_half_away(double v);

}  // namespace lumden
