// Evaluation of arithmetic, string and logical expressions over live terms.
//
//   eval(i(7))                          a real cell holding 7.0
//   eval(c("/", [i(1), i(4)]))          0.25
//   eval(c("/", [i(1), i(0)]))          run error 1032
//   eval_str(s("abc"))                  "abc"
//   eval_log(c("=", [X, i(5)]))         true, X bound to r(5.0)
//
// Every result is a real: integers become reals exactly, and there is no
// integer arithmetic. The real arithmetic is watched through the
// floating-point status flags (<cfenv>), never through processor traps: a
// division by zero is error 1032, an invalid operation (0/0) 1050, an
// overflow 1030 and an underflow 1033, so no infinity or NaN is ever carried
// on. A value needed from an unbound cell is error 1040.
//
// Each operation gives one result or fails ("no value", "false"); a failed
// one leaves the store as it found it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "inference/live.h"
#include "inference/unify.h"

namespace lumden::inference {

namespace err_code {
inline constexpr int kOverflow = 1030;
inline constexpr int kDivideByZero = 1032;
inline constexpr int kUnderflow = 1033;
inline constexpr int kInvalidOperation = 1050;
}  // namespace err_code

// The value of a formula as a real cell (unbound only when the formula is
// r(R) with R unbound, or a determiner holding one).
std::optional<Live> eval(Live term);
// The value as a plain double; an unbound result is error 1040.
std::optional<double> eval_real(Live term);
// The text of s(S) or of a one-string determiner.
std::optional<std::string> eval_str(Live term);
// A logical expression: "=", ">", ">=", "<", "<=", "n", "a", "o", "s", "fun".
bool eval_log(Live expression);

// ---- conditions of compiled clauses -------------------------------------------
//
// A condition l(Left Op Right) of a compiled clause, Op one of "=", "<",
// "<=", ">", ">=", whose sides are formulas of numbers and variables alone
// (the four operators, the unary minus and abs), compiled once with its clause
// into steps in the order eval takes them. When every variable it reads
// holds a number (an integer or a real), or "=" has a free variable alone
// on its left, it is decided straight from the cells, without making the
// goal live: the same verdict, binding and run error as eval_log. Any other
// value is left to eval_log.
struct NumericTest {
  enum class Kind : std::uint8_t { number, var, add, sub, mul, div, neg, abs };
  struct Step {
    Kind kind = Kind::number;
    std::uint32_t var = 0;  // a variable's number in its clause
    const std::string* name = nullptr;
    double number = 0;
  };
  char relation = '=';  // '=', '<' or '>'
  bool or_equal = false;
  std::vector<Step> steps;  // the left side's, then the right side's
  std::uint32_t left_steps = 0;
  std::uint32_t nesting = 0;  // the deepest formula's nodes, root to leaf
};
inline constexpr std::size_t kMaxNumericSteps = 32;

// The test of a condition's argument compiled with numbered variables;
// nothing for any other argument.
std::optional<NumericTest> numeric_test(const detail::PlainNode* argument);

// The test's operands read from its variables' cells (each met already in
// the clause); false when one is not a number, or when the walk would be
// deeper than eval_log takes it (eval_log then decides, with its errors).
struct NumericOperands {
  double values[kMaxNumericSteps];  // per variable step
  bool left_free = false;           // "=" with a free variable on its left
  Live left;
};
bool numeric_operands(const NumericTest& test, detail::NumberedVars& vars, NumericOperands* out);
// The test decided on the operands read; a free left side takes the value
// when it holds. A fault of the arithmetic is the run error eval gives.
bool numeric_holds(const NumericTest& test, const NumericOperands& operands);

// "=" with a variable alone on its left met here for the first time: the
// operands of the right side alone, read as numeric_operands reads them,
// and its value (a fault of the arithmetic the run error eval gives). The
// caller binds the variable to r(value), as numeric_holds binds a free
// left side.
bool numeric_right_operands(const NumericTest& test, detail::NumberedVars& vars, NumericOperands* operands);
double numeric_right_value(const NumericTest& test, const NumericOperands& operands);

// A test whose sides are each one number or one variable (x <= 0, a < b):
// no arithmetic, so no fault. Decided on the cells its variable steps read
// (`cells[k]` for step k), as numeric_operands and numeric_holds decide it;
// nothing where they would not (a value no number, a walk too deep), and
// nothing for a free left side.
bool one_step_sides(const NumericTest& test);
std::optional<bool> one_step_holds(const NumericTest& test, const Live* cells);

}  // namespace lumden::inference
