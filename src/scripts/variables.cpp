#include "scripts/variables.h"

#include "inference/convert.h"
#include "inference/env.h"
#include "inference/eval.h"
#include "inference/live.h"
#include "runtime/output.h"
#include "runtime/text.h"
#include "scripts/blocks.h"
#include "terms/shared_state.h"

namespace lumden::scripts {

namespace {

FactDb& ds() { return dialogue_state(); }

Term proc_var(const std::string& block, const std::string& name, Term value) {
  return t::f(fact::proc_var, {t::s(block), t::s(name), std::move(value)});
}

std::optional<Term> initial_value(const std::string& type) {
  if (type == "real") return t::f(alt::r, {t::r(0.0)});
  if (type == "string") return t::f(alt::s, {t::s("")});
  if (type == "socket") return t::f(alt::n);
  return std::nullopt;
}

// Gives the cells an evaluation made back to the store, however it ends.
struct StoreScope {
  inference::Mark mark = inference::mark();
  ~StoreScope() { inference::undo(mark); }
};

// The value of the expression for a variable whose value has the old
// value's kind; nothing when it has none.
std::optional<Term> evaluate(const Term& old, const Term& expr) {
  const bool real = old.is(alt::r, 1);
  if (!real && !old.is(alt::s, 1)) return std::nullopt;
  StoreScope scope;
  auto live = inference::unify_term1(expr, inference::new_env());
  if (!live) return std::nullopt;
  // A free variable (an undeclared script variable) has no value of either kind.
  if (inference::is_unbound(*live)) return std::nullopt;
  if (real) {
    auto r = inference::eval_real(*live);
    if (!r) return std::nullopt;
    return t::f(alt::r, {t::r(*r)});
  }
  auto s = inference::eval_str(*live);
  if (!s) return std::nullopt;
  return t::f(alt::s, {t::s(*s)});
}

// Sets a cycle variable from its text, unless a jump back keeps it.
bool put_cycle_value(const std::string& block, const std::string& name, const std::string& text) {
  if (ds().retract(t::f(fact::next_cycle_flag)) && ds().exists(proc_var(block, name, t::any()))) return true;
  auto value = text::str_to_real(text);
  if (!value) return false;
  // One fact per variable: a pass replaces the value instead of piling
  // up one more fact each time round.
  ds().retract_all(proc_var(block, name, t::any()));
  ds().asserta(proc_var(block, name, t::f(alt::r, {t::r(*value)})));
  return true;
}

}  // namespace

bool put_proc_vars(const std::string& block, const std::string& type, const Term& tokens) {
  if (!tokens.is_list()) return false;
  for (const Term& token : tokens.elements()) {
    auto initial = initial_value(type);
    if (!initial || !token.is(alt::s, 1) || !token.arg(0).is_str()) return false;
    const std::string name = text::to_upper(token.arg(0).as_str());
    ds().retract_all(proc_var(block, name, t::any()));
    ds().asserta(proc_var(block, name, *initial));
  }
  return true;
}

std::optional<std::string> owner_block(const std::string& name) {
  std::vector<std::string> blocks;
  for (const Term& f : ds().all(fact::block_flag)) blocks.push_back(f.arg(0).as_str());
  blocks.emplace_back();
  for (const std::string& block : blocks)
    if (ds().exists(proc_var(block, name, t::any()))) return block;
  return std::nullopt;
}

bool sel_assign(DialogueRun& run, const std::string& name, const Term& expr) {
  if (auto block = owner_block(name)) {
    auto f = ds().first(proc_var(*block, name, t::any()));
    sel_assign1(run, *block, name, f->arg(2), expr);
    return true;
  }
  out("\n Variable is not defined: " + name + ".");
  put_stop(run);
  return true;
}

void sel_assign1(DialogueRun& run, const std::string& block, const std::string& name, const Term& old,
                 const Term& expr) {
  // The new value is computed before the old one goes, so that the
  // expression may read the variable it assigns.
  auto value = evaluate(old, expr);
  if (!value) {
    out("\n Invalid expression.");
    put_stop(run);
    return;
  }
  ds().retract_all(proc_var(block, name, t::any()));
  ds().asserta(proc_var(block, name, *value));
}

bool put_cycle_var(const std::string& block, const std::string& name, const std::string& text) {
  return put_cycle_value(block, name, text);
}

bool put_cycle_inc(const std::string& block, const std::string& name, const std::string& text) {
  return put_cycle_value(block, name, text);
}

}  // namespace lumden::scripts
