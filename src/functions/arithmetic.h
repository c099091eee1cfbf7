// The arithmetic functions: exp, ln, log, pw, sin, asin, cos, tan, atan,
// round and trunc. Each takes number terms, i(N) or r(R), converts them to
// reals first and gives r(R), but trunc, which gives i(N). Angles are in
// radians.
//
//   #exp(1)        r(2.718281828459045)
//   #round(-2.5)   r(-2.0)    (floor(x + 0.5): halves go up)
//   #trunc(-2.7)   i(-2)
//   #pw(2, -2)     r(0.25)    (an integer power is N - 1 multiplications)
//
// A fault of the real arithmetic is a run error, never an infinity or NaN
// carried on: the logarithm of zero 1033 (also asin of 1 and -1, whose
// formula takes it), of a negative number 1050, an overflow 1030, a
// division by zero 1032 (a negative power of zero), an integer out of the
// 32-bit range 1031 (trunc).
#pragma once

#include <optional>

#include "inference/live.h"
#include "runtime/term.h"

namespace lumden::functions {

namespace err_code {
inline constexpr int kIntRange = 1031;  // a real converted to an integer is out of range
}  // namespace err_code

void install_arithmetic();

// int_to_re: i(N) or r(R) as a real; nothing for another alternative; a
// free value is run error 1040.
std::optional<double> int_to_re(inference::Live number);
// calc_pw: the base (read only when a case needs it, so a free base with
// the exponent 0 gives 1.0) to the power of the exponent term; nothing when
// the exponent is no number.
std::optional<double> calc_pw(inference::Live base, inference::Live exponent);
// calc_pw1: the product of n factors x, formed from the left (n >= 1).
double calc_pw1(double x, long long n, double acc);
// conv_val1: a number token i(N) or r(R) as a real; nothing for other tokens.
std::optional<double> conv_val1(const Term& token);

}  // namespace lumden::functions
