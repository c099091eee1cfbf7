#include "functions/timers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "functions/args.h"
#include "functions/arithmetic.h"
#include "functions/state.h"
#include "functions/table.h"
#include "inference/env.h"
#include "inference/prove.h"
#include "runtime/clock.h"
#include "runtime/errors.h"
#include "runtime/ui_port.h"
#include "scripts/telling.h"
#include "terms/dialogue_run.h"
#include "terms/shared_state.h"

namespace lumden::functions {

using namespace inference;

namespace {

void timer_tick(int id, int dialog) {
  // The dialog the timer was set on is gone: its timers go with it.
  if (!app_state().exists(t::f(fact::commdlg_flag, {t::i(dialog)}))) {
    ui().stop_timer(id);
    return;
  }
  // The handler is a run of this side's, which never goes inside a run of
  // the peer's sentence (its answers would go to the peer, its rule would
  // have the peer's rights): the tick is dropped, the next one comes.
  if (peer_run()) return;
  // A Break asked for stops the run in progress, and no handler starts
  // meanwhile; one left over from a run that has ended would stop every
  // handler at its first step, so it is dropped.
  FactDb& ds = dialogue_state();
  if (ds.exists(fact::break_flag)) {
    if (run_in_progress()) return;
    ds.clear(fact::break_flag);
  }
  // The handler lets events run (every proof does), so a timer faster than
  // its handler would nest a tick in a tick without end: a tick that comes
  // while the same timer's last one is still being answered is dropped.
  const Term busy = t::f(func_state_fact::ticking, {t::i(id)});
  if (func_state().exists(busy)) return;
  func_state().assertz(busy);
  struct Done {
    Term busy;
    ~Done() { func_state().retract_all(busy); }
  } done{busy};
  ehandler_event("timer", t::f(alt::i, {t::i(id)}));
}

std::optional<Live> timer_on(Live args) {
  auto a = match(args, {Arg::integer()});
  if (!a) return std::nullopt;
  const int ms = int_value((*a)[0]);
  auto dialog = app_state().first(fact::commdlg_flag);
  if (!dialog) return std::nullopt;
  const int window = dialog->arg(0).as_int();
  // The identifier is known only once the timer runs; no tick comes before.
  auto id = std::make_shared<int>(0);
  *id = ui().start_timer(ms, [id, window] { timer_tick(*id, window); });
  func_state().replace_all(t::f(func_state_fact::timer_id, {t::i(*id)}));
  return str_result(std::to_string(*id));
}

std::optional<Live> timer_off(Live) {
  auto f = func_state().first(func_state_fact::timer_id);
  if (!f) return std::nullopt;
  func_state().retract(*f);
  const int id = f->arg(0).as_int();
  return proc_fun_err([id]() -> std::optional<Live> {
    ui().stop_timer(id);
    return empty_result();
  });
}

std::optional<Live> wait(Live) {
  scripts::wait_tim();
  return empty_result();
}

std::optional<Live> wait_t(Live args) {
  auto a = match(args, {Arg::num()});
  if (!a || !set_wait_t((*a)[0])) return std::nullopt;
  return empty_result();
}

}  // namespace

bool ehandler_event(const std::string& kind, const Term& value) {
  const Term goal = t::f(
      alt::c, {t::s("fun"), t::l({t::f(alt::fun, {t::s("ehandler"), t::l({t::f(alt::s, {t::s(kind)}), value})})})});
  const Mark m = mark();
  const bool proved = prove_first(goal, new_env());
  undo(m);
  return proved;
}

bool set_wait_t(Live seconds) {
  auto x = num_value(seconds);
  if (!x) return false;
  const double hundredths = std::round(*x * 100.0);
  if (!(hundredths <= 4294967295.0)) throw RunError(err_code::kIntRange);
  // The count is unsigned 32-bit, kept in the fact's 32-bit integer.
  auto count = static_cast<std::uint32_t>(std::max(0.0, hundredths));
  if (peer_run() && talk_idle_timeout() > 0)
    count = static_cast<std::uint32_t>(std::min<std::int64_t>(count, talk_idle_timeout() * std::int64_t{100}));
  dialogue_state().replace_all(t::f(fact::wait_t, {t::i(static_cast<std::int32_t>(count))}));
  return true;
}

void install_timers() {
  for (const char* name : {"timer_on", "timer_off", "wait", "wait_t"}) forget_func(name);
  register_func("timer_on", timer_on);
  register_func("timer_off", timer_off);
  // Stopping a timer that is gone already, or none started: nothing to do.
  register_func("timer_off", [](Live) -> std::optional<Live> { return empty_result(); });
  register_func("wait", wait);
  register_func("wait_t", wait_t);
}

}  // namespace lumden::functions
