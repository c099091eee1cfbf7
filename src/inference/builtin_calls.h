// What the engine asks of the libraries above it: the built-in functions
// and the command goals stand above the proof (they call it) and are called
// from it. The built-in functions install them when the program starts
// (functions/install.h); a test of the engine installs a stand-in
// (tests/support/builtin_calls.h).
//
//   auto value = builtin_calls().func("exp", args);   // #exp(...) met in a proof
#pragma once

#include <optional>
#include <string>

#include "inference/live.h"
#include "runtime/term.h"

namespace lumden::inference {

// The form of a command goal, named as the goal's functor: comm (one live
// sentence), comm1 (the live generic terms of the command's tokens), comm2
// (the variable's name and the expression of an assignment).
enum class CommandForm { comm, comm1, comm2 };

class BuiltinCalls {
 public:
  virtual ~BuiltinCalls() = default;

  // FUNC: the built-in function `name` applied to its live argument list, as
  // it comes (not evaluated); its value as a live term, or nothing when the
  // table has no such function or the function refuses the arguments.
  // The value is made with the engine's own builders (unify_term1 of a
  // stored term, live_str, ...), so that its strings live in the store.
  virtual std::optional<Live> func(const std::string& name, Live args) = 0;

  // FUNC1: the k-th result (from 0) of a function that gives several
  // ("repeat"); true when there is one, its bindings made in args.
  virtual bool func1(const std::string& name, Live args, int k) = 0;

  // COMM: the built-in command `name` of the goal's form with its live
  // argument list; true when it succeeded. The command goals
  // (functions/command_goals.h) carry out the reactions' and the scripts'
  // commands.
  virtual bool comm(CommandForm form, const std::string& name, Live args) = 0;
};

BuiltinCalls& builtin_calls();
void set_builtin_calls(BuiltinCalls* calls);

}  // namespace lumden::inference
