/*
 * Answers questions about running scripts straight from the dialogue-state facts, keeping no copy,
 * so each call sees the latest change.
 */
#include "reactions/run_state.h"

#include "runtime/text.h"
#include "terms/shared_state.h"

namespace lumden::reactions {

namespace {

std::optional<int> named_pos(const FactKind& kind, std::string_view var) {
  auto f = dialogue_state().first(t::f(kind, {t::s(var), Term::any()}));
  if (!f) return std::nullopt;
  return f->arg(1).as_int();
}

}  // namespace

std::optional<int> get_cycle_pos(std::string_view var) { return named_pos(fact::cycle_pos, var); }
std::optional<int> get_end_cycle_pos(std::string_view var) { return named_pos(fact::end_cycle_pos, var); }

std::string get_block_flag() {
  auto f = dialogue_state().first(fact::block_flag);
  return f ? f->arg(0).as_str() : std::string();
}

bool get_block_flags(Yield<const std::string&> yield) {
  // The innermost block comes first because the facts are read from the front; the closing "" is
  // offered only if no earlier call stopped.
  for (const Term& f : dialogue_state().all(fact::block_flag))
    if (yield(f.arg(0).as_str())) return true;
  return yield(std::string());
}

std::string make_if_flag() {
  int n = 1;
  // With "3" in front the new number is "4"; text that is no number counts as 0 and gives "1".
  // asserta puts it in front, where the next call finds it.
  if (auto f = dialogue_state().first(fact::if_flag)) {
    auto v = text::str_to_int(f->arg(0).as_str());
    n = (v ? *v : 0) + 1;
  }
  std::string number = std::to_string(n);
  dialogue_state().asserta(t::f(fact::if_flag, {t::s(number)}));
  return number;
}

bool get_tell_flag() { return dialogue_state().exists(fact::tell_flag); }

}  // namespace lumden::reactions
