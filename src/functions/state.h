// The function module's own facts, which no other library reads:
//
//   search_pos(integer)   goto: where the next label search starts (from 1)
//   repflag2(integer)     goto: the label search goes on after a miss
//   repfun_flag(string)   the named repeat loop is on (repeat_on / repeat_off)
//   timer_id(integer)     the identifier of the timer started last (timer_on)
//   ticking(integer)      the timer whose tick is being answered
#pragma once

#include "runtime/factdb.h"

namespace lumden::functions {

FactDb& func_state();

}  // namespace lumden::functions
