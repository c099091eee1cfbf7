/*
 * Reads or sets the computer's clock and runs the named repeat loops. time and date share one
 * scheme: free arguments are filled from the clock, while given ones are checked, confirmed by the
 * user and then set through set_clock. The loops share a fact per name in func_state, which
 * repeat_on adds, repeat_off removes and repeat looks up on each return.
 */
#include "functions/time_date.h"

#include <cstdio>
#include <vector>

#include "functions/args.h"
#include "functions/state.h"
#include "functions/table.h"
#include "runtime/clock.h"
#include "runtime/errors.h"
#include "runtime/ui_port.h"
#include "terms/shared_state.h"

namespace lumden::functions {

using namespace inference;

namespace {

// The mode of a clock function: true to read (the last value free). The
// other values must agree with the last one, else run error 1040.
bool reading(const std::vector<Live>& a) {
  // The last value decides the mode and the rest must agree: time(H, M, 30, 0) with H and M free
  // has a given last value, so H raises the error.
  const bool read = value_free(a.back());
  for (Live e : a)
    if (value_free(e) != read) throw RunError(err::kFreeValue);
  return read;
}

// Refusal to the peer, a "no" from the user and a failing clock all raise the caller's one error
// code, so a clock that was not set never looks like success.
void set_clock(const ClockTime& t, const char* title, const std::string& question, int refused) {
  // The peer's sentence may read this side's clock, never set it, nor ask
  // this side's user to.
  if (refuse_for_peer()) throw RunError(refused);
  if (!ui().yes_no(title, question)) throw RunError(refused);
  if (!clock_port().set(t)) throw RunError(refused);
}

std::optional<Live> time_fn(Live args) {
  auto a = match(args, {Arg::integer(), Arg::integer(), Arg::integer(), Arg::integer()});
  if (!a) return std::nullopt;
  const std::vector<Live>& v = *a;
  if (reading(v)) {
    const ClockTime now = clock_port().now();
    // The clock's milliseconds are cut to hundredths, 987 giving 98. If one bind fails, call_func
    // undoes those made before it.
    if (!bind_int(v[0], now.hour) || !bind_int(v[1], now.minute) || !bind_int(v[2], now.second) ||
        !bind_int(v[3], now.millisecond / 10))
      return std::nullopt;
    return empty_result();
  }
  // Starting from the present moment keeps the date, as the arguments replace just the time of
  // day.
  ClockTime t = clock_port().now();
  const int hundredths = int_value(v[3]);
  t.hour = int_value(v[0]);
  t.minute = int_value(v[1]);
  t.second = int_value(v[2]);
  // Hundredths outside 0 to 99 become -1 for valid_time to judge, instead of being multiplied; 7
  // becomes 70 milliseconds.
  t.millisecond = hundredths >= 0 && hundredths <= 99 ? hundredths * 10 : -1;
  if (!valid_time(t)) throw RunError(err_code::kTimeRefused);
  char q[96];
  std::snprintf(q, sizeof q, "Set the computer's clock to %02d:%02d:%02d.%02d?", t.hour, t.minute, t.second,
                hundredths);
  set_clock(t, "Time", q, err_code::kTimeRefused);
  return empty_result();
}

std::optional<Live> date_fn(Live args) {
  auto a = match(args, {Arg::integer(), Arg::integer(), Arg::integer()});
  if (!a) return std::nullopt;
  const std::vector<Live>& v = *a;
  if (reading(v)) {
    const ClockTime now = clock_port().now();
    if (!bind_int(v[0], now.year) || !bind_int(v[1], now.month) || !bind_int(v[2], now.day)) return std::nullopt;
    return empty_result();
  }
  ClockTime t = clock_port().now();
  t.year = int_value(v[0]);
  t.month = int_value(v[1]);
  t.day = int_value(v[2]);
  // Checked before the question, so the user is not asked to confirm an impossible date.
  if (!valid_date(t)) throw RunError(err_code::kDateRefused);
  char q[96];
  std::snprintf(q, sizeof q, "Set the computer's date to %04d-%02d-%02d?", t.year, t.month, t.day);
  set_clock(t, "Date", q, err_code::kDateRefused);
  return empty_result();
}

Term loop_flag(const std::string& name) { return t::f(func_state_fact::repfun_flag, {t::s(name)}); }

std::optional<Live> repeat_on(Live args) {
  auto a = match(args, {Arg::str()});
  if (!a) return std::nullopt;
  const std::string name = str_value((*a)[0]);
  // Removing the flag first keeps a single copy however often the loop is switched on. Other names
  // have flags of their own and are not touched.
  func_state().retract_all(loop_flag(name));
  func_state().assertz(loop_flag(name));
  return empty_result();
}

std::optional<Live> repeat_off(Live args) {
  auto a = match(args, {Arg::str()});
  if (!a) return std::nullopt;
  func_state().retract_all(loop_flag(str_value((*a)[0])));
  return empty_result();
}

// The k-th return into the loop: the first always succeeds, every later one
// while the loop is on (looked up anew each time).
bool repeat(Live args, int k) {
  auto a = match(args, {Arg::str()});
  if (!a) return false;
  const std::string& name = str_value((*a)[0]);
  // The body runs once even without repeat_on. With the flag on, k = 1 succeeds as well; after
  // repeat_off the next return fails and the loop ends.
  return k == 0 || func_state().exists(loop_flag(name));
}

}  // namespace

void install_time_date() {
  for (const char* name : {"time", "date", "repeat_on", "repeat_off", "repeat"}) forget_func(name);
  register_func("time", time_fn);
  register_func("date", date_fn);
  register_func("repeat_on", repeat_on);
  register_func("repeat_off", repeat_off);
  // repeat goes into the separate table of functions with several results, which forget_func
  // clears too.
  register_nondet("repeat", repeat);
}

}  // namespace lumden::functions
