#include "functions/state.h"

#include "terms/shared_state.h"

namespace lumden::functions {

FactDb& func_state() {
  static FactDb* db = [] {
    auto* d = new FactDb("func_state", R"(
      search_pos(integer)
      repflag2(integer)
      repfun_flag(string)
      timer_id(integer)
      ticking(integer)
    )");
    on_reset_state([] { func_state().clear_all(); });
    return d;
  }();
  return *db;
}

}  // namespace lumden::functions
