// Timers on the Command dialog answered by the user's "ehandler" rule, the
// wait time and the waits.
#include "functions/arithmetic.h"
#include "functions/timers.h"
#include "functions_fixture.h"
#include "terms/dialogue_run.h"
#include "terms/shared_state.h"

namespace lumden::functions::testing {
namespace {

// A desktop whose event handling fires the running timers and, when asked,
// presses Break.
class EventsUi : public lumden::testing::ScriptedUi {
 public:
  int rounds = 0;
  // Rounds are counted from 1, so -1 means that Break is never pressed.
  int break_at = -1;
  void process_events() override {
    ScriptedUi::process_events();
    ++rounds;
    // The flag is set before the timers fire, so handlers of the same round already run under the
    // break.
    if (rounds == break_at) dialogue_state().add(fact::break_flag);
    fire_timers();
  }
};

class Timers : public FunctionsTest {
 protected:
  void SetUp() override {
    FunctionsTest::SetUp();
    // Takes the place of the fixture's usual desktop, so that waits and timers go through
    // `events_`.
    set_ui(&events_);
    open_kb();
    // ehandler("timer", Id) :- #seen(Id).
    store_rule(call_goal("ehandler", {ss("timer"), sv("Id")}), call_goal("seen", {sv("Id")}));
    register_func("seen", [this](Live args) -> std::optional<Live> {
      // The handler takes one integer, so a tick is recorded only if Id was bound to the timer's
      // number.
      auto a = match(args, {Arg::integer()});
      if (!a) return std::nullopt;
      ticks_.push_back(int_value((*a)[0]));
      return empty_result();
    });
  }
  void command_dialog(int window) { app_state().replace_all(t::f(fact::commdlg_flag, {t::i(window)})); }
  double wait_time() {
    auto f = dialogue_state().first(fact::wait_t);
    // The cast reads the stored integer as unsigned: a stored -1 comes out as 4294967295, the
    // largest wait time.
    return f ? static_cast<std::uint32_t>(f->arg(0).as_int()) : -1;
  }
  EventsUi events_;
  std::vector<int> ticks_;
};

TEST_F(Timers, ATickProvesEhandlerWithTheTimersIdentifier) {
  EXPECT_EQ(call("timer_on", {si(100)}), "fails");  // no Command dialog
  command_dialog(7);
  EXPECT_EQ(call("timer_on", {si(100)}), "s(\"1\")");
  // The fake desktop fires the running timers at each call, whatever their interval, so two calls
  // give two ticks.
  events_.fire_timers();
  events_.fire_timers();
  EXPECT_EQ(ticks_, (std::vector<int>{1, 1}));
  EXPECT_EQ(call("timer_on", {sr(1.0)}), "fails");
  EXPECT_EQ(call("timer_on", {}), "fails");
}

TEST_F(Timers, TimerOffStopsOnlyTheTimerStartedLast) {
  command_dialog(7);
  EXPECT_EQ(call("timer_off", {}), "s(\"\")");  // none started
  EXPECT_EQ(call("timer_on", {si(10)}), "s(\"1\")");
  EXPECT_EQ(call("timer_on", {si(10)}), "s(\"2\")");
  // Timer 2 is the last started and is gone after these two calls. The second call does not fall
  // back to timer 1, which still ticks below.
  EXPECT_EQ(call("timer_off", {si(5)}), "s(\"\")");
  EXPECT_EQ(call("timer_off", {}), "s(\"\")");
  events_.fire_timers();
  EXPECT_EQ(ticks_, std::vector<int>{1});
}

TEST_F(Timers, AFailingHandlerIsIgnoredAndTimersEndWithTheirDialog) {
  // The only "ehandler" rule is for "timer", so a "str" event finds no rule and gives false, not
  // an error.
  EXPECT_FALSE(ehandler_event("str", t::f(alt::s, {t::s("hello")})));
  command_dialog(7);
  call("timer_on", {si(10)});
  // With the dialog gone the timer must not reach the handler, and opening dialog 8 must not bring
  // it back to life.
  app_state().clear(fact::commdlg_flag);
  events_.fire_timers();
  command_dialog(8);  // another dialog: the old timer is gone
  events_.fire_timers();
  EXPECT_TRUE(ticks_.empty());
}

TEST_F(Timers, ABreakStopsTheRunsHandlersButNotTheNextOnes) {
  command_dialog(7);
  call("timer_on", {si(10)});
  {
    DialogueRun run;
    // While this object lives a run counts as in progress, so the break flag belongs to that run
    // and the tick proves nothing. After the block the next tick is handled, and the old flag must
    // not linger.
    RunInProgress in_progress(run);  // a run in progress, asked to stop
    dialogue_state().add(fact::break_flag);
    events_.fire_timers();
    EXPECT_TRUE(ticks_.empty());
  }  // the run has stopped
  events_.fire_timers();
  EXPECT_EQ(ticks_, std::vector<int>{1});
  EXPECT_FALSE(dialogue_state().exists(fact::break_flag));
}

TEST_F(Timers, TheWaitTimeIsKeptInHundredths) {
  struct Row {
    Term seconds;
    double hundredths;
  };
  // Seconds times 100, rounded to the nearest: 12.5 becomes 13 and 12.4 becomes 12. A negative
  // time counts as 0. The last row is 2^32 - 1, the top of the range.
  const Row rows[] = {{sr(0.125), 13}, {sr(0.124), 12}, {si(2), 200}, {sr(-1.0), 0}, {sr(42949672.95), 4294967295.0}};
  for (const Row& r : rows) {
    EXPECT_EQ(call("wait_t", {r.seconds}), "s(\"\")") << term_text(r.seconds);
    EXPECT_EQ(wait_time(), r.hundredths) << term_text(r.seconds);
  }
  EXPECT_EQ(dialogue_state().count(fact::wait_t), 1u);
  // This would be 4294967300 hundredths, past the 32-bit limit, so it is a run error and is not
  // wrapped round.
  EXPECT_EQ(error_of("wait_t", {sr(42949673.0)}), err_code::kIntRange);
  EXPECT_EQ(call("wait_t", {ss("1")}), "fails");
  EXPECT_EQ(call("wait_t", {si(1), si(2)}), "fails");
  EXPECT_EQ(error_of("wait_t", {sv("S")}), err::kFreeValue);
}

TEST_F(Timers, AWaitLetsEventsRunUntilItsTimeHasPassed) {
  EXPECT_EQ(call("wait", {}), "s(\"\")");  // no wait time: at once
  EXPECT_EQ(events_.rounds, 0);
  call("wait_t", {si(2)});
  command_dialog(7);
  call("timer_on", {si(500)});
  bool flag_during = false;
  // The fixture's handler is swapped for one that looks at the wait flag while the wait is
  // handling events, the only time it should be set.
  forget_func("seen");
  register_func("seen", [&](Live) -> std::optional<Live> {
    flag_during = dialogue_state().exists(fact::wait_flag1);
    ticks_.push_back(0);
    return empty_result();
  });
  // The argument does not change the length: the wait still takes the 2 seconds set before, as the
  // clock shows.
  EXPECT_EQ(call("wait", {si(1)}), "s(\"\")");
  EXPECT_GE(clock_.ms, 2000);
  EXPECT_LT(clock_.ms, 2100);
  // One timer runs, so there is one tick a round: over 100 looks at the events in less than 2100
  // ms, about 20 ms apart at most on average.
  EXPECT_GT(ticks_.size(), 100u);  // the fake ticks at every look at the events
  EXPECT_TRUE(flag_during);
  EXPECT_FALSE(dialogue_state().exists(fact::wait_flag1));
}

TEST_F(Timers, BreakEndsAWait) {
  call("wait_t", {si(1000)});
  events_.break_at = 3;
  // A wait cut short still succeeds. Of its 1000 seconds only three rounds pass, as Break comes in
  // the third, and the wait flag is removed on this way out too.
  EXPECT_TRUE(call_func("wait", inference::live_nil()));
  EXPECT_EQ(events_.rounds, 3);
  EXPECT_FALSE(dialogue_state().exists(fact::wait_flag1));
}

}  // namespace
}  // namespace lumden::functions::testing
