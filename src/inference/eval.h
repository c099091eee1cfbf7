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

#include <optional>
#include <string>

#include "inference/live.h"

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

}  // namespace lumden::inference
