#include "scripts/vm.h"

#include <chrono>
#include <thread>

#include "inference/env.h"
#include "inference/live.h"
#include "inference/question.h"
#include "kb/kb_file.h"
#include "runtime/error_messages.h"
#include "runtime/extdb.h"
#include "runtime/output.h"
#include "runtime/ui_port.h"
#include "scripts/reactions.h"
#include "scripts/telling.h"
#include "terms/helpers.h"
#include "terms/shared_state.h"

namespace lumden::scripts {

namespace {

constexpr const char* kGoals = "goals";

bool is_imperative(const Term& s) { return s.is(alt::s, 3) && s.arg(2).is(alt::o, 0); }
bool is_statement(const Term& s) { return s.is(alt::s, 3) && s.arg(2).is(alt::s, 1); }

// run_vm3: one goal inside the error trap; a goal that fails or raises an
// error does not end the pass.
void run_vm3(DialogueRun& run, const Term& goal) {
  try {
    run_vm_goal(run, goal);
  } catch (const RunError& e) {
    proc_err_vm(e);
  }
}

// run_vm2: one pass; true when it delivered a goal.
bool run_vm2(DialogueRun& run) {
  bool any = false;
  try {
    if (!extdb::is_open(DbSelector::kb)) return false;
    extdb::chain_terms(DbSelector::kb, kGoals, kb::kbterm_type(), [&](const Term& entry, Ref) {
      if (!entry.is(alt::s, 1)) return kNext;
      any = true;
      run_vm3(run, entry.arg(0));
      ui().process_events();
      return kNext;
    });
  } catch (const RunError& e) {
    proc_err_vm(e);  // the chain itself could not be read
  }
  return any;
}

// vm_flag for exactly the time the machine runs.
class Running {
 public:
  Running() { vm_state().add(fact::vm_flag); }
  ~Running() { vm_state().clear(fact::vm_flag); }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;
};

}  // namespace

void run_vm_goal(DialogueRun& run, const Term& goal) {
  if (is_imperative(goal)) {
    sentence_reactions().execute(run, goal);
    return;
  }
  if (!goal.is(alt::c, 2) || !goal.arg(1).is_list() || goal.arg(1).elements().empty()) return;
  const Term action = terms::cla_sent(goal.arg(0));
  const Term test = terms::cla_sent(goal.arg(1).elements()[0]);
  if (!is_imperative(action) || !is_statement(test)) return;
  // The action is the stored head as it is: the condition's bindings do
  // not reach it, and it is carried out once however many proofs there are.
  bool holds = false;
  {
    const inference::Mark m = inference::mark();
    holds = inference::proc_unif(test, inference::new_env(), [](const Term&) { return kStop; });
    inference::undo(m);
  }
  if (holds) sentence_reactions().execute(run, action);
}

void proc_err_vm(const RunError& e) {
  if (dialogue_state().exists(fact::beep_flag)) ui().beep();
  vm_state().add(fact::stop_vm_flag);
  ui().error("Error", error_text(e));
  io().close(Stream::ansfil);
}

void run_vm(DialogueRun& run) {
  vm_state().clear(fact::stop_vm_flag);
  Running running;
  for (;;) {
    const inference::Mark m = inference::mark();
    const bool any = run_vm2(run);
    inference::undo(m);  // the pass's working terms are given back
    // A pass without goals handles no events of its own: wait a moment and
    // handle them here, so that the machine is no busy loop and a stop or
    // a Break still reaches it.
    if (!any) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ui().process_events();
    if (vm_state().exists(fact::stop_vm_flag)) break;
    if (dialogue_state().exists(fact::break_flag)) {
      // No goal of the pass met the break: it stops the machine here.
      proc_err_vm(RunError(err::kBreak));
      break;
    }
  }
}

}  // namespace lumden::scripts
