// Timers and waits.
//
//   #timer_on(500)     a timer on the Command dialog ticking every 500 ms;
//                      gives its identifier as text ("1")
//   #timer_off()       stops the timer started last
//   #wait_t(0.125)     the wait time: 13 hundredths (rounded, halves up)
//   #wait()            waits that long
//
// Each tick goes to the Command dialog, which proves the user's rule
// "ehandler"("timer", Id) once (a failing rule is ignored); the timers
// belong to the dialog, so a tick after it has closed stops its timer
// instead, and a tick while a sentence of the peer's runs is dropped. A
// wait is a loop that lets the desktop handle its events (menus, Break,
// timer ticks, the talk) and gives the processor away between them; Break
// ends it early, and the run stops as soon as the proof or the script
// runner looks at the break.
#pragma once

#include <string>

#include "inference/live.h"
#include "runtime/term.h"

namespace lumden::functions {

void install_timers();

// The user's event-handler rule: proves ehandler(s(kind), value) once with
// a fresh environment; false when no rule proves it. Nothing of the proof
// stays in the store.
bool ehandler_event(const std::string& kind, const Term& value);

// set_wait_t: the wait time from a number of seconds, i(N) or r(X): the
// hundredths, rounded with halves away from zero (a negative time waits no
// time); false for another term; more than 4294967295 hundredths is run
// error 1031. Set in a run of the peer's sentence, the time is at most the
// talk's idle timeout (talk_idle_timeout), so that what the peer sets holds
// none of this side's later waits longer.
bool set_wait_t(inference::Live seconds);

}  // namespace lumden::functions
