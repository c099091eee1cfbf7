#include "scripts/problems.h"
#include "scripts/runner.h"

#include "inference/env.h"
#include "inference/forget.h"
#include "inference/prove.h"
#include "kb/clause_index.h"
#include "kb/entries.h"
#include "kb/index.h"
#include "kb/kb_file.h"
#include "runtime/extdb.h"
#include "runtime/output.h"
#include "runtime/text.h"
#include "scripts/behaviours.h"
#include "terms/shared_state.h"

namespace lumden::scripts {

namespace {

FactDb& ds() { return dialogue_state(); }

const char* kGetProbl = "get_probl";

std::string problem_chain(const std::string& name) { return "pr_sp_" + name; }

bool chain_has_entries(const std::string& chain) {
  return extdb::is_open(DbSelector::kb) && extdb::chain_first(DbSelector::kb, chain).has_value();
}

void cant_find_solution(DialogueRun& run, const std::string& name) {
  ds().clear(fact::find_solu_flag);
  out("\n Can't find solution: " + name + ".");
  run.halted = true;
}

// The action-collecting mode for the length of one proof. However the
// proof ends (a proof, none, an error, the user's break) the mode is off
// afterwards, the solution chain is no longer the current chain, and the
// undo marks the proof left behind are dropped, so no later proof goes on
// collecting actions.
class CollectingActions {
 public:
  explicit CollectingActions(const std::string& chain) : marks_(ds().count(fact::bcktrck_ch_ptr1)) {
    ds().clear(fact::find_solu_flag);
    ds().add(fact::find_solu_flag);
    ds().asserta(t::f(fact::cur_chain, {t::s(chain)}));
    cur_chain_ = t::f(fact::cur_chain, {t::s(chain)});
  }
  ~CollectingActions() {
    ds().clear(fact::find_solu_flag);
    ds().retract(cur_chain_);
    while (ds().count(fact::bcktrck_ch_ptr1) > marks_) {
      auto level = ds().first(fact::bcktrck_ch_ptr1);
      ds().retract(*level);
      if (level->arg(0).as_int() != 0) ds().retract(t::f(fact::bcktrck_ch_ptr, {Term::any()}));
    }
  }
  CollectingActions(const CollectingActions&) = delete;
  CollectingActions& operator=(const CollectingActions&) = delete;

 private:
  std::size_t marks_;
  Term cur_chain_;
};

// The actions a proof that did not come through appended: the chain was
// empty when it began, so all of it goes.
void drop_actions(const std::string& chain) {
  if (!extdb::is_open(DbSelector::kb)) return;
  kb::delete_chain(chain);
  inference::kb_changed();
}

void exe_solu(DialogueRun& run, const std::string& name) { run_chain(run, name); }

// The last steps of ending a problem that was open: its chain goes, the
// solution chain too when the problem made it, and its facts.
void close_problem(const std::string& name, bool own_solution) {
  inference::del_chain(problem_chain(name));
  if (own_solution) inference::del_chain(name);
  ds().retract_all(t::f(fact::pr_sp, {t::s(problem_chain(name))}));
  ds().clear(fact::probl_flag);
}

}  // namespace

std::string get_bkgr_id() {
  std::string id = "1";
  ds().each(t::f(fact::bkgr_flag, {Term::any(), Term::any()}), [&](const Term& f) {
    auto n = text::str_to_int(f.arg(1).as_str());
    if (!n) return kNext;
    id = std::to_string(*n + 1);
    return kStop;
  });
  return id;
}

bool exe_solve(const Term& sent, const std::string& id) {
  if (ds().exists(t::f(fact::probl_id, {Term::any(), t::s(id)}))) return false;
  auto name = string_clause_name(sent);
  if (!name) return false;
  get_probl(*name, id);
  return true;
}

void get_probl(const std::string& name, const std::string& id) {
  if (ds().exists(t::f(fact::bkgr_flag, {t::s(kGetProbl), t::s(id)}))) return;
  ds().asserta(t::f(fact::bkgr_flag, {t::s(kGetProbl), t::s(id)}));
  ds().asserta(t::f(fact::probl_id0, {t::s(name), t::s(id)}));
  ds().asserta(t::f(fact::pr_sp, {t::s(problem_chain(name))}));
  ds().clear(fact::probl_flag);
  ds().add(fact::probl_flag);
}

bool exe_end_probl(DialogueRun& run, const Term& sent) {
  auto parsed = string_clause_name(sent);
  if (!parsed) return false;
  const std::string name = *parsed;
  // A chain of the problem's name that holds entries already is not the
  // problem's: it is neither run nor deleted.
  const bool own_solution = !chain_has_entries(name);
  bool opened = false;
  while (auto open = ds().first(t::f(fact::probl_id0, {t::s(name), Term::any()}))) {
    ds().retract(*open);
    opened = true;
    const std::string id = open->arg(1).as_str();
    ds().asserta(t::f(fact::probl_id, {t::s(name), t::s(id)}));
    ds().retract_all(t::f(fact::bkgr_flag, {t::s(kGetProbl), t::s(id)}));
    try {
      if (!find_solu(run, name)) continue;  // the next problem of the same name, if any
      exe_solu(run, name);
    } catch (...) {
      // Left by a break or an error: the problem is closed all the same,
      // so that it neither blocks its number nor leaves its chains behind.
      ds().retract_all(t::f(fact::probl_id, {Term::any(), t::s(id)}));
      close_problem(name, own_solution);
      throw;
    }
    ds().retract_all(t::f(fact::probl_id, {Term::any(), t::s(id)}));
    close_problem(name, own_solution);
    return true;
  }
  // Not solved. A problem that was not open has nothing to close, and
  // nothing of that name is deleted.
  const bool stopped = run.chains_stopped;
  if (!stopped) out("\n Can't solve problem: " + name + ".");
  ds().retract_all(t::f(fact::probl_id, {t::s(name), Term::any()}));
  if (opened) close_problem(name, own_solution);
  if (!stopped) run.halted = true;
  return true;
}

bool find_solu(DialogueRun& run, const std::string& name) {
  if (chain_has_entries(name)) {
    cant_find_solution(run, name);
    return false;
  }
  auto goal = get_chain_probl(run, name);
  if (!goal) {
    cant_find_solution(run, name);
    return false;
  }
  bool proved = false;
  {
    CollectingActions collecting(name);
    try {
      proved = inference::prove_first(*goal, inference::new_env());
    } catch (...) {
      drop_actions(name);
      throw;
    }
  }
  if (!proved) {
    drop_actions(name);
    cant_find_solution(run, name);
    return false;
  }
  return true;
}

std::optional<Term> get_chain_probl(DialogueRun& run, const std::string& name) {
  const std::string chain = problem_chain(name);
  if (extdb::is_open(DbSelector::kb)) {
    if (auto ref = extdb::chain_first(DbSelector::kb, chain)) {
      const Term entry = extdb::ref_term(DbSelector::kb, *ref, kb::kbterm_type());
      if (entry.is(alt::c, 2) && entry.arg(1) == t::f(alt::a, {t::s("true")})) {
        // Its word keys go with it, so that no key points at a deleted entry.
        kb::delete_ind(1, chain, entry, *ref);
        kb::forget_entry(chain, *ref);
        inference::kb_changed();
        return entry.arg(0);
      }
    }
  }
  out("\nI don't see a problem in " + name + ".");
  run.halted = true;
  return std::nullopt;
}

}  // namespace lumden::scripts
