// Arithmetic, string and logical expressions, with a registered stand-in
// for the built-in functions (the record form's "property" among them).
#include <cmath>

#include "inference/eval.h"

#include "engine_fixture.h"
#include "support/builtin_calls.h"

namespace lumden::inference::testing {
namespace {

// Registers a small function table for the expressions under test. eval_real and eval_log work on
// live terms, so the helpers convert the stored form first; pass an environment when the test has
// to look at bindings afterwards.
class Evaluation : public Engine {
 protected:
  void SetUp() override {
    Engine::SetUp();
    calls_.on_func = [this](const std::string& name, Live args) -> std::optional<Live> {
      // Counted before the name is looked at, so refused functions count too.
      ++calls[name];
      if (name == "exp") {
        Live a = deref(slot(deref(args), 0));
        return live(sr(std::exp(static_cast<double>(refint_int(slot(a, 0))))));
      }
      // Returns the formula 3 + 4 and not a number, so a caller that wants 7 has to evaluate the
      // result again.
      if (name == "seven") return live(se(sc("+", {si(3), si(4)})));
      if (name == "word") return live(noun("dog"));
      // Read at the time of the call, so a test can change the property between two conditions.
      if (name == "property") return live(ss(property_value));
      return std::nullopt;
    };
  }
  std::optional<double> value(const Term& stored) { return eval_real(live(stored)); }
  bool holds(const Term& stored, Live env) { return eval_log(live(stored, env)); }
  bool holds(const Term& stored) { return holds(stored, new_env()); }
  std::string var(Live env, const char* name) { return text(*emember_by_name(*own_string(name), env)); }

  std::map<std::string, int> calls;
  lumden::testing::BuiltinStandIn calls_;
  std::string property_value = "Machine learning; AI";
};

TEST_F(Evaluation, TheArithmeticTable) {
  // An empty result means no value, not an error: a wrong number of operands, an unknown operator
  // and the string "12" all end so. In a phrase list under "d" the flag 1 accepts the integer 3
  // but not 2.5, the flag 0 accepts 2.5, and two elements give nothing.
  struct Case {
    Term formula;
    std::optional<double> result;
  } cases[] = {
      {si(7), 7.0},
      {sc("+", {si(1), sr(2.5)}), 3.5},
      {sc("-", {si(7), si(2)}), 5.0},
      {sc("/", {si(1), si(4)}), 0.25},
      {sc("-", {si(5)}), -5.0},
      {sc("abs", {sc("-", {si(3)})}), 3.0},
      {sc("+", {si(1), si(2), si(3)}), std::nullopt},
      {sc("abs", {si(1), si(2)}), std::nullopt},
      {sc("d", {sml(1, {{"", si(3)}})}), 3.0},
      {sc("d", {sml(1, {{"", sr(2.5)}})}), std::nullopt},
      {sc("d", {sml(0, {{"", sr(2.5)}})}), 2.5},
      {sc("d", {sml(0, {{"and", si(2)}, {"", si(3)}})}), std::nullopt},
      {se(sc("*", {si(2), si(3)})), 6.0},
      {sfun("exp", {si(0)}), 1.0},
      {sfun("seven"), 7.0},
      {sfun("unknown"), std::nullopt},
      {ss("12"), std::nullopt},
      {sc("max", {si(1), si(2)}), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(value(c.formula), c.result) << term_text(c.formula);
}

// An operator whose name or argument list is still open takes the shape of
// the first operator whose pattern fits it.
TEST_F(Evaluation, AnOpenOperatorTakesTheFirstPatternThatFits) {
  // With two operands and a free name, "+" is the first pattern that fits: the name is bound to it
  // and the sum is 1 + 2 = 3.
  Live name = fresh();
  Live sum = make(Alt::c, {c_ref(name), c_ref(live_list({live(si(1)), live(si(2))}))});
  EXPECT_EQ(eval_real(sum), 3.0);
  EXPECT_EQ(live_text(name), "\"+\"");
  // "-" with an open list is the binary minus, whose second operand is free.
  Live tail = fresh();
  Live minus = make(Alt::c, {c_str(own_string("-")), c_ref(make(Alt::cons, {c_ref(live(si(5))), c_ref(tail)}))});
  EXPECT_FALSE(eval_real(minus));
  // The failed evaluation must also take back the shape it gave to the open list.
  EXPECT_TRUE(is_unbound(tail));
}

TEST_F(Evaluation, ZeroMinusZeroIsPlusZero) {
  double r = *value(sc("-", {si(0)}));
  EXPECT_EQ(r, 0.0);
  // Plus and minus zero compare equal, so only the sign bit shows that the result is not -0.0.
  EXPECT_FALSE(std::signbit(r));
}

TEST_F(Evaluation, AFreeOperandFailsButAFreeRealIsAFreeValue) {
  EXPECT_FALSE(value(sc("+", {sv("X"), si(1)})));
  Live r = make(Alt::r, {Cell()});
  // A real with a free slot evaluates to that free cell. The error comes when "+" needs the
  // number; a free integer raises it at once.
  auto cell_value = eval(r);
  ASSERT_TRUE(cell_value);
  EXPECT_TRUE(is_unbound(*cell_value));
  Live sum = make(Alt::c, {c_str(own_string("+")), c_ref(live_list({r, live(si(1))}))});
  EXPECT_EQ(run_error([&] { eval(sum); }), err::kFreeValue);
  EXPECT_EQ(run_error([&] { eval(make(Alt::i, {Cell()})); }), err::kFreeValue);
}

TEST_F(Evaluation, FloatingPointFaultsAreRunErrors) {
  // The products and quotients leave the range of a double, whose largest value is about 1.8e308:
  // 1e300 * 1e300 is too large, 1e-300 / 1e300 too small, and -1e308 - 1e308 is too large with a
  // minus sign. Division by zero has one code for 1 / 0 and another for 0 / 0.
  struct Case {
    Term formula;
    int code;
  } cases[] = {
      {sc("/", {si(1), si(0)}), 1032},
      {sc("/", {si(0), si(0)}), 1050},
      {sc("*", {sr(1e300), sr(1e300)}), 1030},
      {sc("/", {sr(1e-300), sr(1e300)}), 1033},
      {sc("-", {sr(-1e308), sr(1e308)}), 1030},
  };
  for (const Case& c : cases) EXPECT_EQ(run_error([&] { value(c.formula); }), c.code) << term_text(c.formula);
  // A fault leaves nothing behind for the next sum.
  EXPECT_EQ(value(sc("+", {si(1), si(1)})), 2.0);
}

TEST_F(Evaluation, Strings) {
  EXPECT_EQ(eval_str(live(ss("abc"))), "abc");
  EXPECT_EQ(eval_str(live(sc("d", {sml(0, {{"", ss("x")}})}))), "x");
  // The same phrase list gives its string with flag 0 and nothing with flag 1. A number is not
  // turned into text either, but a free term is an error.
  EXPECT_FALSE(eval_str(live(sc("d", {sml(1, {{"", ss("x")}})}))));
  EXPECT_FALSE(eval_str(live(si(5))));
  EXPECT_EQ(run_error([&] { eval_str(fresh()); }), err::kFreeValue);
}

TEST_F(Evaluation, TheCellConversions) {
  EXPECT_EQ(refre_re(refre_re(2.5)), 2.5);
  EXPECT_EQ(vid_str(vid_str("X")), "X");
  for (Live free_cell : {fresh()}) {
    EXPECT_EQ(run_error([&] { refint_int(free_cell); }), err::kFreeValue);
    EXPECT_EQ(run_error([&] { refre_re(free_cell); }), err::kFreeValue);
    EXPECT_EQ(run_error([&] { refstr_str(free_cell); }), err::kFreeValue);
  }
}

// ---- logical expressions ----

TEST_F(Evaluation, EqualityBindsAFreeLeftSideToAStringAFunctionValueOrAReal) {
  Live env = new_env();
  ASSERT_TRUE(holds(sc("=", {sv("X"), si(5)}), env));
  // The right side is evaluated as a real, so the integer 5 arrives as 5.0.
  EXPECT_EQ(var(env, "X"), "r(5.0)");
  Live env2 = new_env();
  ASSERT_TRUE(holds(sc("=", {sv("X"), sc("+", {si(2), si(3)})}), env2));
  EXPECT_EQ(var(env2, "X"), "r(5.0)");
  Live env3 = new_env();
  ASSERT_TRUE(holds(sc("=", {sv("X"), ss("abc")}), env3));
  EXPECT_EQ(var(env3, "X"), "s(\"abc\")");
  Live env4 = new_env();
  ASSERT_TRUE(holds(sc("=", {sv("X"), sfun("word")}), env4));
  // A function's value is bound as the term it is, so a word is possible here, while a word
  // written directly on the right is refused below.
  EXPECT_EQ(var(env4, "X"), term_text(noun("dog")));
  EXPECT_FALSE(holds(sc("=", {sv("X"), sfun("unknown")})));
  EXPECT_EQ(calls["unknown"], 1);  // not called again
  EXPECT_FALSE(holds(sc("=", {sv("X"), noun("dog")})));
  // Only a free left side is bound; with X on the right the equality fails.
  EXPECT_FALSE(holds(sc("=", {ss("abc"), sv("X")})));
}

TEST_F(Evaluation, EqualityOfBoundSides) {
  EXPECT_TRUE(holds(sc("=", {si(2), sr(2.0)})));
  EXPECT_FALSE(holds(sc("=", {ss("abc"), ss("ABC")})));
  EXPECT_FALSE(holds(sc("=", {ss("3"), si(3)})));
  // Strings can be equal but have no order here: "abc" comes after "abb", yet the comparison
  // fails.
  EXPECT_FALSE(holds(sc(">", {ss("abc"), ss("abb")})));
  // The function's value does not unify: called again by the numeric case.
  EXPECT_TRUE(holds(sc("=", {si(7), sfun("seven")})));
  // The first call gives the formula 3 + 4, which does not unify with 7; the second is evaluated
  // to 7.0 and compared as a number.
  EXPECT_EQ(calls["seven"], 2);
  // Words and other terms by the full unification.
  EXPECT_TRUE(holds(sc("=", {noun("dog"), noun("dog")})));
}

TEST_F(Evaluation, PropertyMembership) {
  auto member = [&](const std::string& pattern) {
    return holds(sc("=", {ss(pattern), sfun("property", {ss("keywords"), ss("list")})}));
  };
  // The value is split at the semicolon and its entries are compared in lower case, while the
  // pattern is taken as written: "ai" fits and "AI" does not. An entry must fit as a whole, so
  // "machine" fails and "*learn*" finds "machine learning".
  EXPECT_TRUE(member("ai"));
  EXPECT_FALSE(member("AI"));
  EXPECT_TRUE(member("*learn*"));
  EXPECT_FALSE(member("machine"));
  EXPECT_TRUE(member(""));
  EXPECT_TRUE(member("Machine learning; AI"));  // the whole value, by the function's value
  property_value = "";
  EXPECT_FALSE(member("x"));
  EXPECT_TRUE(member(""));
}

TEST_F(Evaluation, ComparisonsAndConnectives) {
  EXPECT_TRUE(holds(sc(">", {si(3), sr(2.5)})));
  EXPECT_TRUE(holds(sc("<=", {si(3), si(3)})));
  EXPECT_FALSE(holds(sc("<", {si(3), si(3)})));
  EXPECT_FALSE(holds(sc(">", {si(3)})));
  Live env = new_env();
  EXPECT_TRUE(holds(sc("o", {sc("=", {sv("X"), si(5)}), sc("=", {sv("X"), si(6)})}), env));
  // A disjunction that holds keeps no binding, unlike the conjunction below, where X = 5 must
  // still stand when X > 3 is tested and afterwards.
  EXPECT_TRUE(is_unbound(*emember_by_name(*own_string("X"), env)));
  // X = 5 can be met by binding X, so its negation fails.
  EXPECT_FALSE(holds(sc("n", {sc("=", {sv("X"), si(5)})})));
  Live env2 = new_env();
  EXPECT_TRUE(holds(sc("a", {sc("=", {sv("X"), si(5)}), sc(">", {sv("X"), si(3)})}), env2));
  EXPECT_EQ(var(env2, "X"), "r(5.0)");
  EXPECT_FALSE(holds(sc("x", {si(1), si(1)})));
}

TEST_F(Evaluation, ADisjunctionWhoseFirstPartHoldsNeverDecidesTheSecond) {
  // The second part is a function used as a condition, which the stand-in counts.
  EXPECT_TRUE(holds(sc("o", {sc(">", {si(2), si(1)}), sc("fun", {sfun("seven")})})));
  EXPECT_EQ(calls["seven"], 0);
  EXPECT_TRUE(holds(sc("o", {sc(">", {si(1), si(2)}), sc("fun", {sfun("seven")})})));
  EXPECT_EQ(calls["seven"], 1);
  EXPECT_FALSE(holds(sc("fun", {sfun("beep")})));  // a function the table refuses: no proof
}

TEST_F(Evaluation, ArithmeticFaultsInAConditionStopTheRun) {
  // The fault passes through the condition as an error; it must not be taken for a comparison that
  // is false.
  EXPECT_EQ(run_error([&] { holds(sc(">", {sc("/", {si(1), si(0)}), si(1)})); }), 1032);
}

TEST_F(Evaluation, AFormulaNestedAMillionDeepIsADepthError) {
  Live f = live(si(1));
  // Built in a loop from the inside out, so making the term needs no recursion; only its
  // evaluation descends, and it has to stop at the depth limit before the program's own stack runs
  // out.
  for (int k = 0; k < 1000000; ++k) f = make(Alt::e, {c_ref(f)});
  EXPECT_EQ(run_error([&] { eval(f); }), err::kTermDepth);
  Live l = live(sc("=", {si(1), si(1)}));
  // Made once and shared by the million compounds, instead of one string for each.
  const std::string* n = own_string("n");
  for (int k = 0; k < 1000000; ++k) l = make(Alt::c, {c_str(n), c_ref(live_list({l}))});
  EXPECT_EQ(run_error([&] { eval_log(l); }), err::kTermDepth);
}

}  // namespace
}  // namespace lumden::inference::testing
