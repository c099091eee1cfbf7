// The function module's own facts, which no other library reads. Their kinds
// are the constants of namespace func_state_fact, in the table's order.
#pragma once

#include "runtime/factdb.h"

namespace lumden::functions {

FactDb& func_state();

namespace func_state_fact {
LUMDEN_FACT_KIND(search_pos, "integer")  // goto: where the next label search starts (from 1)
LUMDEN_FACT_KIND(repflag2, "integer")    // goto: the label search goes on after a miss
LUMDEN_FACT_KIND(repfun_flag, "string")  // the named repeat loop is on (repeat_on / repeat_off)
LUMDEN_FACT_KIND(timer_id, "integer")    // the identifier of the timer started last (timer_on)
LUMDEN_FACT_KIND(ticking, "integer")     // the timer whose tick is being answered
}  // namespace func_state_fact

}  // namespace lumden::functions
