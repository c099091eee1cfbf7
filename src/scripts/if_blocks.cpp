/*
 * Runs conditional blocks, numbered through a stack of if_flag facts. if_start takes a number,
 * opens the block and tests the condition. A failed test adds end_if_flag, and while that stands
 * taken_by_mode hands sentences to chk_end_if, which passes them over until it lets an if end
 * through for if_end.
 */
#include "scripts/if_blocks.h"

#include "inference/env.h"
#include "inference/live.h"
#include "inference/prove.h"
#include "runtime/text.h"
#include "scripts/blocks.h"
#include "terms/convert.h"
#include "terms/shared_state.h"

namespace lumden::scripts {

namespace {

FactDb& ds() { return dialogue_state(); }

bool is_command(const Term& sent, std::string_view name) {
  return sent.is(alt::comm, 2) && sent.arg(0).is_str() && sent.arg(0).as_str() == name;
}

}  // namespace

std::string make_if_flag() {
  int n = 1;
  if (auto f = ds().first(fact::if_flag)) {
    // A top of "3" gives "4"; a text that is no number counts as 0 and gives "1".
    auto v = text::str_to_int(f->arg(0).as_str());
    n = (v ? *v : 0) + 1;
  }
  std::string number = std::to_string(n);
  ds().asserta(t::f(fact::if_flag, {t::s(number)}));
  return number;
}

bool if_start(const Terms& clauses) {
  const std::string n = make_if_flag();
  // Numbers are used again after they are popped, so an old flag under this one would skip a block
  // whose condition holds.
  ds().retract_all(t::f(fact::end_if_flag, {t::s(n)}));
  open_block("if " + n);
  Terms condition(clauses.begin() + 1, clauses.end());
  return exe_if(n, t::f(alt::b, {t::l(std::move(condition))}));
}

bool exe_if(const std::string& n, const Term& condition) {
  // Put in front, so that if_end finds the block that failed last.
  if (!condition_holds(condition)) ds().asserta(t::f(fact::end_if_flag, {t::s(n)}));
  return true;
}

bool chk_end_if(const std::string& n, const Term& sent) {
  if (is_command(sent, "start block")) {
    const Terms* clauses = compound_clauses(sent.arg(1));
    if (clauses && !clauses->empty() && is_string_clause((*clauses)[0], "if")) {
      // A nested block takes its number, so that its end pairs with it.
      make_if_flag();
      return true;
    }
  }
  if (is_command(sent, "end block") && is_string_clause(sent.arg(1), "if")) {
    while (auto f = ds().first(fact::if_flag)) {
      ds().retract(*f);
      if (f->arg(0).as_str() == n) return false;
    }
  }
  return true;
}

// The flag's number rebuilds the marker: "2" closes "if 2". With no flag the result is false and
// nothing changes.
bool if_end() {
  auto f = ds().first(t::f(fact::end_if_flag, {t::any()}));
  if (!f) return false;
  ds().retract(*f);
  close_block("if " + f->arg(0).as_str());
  return true;
}

}  // namespace lumden::scripts
