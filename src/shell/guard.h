// The boundary between the event loop and the core. Every entry from the
// event loop (menu commands, dialog buttons, window events, timers) runs
// through `guarded`, so that no exception ever reaches Qt:
//
//   - a RunError is handled as a run handles it (proc_err: a beep, the text
//     of its code from "sarvel.err" in an error box, the run stops);
//   - any other exception stops the run the same way with the box
//     "Internal error: <what>" ("Internal error: unknown exception" when it
//     is no std::exception).
//
// Either way the program goes on with its windows and open databases. Core
// code below the entries throws freely and catches only what it can handle.
//
//   main_->on_command = [](int id) { return guarded([id] { return menu_command(id); }, true); };
#pragma once

#include <string>
#include <type_traits>
#include <utility>

#include "runtime/function_ref.h"

namespace lumden {

// Runs the entry; true when it returned, false when it threw (and what it
// threw has been shown).
bool run_guarded(FunctionRef<void()> entry);

// Runs the entry and gives its result, or `if_thrown` when it threw.
template <class F, class R = std::invoke_result_t<F&>>
  requires(!std::is_void_v<R>)
R guarded(F&& entry, std::type_identity_t<R> if_thrown) {
  R result = if_thrown;
  run_guarded([&] { result = entry(); });
  return result;
}
template <class F>
  requires std::is_void_v<std::invoke_result_t<F&>>
void guarded(F&& entry) {
  run_guarded([&] { entry(); });
}

// What the guard does with an exception that is no RunError: the run stops
// as for a run error, and the box names it.
void proc_internal_error(const std::string& what);

}  // namespace lumden
