/*
 * Creates the module's fact store on first use, hooks its clearing to the state reset and never
 * frees it.
 */
#include "functions/state.h"

#include "terms/shared_state.h"

namespace lumden::functions {

FactDb& func_state() {
  static FactDb* db = [] {
    using namespace func_state_fact;
    auto* d = new FactDb("func_state", {search_pos, repflag2, repfun_flag, timer_id, ticking});
    on_reset_state([] { func_state().clear_all(); });
    return d;
  }();
  return *db;
}

}  // namespace lumden::functions
