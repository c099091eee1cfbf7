/*
 * Connects the inference engine to this library. install_functions lets each group register its
 * clauses, then hands the engine one TableCalls object, which holds no state and passes function
 * calls to the table and command goals to command_goal.
 */
#include "functions/install.h"

#include "functions/arithmetic.h"
#include "functions/command_goals.h"
#include "functions/control.h"
#include "functions/output.h"
#include "functions/records_fn.h"
#include "functions/table.h"
#include "functions/time_date.h"
#include "functions/timers.h"
#include "inference/builtin_calls.h"

namespace lumden::functions {

namespace {

// The proof's built-in calls: the function table and the command goals.
class TableCalls final : public inference::BuiltinCalls {
 public:
  std::optional<Live> func(const std::string& name, Live args) override { return call_func(name, args); }
  bool func1(const std::string& name, Live args, int k) override { return call_nondet(name, args, k); }
  bool comm(inference::CommandForm form, const std::string& name, Live args) override {
    return command_goal(form, name, args);
  }
};

}  // namespace

void install_functions() {
  install_arithmetic();
  install_output();
  install_control();
  install_time_date();
  install_timers();
  install_record_functions();
  // Static, so the address given to the engine stays valid after the return; a repeated call
  // passes the same object.
  static TableCalls calls;
  inference::set_builtin_calls(&calls);
}

}  // namespace lumden::functions
