/*
 * Runs counted cycles by moving the position of the run. cycle_start records where the start
 * sentence stands, sets the counter and step, opens the block and has exe_cycle test the
 * condition. exe_end_cycle adds the step, jumps back and sets next_cycle_flag, by which
 * cycle_start knows a repeat. A failed test sets end_cycle_flag instead: chk_end_cycle then passes
 * over sentences, and the end closes the block rather than going round again. Positions are chain
 * entries in a chain run and text offsets otherwise.
 */
#include "scripts/cycles.h"

#include "inference/env.h"
#include "inference/live.h"
#include "inference/prove.h"
#include "runtime/text.h"
#include "scripts/blocks.h"
#include "scripts/variables.h"
#include "terms/convert.h"
#include "terms/shared_state.h"

namespace lumden::scripts {

namespace {

FactDb& ds() { return dialogue_state(); }

Term named(const FactKind& kind, const std::string& var, Term value) {
  return t::f(kind, {t::s(var), std::move(value)});
}

// Leaves one fact for the counter, so first_named cannot find an older position.
void replace_named(const FactKind& kind, const std::string& var, Term value) {
  ds().retract_all(named(kind, var, t::any()));
  ds().assertz(named(kind, var, std::move(value)));
}

std::optional<Term> first_named(const FactKind& kind, const std::string& var) {
  auto f = ds().first(named(kind, var, t::any()));
  if (!f) return std::nullopt;
  return f->arg(1);
}

// The real value of the first fact of the variable in the block that has
// one (facts of another value are passed over).
std::optional<double> real_of(const std::string& block, const std::string& name) {
  std::optional<double> value;
  ds().each(t::f(fact::proc_var, {t::s(block), t::s(name), t::any()}), [&](const Term& f) {
    if (!f.arg(2).is(alt::r, 1)) return kNext;
    value = f.arg(2).arg(0).as_real();
    return kStop;
  });
  return value;
}

}  // namespace

std::string step_name(const std::string& var) { return "@D" + var.substr(1); }

// Needs at least four clauses, since 1 to 3 are read without a size check. Those after the fourth
// form the condition; with exactly four it is an empty list.
bool cycle_start(DialogueRun& run, const Terms& clauses) {
  auto var = string_clause(clauses[1]);
  auto init = string_clause(clauses[2]);
  auto step = string_clause(clauses[3]);
  if (!var || !init || !step) return false;
  // Counters are kept in capitals, so "@i" and "@I" name the same cycle, with the block "cyc @I".
  const std::string v = text::to_upper(*var);
  const std::string block = "cyc " + v;
  const bool in_chain = chain_running() && get_cpos();
  const Term here = in_chain ? Term::ref(*get_cpos()) : t::i(run.pos);
  const FactKind& start_kind = in_chain ? fact::cycle_cpos : fact::cycle_pos;
  const FactKind& end_kind = in_chain ? fact::end_cycle_cpos : fact::end_cycle_pos;

  // A pass that a cycle end sent back here finds its own start recorded;
  // anything else starts the cycle afresh, and an end position recorded
  // by an earlier cycle over the same counter is not this cycle's.
  const bool again = ds().exists(fact::next_cycle_flag) && first_named(start_kind, v) == here;
  if (!again) {
    ds().clear(fact::next_cycle_flag);
    ds().retract_all(named(end_kind, v, t::any()));
  }
  replace_named(start_kind, v, here);
  // A flag left from an earlier failed test would make the coming end close the block instead of
  // repeating it.
  ds().retract_all(t::f(fact::end_cycle_flag, {t::s(v)}));
  // Must come before step_name, whose substr(1) throws on an empty string.
  if (v.empty()) return false;
  if (!put_cycle_var(block, v, *init)) return false;
  if (!put_cycle_inc(block, step_name(v), *step)) return false;
  open_block(block);
  Terms condition(clauses.begin() + 4, clauses.end());
  return exe_cycle(run, v, t::f(alt::b, {t::l(std::move(condition))}));
}

// With a recorded end, a failed test jumps straight to the end sentence. On a first pass no end is
// known, so the run stays where it is and end_cycle_flag alone makes the sentences up to the end
// pass by.
bool exe_cycle(DialogueRun& run, const std::string& var, const Term& condition) {
  if (condition_holds(condition)) return true;
  if (chain_running()) {
    if (auto end = first_named(fact::end_cycle_cpos, var)) jump_chain(run, end->as_ref());
  } else if (auto end = first_named(fact::end_cycle_pos, var)) {
    jump_text(run, end->as_int());
  }
  ds().add(fact::end_cycle_flag, {t::s(var)});
  ds().clear(fact::next_cycle_flag);
  return true;
}

bool exe_end_cycle(DialogueRun& run, const std::string& var) {
  const std::string block = "cyc " + var;
  // The retract both tests for the flag and uses it up, so one failed test closes one cycle.
  if (ds().retract(t::f(fact::end_cycle_flag, {t::s(var)}))) {
    close_block(block);
    return true;
  }
  auto step = real_of(block, step_name(var));
  auto counter = real_of(block, var);
  if (!step || !counter) return false;
  // Every fact of the counter gives way to one real value: a counter of 3 with a step of 1 becomes
  // 4.
  ds().retract_all(t::f(fact::proc_var, {t::s(block), t::s(var), t::any()}));
  ds().asserta(t::f(fact::proc_var, {t::s(block), t::s(var), t::f(alt::r, {t::r(*counter + *step)})}));
  if (chain_running()) {
    auto here = get_cpos();
    if (!here) return false;
    // The end is recorded before the jump moves the position; exe_cycle needs it to leave the
    // cycle later.
    replace_named(fact::end_cycle_cpos, var, Term::ref(*here));
    auto start = first_named(fact::cycle_cpos, var);
    if (!start || !jump_chain(run, start->as_ref())) return false;
  } else {
    replace_named(fact::end_cycle_pos, var, t::i(run.pos));
    auto start = first_named(fact::cycle_pos, var);
    if (!start) return false;
    jump_text(run, start->as_int());
  }
  // Clearing first keeps a single flag, and it is set only once the way back to the start has been
  // found.
  ds().clear(fact::next_cycle_flag);
  ds().add(fact::next_cycle_flag);
  return true;
}

bool chk_end_cycle(const std::string& var, const Term& sent) {
  if (sent.is(alt::comm, 2) && sent.arg(0).is_str() && sent.arg(0).as_str() == "end block") {
    const Terms* clauses = compound_clauses(sent.arg(1));
    if (clauses && clauses->size() >= 2 && is_string_clause((*clauses)[0], "cycle")) {
      auto w = string_clause((*clauses)[1]);
      // The end of an inner cycle over another counter does not match, so it is passed over with
      // the rest.
      if (w && same_lower(*w, var)) return false;
    }
  }
  return true;
}

}  // namespace lumden::scripts
