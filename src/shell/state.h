// The shell's shared fact tables, declared once for the whole program.
//
//   dialogue_state  the dialogue's positions, run and mode flags, answer
//                   routing, talk settings, knowledge-base and script state
//   app_state       windows, directories, work mode and small working texts
//   screen_cfg      the Settings toggles and the remembered window
//                   rectangles, saved in "screen.cfg"
//   semantics       word semantics: is0, is, eq0, eq, means
//
// Window arguments are desktop window handles (shell/desktop.h). The
// declarations are in state.cpp; a subsystem that needs a fact of its own in
// one of these tables adds it to that declaration.
#pragma once

#include "runtime/factdb.h"

namespace lumden {

FactDb& dialogue_state();
FactDb& app_state();
FactDb& screen_cfg();
FactDb& semantics();

// Declares the shell's closed types (rct, the rectangle) with the shared and
// sentence types they use; safe to call any number of times. The accessors
// above call it.
void declare_shell_types();

// Empties all four tables (a fresh start, for tests and the transcript driver).
void clear_shell_state();

}  // namespace lumden
