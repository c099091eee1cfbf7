// What the engine needs of the libraries above it: the built-in functions
// and the command goals stand above the proof (they call it) and are called
// from it. They fill these slots when the program starts
// (shell/subsystems.h); a test of the engine fills them with stand-ins.
//
//   EngineServices s;
//   s.func = [](const std::string& name, Live args) -> std::optional<Live> { ... };
//   set_engine_services(std::move(s));
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "inference/live.h"
#include "runtime/term.h"

namespace lumden::inference {

// The form of a command goal, named as the goal's functor: comm (one live
// sentence), comm1 (the live generic terms of the command's tokens), comm2
// (the variable's name and the expression of an assignment).
enum class CommandForm { comm, comm1, comm2 };

struct EngineServices {
  // FUNC: the built-in function `name` applied to its live argument list, as
  // it comes (not evaluated); its value as a live term, or nothing when the
  // table has no such function or the function refuses the arguments.
  // The value is made with the engine's own builders (unify_term1 of a
  // stored term, live_str, ...), so that its strings live in the store.
  // Filled by the built-in functions (functions/install.h).
  std::function<std::optional<Live>(const std::string& name, Live args)> func;

  // FUNC1: the k-th result (from 0) of a function that gives several
  // ("repeat"); true when there is one, its bindings made in args. Filled
  // by the built-in functions.
  std::function<bool(const std::string& name, Live args, int k)> func1;

  // COMM: the built-in command `name` of the goal's form with its live
  // argument list; true when it succeeded. Filled by the command goals
  // (functions/command_goals.h), which carry out the reactions' and the
  // scripts' commands.
  std::function<bool(CommandForm form, const std::string& name, Live args)> comm;
};

EngineServices& engine_services();
void set_engine_services(EngineServices services);

}  // namespace lumden::inference
