// The function table: names matched exactly, argument lists matched by
// their pattern, free values, the fall-through between clauses of a name,
// and the three ways the engine reaches the table.
#include "functions/args.h"
#include "functions_fixture.h"
#include "inference/eval.h"
#include "terms/shared_state.h"

namespace lumden::functions::testing {
namespace {

class Dispatch : public FunctionsTest {};

TEST_F(Dispatch, NamesAndArgumentListsDecideWhetherAFunctionAnswers) {
  EXPECT_EQ(call("exp", {si(0)}), "r(1.0)");
  EXPECT_EQ(call("Exp", {si(1)}), "fails");  // letter case counts
  EXPECT_EQ(call("exp", {}), "fails");
  EXPECT_EQ(call("exp", {si(1), si(2)}), "fails");
  EXPECT_EQ(call("exp", {ss("a")}), "fails");
  EXPECT_EQ(call("no_such_function", {}), "fails");
  EXPECT_EQ(call("stop", {si(1)}), "fails");
  EXPECT_EQ(call("stop", {}), "s(\"\")");
  // repeat is no deterministic function: in an expression it fails.
  EXPECT_EQ(call("repeat", {ss("r")}), "fails");
  EXPECT_EQ(error_of("exp", {sv("X")}), err::kFreeValue);
}

TEST_F(Dispatch, TheEngineSendsRepeatAndEhandlerElsewhere) {
  EXPECT_TRUE(nondet_fun("repeat"));
  EXPECT_FALSE(nondet_fun("Repeat"));
  EXPECT_TRUE(userdef_fun("ehandler"));
  EXPECT_FALSE(userdef_fun("exp"));
  EXPECT_TRUE(has_func("repeat"));
  EXPECT_TRUE(has_func("timer_off"));
}

TEST_F(Dispatch, AnEquationBindsAFreeSideToTheFunctionsValue) {
  Live x_left = *inference::unify_term1(sc("=", {sv("X"), sfun("exp", {si(0)})}), env_);
  ASSERT_TRUE(inference::eval_log(x_left));
  EXPECT_EQ(var("X"), "r(1.0)");
  // Inside arithmetic the value is evaluated again: 1 + e^0.
  Live sum = *inference::unify_term1(sc("+", {si(1), sfun("exp", {si(0)})}), env_);
  EXPECT_EQ(inference::eval_real(sum), 2.0);
}

TEST_F(Dispatch, AFailedClauseIsUndoneAndTheNextClauseOfTheNameRuns) {
  std::vector<std::string> seen;
  register_func("two", [&](Live args) -> std::optional<Live> {
    auto a = match(args, {Arg::literal("data")});  // binds a free argument to "data", then gives up
    seen.push_back(a ? "first" : "first: no match");
    return std::nullopt;
  });
  register_func("two", [&](Live args) -> std::optional<Live> {
    auto a = match(args, {Arg::any()});
    seen.push_back(a && inference::is_unbound((*a)[0]) ? "second: free" : "second: bound");
    return empty_result();
  });
  EXPECT_EQ(call("two", {sv("X")}), "s(\"\")");
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "second: free"}));
  // A free argument matched against a demanded string takes it.
  register_func("one", [](Live args) -> std::optional<Live> {
    if (!match(args, {Arg::literal("data")})) return std::nullopt;
    return empty_result();
  });
  EXPECT_EQ(call("one", {sv("Y")}), "s(\"\")");
  EXPECT_EQ(var("Y"), "s(\"data\")");
  EXPECT_EQ(call("one", {ss("picture")}), "fails");
}

TEST_F(Dispatch, AGroupInstalledAgainReplacesItsClauses) {
  install_functions();
  EXPECT_EQ(call("timer_off", {}), "s(\"\")");
  ui_.forget();
  screen_cfg().clear(fact::srv1_flag);
  EXPECT_EQ(call("open_file", {ss("a.txt")}), "fails");
  // The message once, not once per installation.
  EXPECT_EQ(ui_.messages(), "\nFile Input/Output disabled. See menu Settings\\Enable file I/O.");
}

}  // namespace
}  // namespace lumden::functions::testing
