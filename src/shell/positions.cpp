#include "shell/positions.h"

#include "runtime/text.h"
#include "terms/shared_state.h"

namespace lumden {
namespace {

int first_int(FactDb& db, std::string_view kind) {
  auto f = db.first(kind);
  return f ? f->arg(0).as_int() : 0;
}

std::optional<int> named_pos(std::string_view kind, std::string_view name) {
  auto f = dialogue_state().first(t::f(kind, {t::s(name), t::any()}));
  if (!f) return std::nullopt;
  return f->arg(1).as_int();
}

}  // namespace

int get_pos() { return first_int(dialogue_state(), "pos"); }
int get_err_pos() { return first_int(dialogue_state(), "err_pos"); }

void set_pos(int pos) { dialogue_state().replace_all(t::f("pos", {t::i(pos)})); }

void shift_pos1(int n) {
  if (dialogue_state().retract(t::f("not_shift_pos_flag"))) return;
  set_pos(get_pos() + n);
}

std::optional<int> get_cycle_pos(std::string_view name) { return named_pos("cycle_pos", name); }
std::optional<int> get_end_cycle_pos(std::string_view name) { return named_pos("end_cycle_pos", name); }

std::string get_block_flag() {
  auto f = dialogue_state().first("block_flag");
  return f ? f->arg(0).as_str() : std::string();
}

bool get_block_flags(Yield<const std::string&> yield) {
  for (const Term& f : dialogue_state().all("block_flag"))
    if (yield(f.arg(0).as_str())) return true;
  return yield(std::string());
}

std::string make_if_flag() {
  int n = 1;
  if (auto f = dialogue_state().first("if_flag")) {
    auto v = text::str_to_int(f->arg(0).as_str());
    n = (v ? *v : 0) + 1;
  }
  std::string counter = std::to_string(n);
  dialogue_state().asserta(t::f("if_flag", {t::s(counter)}));
  return counter;
}

bool member(const Term& element, const Terms& list) {
  for (const Term& e : list)
    if (e == element) return true;
  return false;
}

double min(double a, double b) { return a < b ? a : b; }
double max(double a, double b) { return a > b ? a : b; }

std::optional<std::string> make_wf_name(std::string_view name) {
  auto f = app_state().first("work_dir");
  if (!f) return std::nullopt;
  return f->arg(0).as_str() + std::string(name);
}

}  // namespace lumden
