// The program's shared fact tables, each declared once for the whole program.
//
// Every subsystem reads and writes its state here; a table belongs to the
// subsystem named beside it, which decides what its facts mean. A subsystem
// that needs a fact of its own in one of these tables adds its kind to the
// table's declaration in shared_state.cpp. A module may keep private tables
// of its own for what no other module touches.
//
//   dialogue_state    shell        positions, run and mode flags, answer routing,
//                                  talk settings, knowledge-base and script state
//   app_state         shell        windows, directories, work mode, small working texts
//   screen_cfg        shell        the Settings toggles and remembered window
//                                  rectangles, saved in "screen.cfg"
//   semantics         shell        word semantics: is0, is, eq0, eq, means
//   sentence_state    analyser     the word readings of the sentence being
//                                  analysed (tw), the corrected forms of a word
//                                  being added (w_an)
//   rec_form          records      the record on the form
//   templates         records      record templates
//   db_settings       import       the per-database settings
//   imp_cfg, field_syns, conv_table
//                     import       HTML symbols, field-name thesaurus, character table
//   vm_state          scripts      the virtual machine
//   graph_state       functions    the graph window
//
// Window arguments are desktop window handles (runtime/desktop.h).
#pragma once

#include "runtime/factdb.h"

namespace lumden {

FactDb& dialogue_state();
FactDb& app_state();
FactDb& screen_cfg();
FactDb& semantics();
FactDb& sentence_state();
FactDb& rec_form();
FactDb& templates();
FactDb& db_settings();
FactDb& imp_cfg();
FactDb& field_syns();
FactDb& conv_table();
FactDb& vm_state();
FactDb& graph_state();

// Declares the closed types the shared tables use (rct, the rectangle, with
// the shared and sentence types); safe to call any number of times. The
// accessors above call it.
void declare_state_types();

// Empties every shared table: a fresh start, for tests and the transcript
// driver. Subsystems with private state of their own register a reset with
// on_reset_state, so one call gives a fresh program.
void reset_all_state();
void on_reset_state(void (*reset)());

// Settings>Allow remote control (remote_ctl_flag of screen_cfg, off unless
// the user turned it on): the connected peer may change this side's talk
// settings and its sentences may reach files, records, the clock and sockets.
bool remote_control_allowed();
// A sentence that the peer sent is being run (a stream_type("inet") fact)
// and remote control is not allowed: every built-in function or command that
// does file I/O, opens a named record file, changes records, sets the clock
// or opens sockets refuses to act (it fails, after a message) while this holds.
bool peer_run_restricted();
// The check to call first: when peer_run_restricted() holds, writes
// "\nNot for the peer: Settings\Allow remote control is off." and gives true
// (the caller then fails); otherwise gives false and writes nothing.
bool refuse_for_peer();

}  // namespace lumden
