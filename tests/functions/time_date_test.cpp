// The clock functions over a fake clock, and the named loops in a rule.
#include "functions/state.h"
#include "functions/time_date.h"
#include "functions_fixture.h"

namespace lumden::functions::testing {
namespace {

// The fake clock starts each test at a fixed moment. Its 374 milliseconds are no whole number of
// hundredths, so the tests show how the last digit is dropped.
class TimeDate : public FunctionsTest {
 protected:
  void SetUp() override {
    FunctionsTest::SetUp();
    clock_.time = ClockTime{2026, 12, 27, 14, 5, 9, 374};
  }
};

TEST_F(TimeDate, FreeArgumentsReadTheLocalTimeAndDate) {
  EXPECT_EQ(call("time", {sv("H"), sv("M"), sv("S"), sv("C")}), "s(\"\")");
  // `var` gives a variable's value as term text, so the four join into one string. The hundredths
  // are cut, not rounded up: 374 ms reads as 37.
  EXPECT_EQ(var("H") + var("M") + var("S") + var("C"), "i(14)i(5)i(9)i(37)");
  EXPECT_EQ(call("date", {sv("Y"), sv("Mo"), sv("D")}), "s(\"\")");
  EXPECT_EQ(var("Y") + var("Mo") + var("D"), "i(2026)i(12)i(27)");
  EXPECT_TRUE(clock_.sets.empty());
}

TEST_F(TimeDate, MixedArgumentsAndWrongKindsAreRefused) {
  // One free argument among bound ones is neither a reading nor a setting, so it is a run error. A
  // wrong count or kind, as in the calls below, is a plain failure.
  EXPECT_EQ(error_of("time", {si(14), si(5), si(9), sv("C")}), err::kFreeValue);
  EXPECT_EQ(error_of("date", {sv("Y"), si(12), si(27)}), err::kFreeValue);
  EXPECT_EQ(call("time", {si(14), si(5), si(9)}), "fails");
  EXPECT_EQ(call("time", {si(14), si(5), sr(9.0), si(0)}), "fails");
  EXPECT_EQ(call("date", {si(2026), ss("12"), si(27)}), "fails");
  EXPECT_TRUE(clock_.sets.empty());
  // The refusals come before the question: the user is never asked about arguments that cannot be
  // used.
  EXPECT_TRUE(ui_.events().empty());
}

TEST_F(TimeDate, SettingTheClockAsksFirstAndKeepsTheOtherFields) {
  ui_.answer("yes");
  EXPECT_EQ(call("time", {si(8), si(30), si(0), si(50)}), "s(\"\")");
  ASSERT_EQ(ui_.events().size(), 1u);
  EXPECT_EQ(ui_.events()[0].title, "Time");
  EXPECT_EQ(ui_.events()[0].text, "Set the computer's clock to 08:30:00.50?");
  ASSERT_EQ(clock_.sets.size(), 1u);
  const ClockTime& t = clock_.sets[0];
  // The time call changes only the time fields: the date stays 2026-12-27, and 50 hundredths
  // become 500 ms.
  EXPECT_EQ(std::vector<int>({t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond}),
            std::vector<int>({2026, 12, 27, 8, 30, 0, 500}));
  ui_.answer("yes");
  // 2028 is a leap year, so 29 February is a real day. The hour, minute and milliseconds expected
  // below are those of the first setting, so the date call must start from the clock as it now
  // stands.
  EXPECT_EQ(call("date", {si(2028), si(2), si(29)}), "s(\"\")");
  EXPECT_EQ(ui_.events()[1].text, "Set the computer's date to 2028-02-29?");
  const ClockTime& d = clock_.sets[1];
  EXPECT_EQ(std::vector<int>({d.year, d.month, d.day, d.hour, d.minute, d.millisecond}),
            std::vector<int>({2028, 2, 29, 8, 30, 500}));
}

TEST_F(TimeDate, ARefusedOrImpossibleSettingIsARunError) {
  ui_.answer("no");
  EXPECT_EQ(error_of("time", {si(8), si(30), si(0), si(0)}), err_code::kTimeRefused);
  ui_.answer("no");
  EXPECT_EQ(error_of("date", {si(2027), si(1), si(1)}), err_code::kDateRefused);
  // Not asked at all: no such time or day.
  EXPECT_EQ(error_of("time", {si(25), si(0), si(0), si(0)}), err_code::kTimeRefused);
  // Hundredths run from 0 to 99, so 100 is refused and not carried into the seconds.
  EXPECT_EQ(error_of("time", {si(1), si(0), si(0), si(100)}), err_code::kTimeRefused);
  EXPECT_EQ(error_of("date", {si(2027), si(1), si(32)}), err_code::kDateRefused);
  // 2027 is no leap year, so its February ends at 28; a check of days up to 31 alone would let
  // this through.
  EXPECT_EQ(error_of("date", {si(2027), si(2), si(29)}), err_code::kDateRefused);
  // The two questions are those answered "no" above. The four impossible settings added none.
  EXPECT_EQ(ui_.events().size(), 2u);
  // The system does not let us.
  clock_.refuse = true;
  // The user agrees but the clock refuses; the caller sees the same error code as for a "no".
  ui_.answer("yes");
  EXPECT_EQ(error_of("time", {si(8), si(30), si(0), si(0)}), err_code::kTimeRefused);
  EXPECT_TRUE(clock_.sets.empty());
}

TEST_F(TimeDate, WritingBackWhatWasReadChangesNothing) {
  // A copy is needed, because a successful setting moves the fake clock.
  ClockTime before = clock_.time;
  ui_.answer("yes");
  call("time", {sv("H"), sv("M"), sv("S"), sv("C")});
  Terms read;
  // Each variable's text, such as "i(14)", is parsed back into a term, so the second call gets
  // bound arguments and sets the clock.
  for (const char* v : {"H", "M", "S", "C"}) read.push_back(term_from_text(var(v), "sterm"));
  EXPECT_EQ(call("time", read), "s(\"\")");
  const ClockTime& t = clock_.sets.at(0);
  // Milliseconds are compared in hundredths: 374 is read as 37 and written back as 370, and both
  // give 37 when divided by 10.
  EXPECT_EQ(std::vector<int>({t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond / 10}),
            std::vector<int>({before.year, before.month, before.day, before.hour, before.minute, before.second,
                              before.millisecond / 10}));
}

// The rule p loops by backtracking: when "test" fails, the proof goes back to "repeat", which
// succeeds again only while the loop's flag is set, and "body" runs once more.
class Loops : public FunctionsTest {
 protected:
  void SetUp() override {
    FunctionsTest::SetUp();
    open_kb();
    // "body" counts its runs and switches the loop off at the third when asked to.
    register_func("body", [this](Live) -> std::optional<Live> {
      // Counted before the comparison, so the first run is 1 and the default `off_at_` of 0 never
      // matches.
      ++runs_;
      if (runs_ == off_at_) call("repeat_off", {ss("loop")});
      return empty_result();
    });
    register_func("test", [this](Live) -> std::optional<Live> {
      // No value means failure, which is what sends the proof back to "repeat".
      if (runs_ < pass_at_) return std::nullopt;
      return empty_result();
    });
    // p :- #repeat("loop"), #body(), #test().
    store_rule(sc("p"), conj({call_goal("repeat", {ss("loop")}), call_goal("body"), call_goal("test")}));
  }
  bool prove_p() { return inference::prove_first(sc("p"), inference::new_env()); }
  int runs_ = 0;
  int off_at_ = 0;
  int pass_at_ = 1000;
};

TEST_F(Loops, ALoopThatIsOffRunsItsBodyOnce) {
  // The "test" goal fails at run 1, below the default 1000, and "repeat" offers no second
  // solution, so p fails.
  EXPECT_FALSE(prove_p());
  EXPECT_EQ(runs_, 1);
}

TEST_F(Loops, ALoopThatIsOnRunsItsBodyUntilTheTestPasses) {
  EXPECT_EQ(call("repeat_on", {ss("loop")}), "s(\"\")");
  // Runs 1 to 3 fail the test; at run 4 the comparison 4 < 4 is false, so p is proved.
  pass_at_ = 4;
  EXPECT_TRUE(prove_p());
  EXPECT_EQ(runs_, 4);
}

TEST_F(Loops, ALoopSwitchedOffByItsBodyEndsAtTheNextFailure) {
  call("repeat_on", {ss("loop")});
  // Switching on twice must leave a single fact, so that one "repeat_off" ends the loop.
  call("repeat_on", {ss("loop")});
  EXPECT_EQ(func_state().count(func_state_fact::repfun_flag), 1u);
  call("repeat_on", {ss("Loop")});  // another loop
  // At run 3 the body removes the flag, but the run still goes on to "test". That fails, "repeat"
  // gives no more, and p fails after three runs.
  off_at_ = 3;
  EXPECT_FALSE(prove_p());
  EXPECT_EQ(runs_, 3);
  // Names are compared with their case: switching "loop" off leaves "Loop" on.
  EXPECT_TRUE(func_state().exists(t::f(func_state_fact::repfun_flag, {t::s("Loop")})));
  EXPECT_EQ(call("repeat_off", {ss("never_on")}), "s(\"\")");
  EXPECT_EQ(error_of("repeat_on", {sv("N")}), err::kFreeValue);
  EXPECT_EQ(error_of("repeat_off", {sv("N")}), err::kFreeValue);
  EXPECT_EQ(call("repeat_on", {si(1)}), "fails");
}

}  // namespace
}  // namespace lumden::functions::testing
