// The virtual machine: pass after pass over the goals, the sentences of the
// knowledge-base chain "goals", until a stop is asked for. An imperative
// goal is carried out on every pass; a rule goal whose head is an
// imperative and whose first condition is a statement is carried out on a
// pass when that condition has a proof at that moment; other entries are
// passed over. The user's events are handled after every goal and after
// every pass, so the dialogue stays usable while the machine runs (this is
// how "Turn off virtual machine." reaches it) and the Break button stops it.
//
// vm_state holds vm_flag while it runs and stop_vm_flag once a stop is
// asked for; the stop is looked at between passes.
#pragma once

#include "runtime/errors.h"
#include "runtime/term.h"
#include "terms/dialogue_run.h"

namespace lumden::scripts {

// Runs the machine; returns when it has stopped. Errors inside goals are
// reported here (proc_err_vm) and stop the machine after the pass.
void run_vm(DialogueRun& run);
// One goal's action (run_vm4), without the error trap.
void run_vm_goal(DialogueRun& run, const Term& goal);
// The report of an error in a goal: a beep (sound on), the stop request,
// the message in an error box, the answer file closed. The dialogue
// run is neither halted nor its chains stopped: it goes on once the machine
// has stopped.
void proc_err_vm(const RunError& e);

}  // namespace lumden::scripts
