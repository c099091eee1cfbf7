#include "functions/arithmetic.h"

#include <cmath>
#include <limits>

#include "functions/args.h"
#include "functions/table.h"
#include "inference/eval.h"
#include "runtime/errors.h"
#include "terms/sentence_types.h"

namespace lumden::functions {

using namespace inference;

namespace {

// No infinity or NaN leaves a function: they are the run errors the
// expressions raise for the same faults.
double checked(double r) {
  if (std::isnan(r)) throw RunError(inference::err_code::kInvalidOperation);
  if (std::isinf(r)) throw RunError(inference::err_code::kOverflow);
  return r;
}

double ln(double x) {
  if (x == 0.0) throw RunError(inference::err_code::kUnderflow);
  if (x < 0.0 || std::isnan(x)) throw RunError(inference::err_code::kInvalidOperation);
  return checked(std::log(x));
}

double log10_checked(double x) {
  if (x == 0.0) throw RunError(inference::err_code::kUnderflow);
  if (x < 0.0 || std::isnan(x)) throw RunError(inference::err_code::kInvalidOperation);
  return checked(std::log10(x));
}

// The arc sine from the arc tangent, the logarithm and the exponential, in
// this order of operations.
double asin_by_atan(double x) { return checked(std::atan(x / checked(std::exp(0.5 * ln(1.0 - x * x))))); }

std::int32_t trunc_int(double x) {
  const double t = std::trunc(x);
  if (!(t >= -2147483648.0 && t <= 2147483647.0)) throw RunError(err_code::kIntRange);
  return static_cast<std::int32_t>(t);
}

// A function of one number with a real result.
void one_real(const char* name, double (*f)(double)) {
  register_func(name, [f](Live args) -> std::optional<Live> {
    auto a = match(args, {Arg::num()});
    if (!a) return std::nullopt;
    auto x = int_to_re((*a)[0]);
    if (!x) return std::nullopt;
    return real_result(f(*x));
  });
}

}  // namespace

std::optional<double> int_to_re(Live number) { return num_value(number); }

double calc_pw1(double x, long long n, double acc) {
  for (; n > 1; --n) {
    acc *= x;
    // Nothing changes a product that is zero, and one that has overflowed
    // is an error at once instead of after the remaining rounds.
    if (acc == 0.0) break;
    if (std::isinf(acc)) throw RunError(inference::err_code::kOverflow);
  }
  return checked(acc);
}

namespace {

std::optional<double> calc_pw_int(Live base, long long n) {
  if (n == 0) return 1.0;
  if (n > 0) {
    auto x = int_to_re(base);
    if (!x) return std::nullopt;
    return calc_pw1(*x, n, *x);
  }
  auto p = calc_pw_int(base, -n);
  if (!p) return std::nullopt;
  if (*p == 0.0) throw RunError(inference::err_code::kDivideByZero);
  return checked(1.0 / *p);
}

}  // namespace

std::optional<double> calc_pw(Live base, Live exponent) {
  exponent = deref(exponent);
  if (is_struct(exponent, Alt::r)) {
    Live value = deref(slot(exponent, 0));
    // A free exponent is taken as 0.0.
    if (is_unbound(value)) {
      bind(value, c_real(0.0));
      return 1.0;
    }
    const double r = refre_re(value);
    if (r == 0.0) return 1.0;
    auto x = int_to_re(base);
    if (!x) return std::nullopt;
    // exp(ln(X) * R) has no value for X <= 0: zero to a positive power is
    // 0.0, to a negative one a division by zero, and a negative base has no
    // real power.
    if (*x == 0.0) {
      if (r > 0.0) return 0.0;
      throw RunError(inference::err_code::kDivideByZero);
    }
    if (*x < 0.0) throw RunError(inference::err_code::kInvalidOperation);
    return checked(std::exp(ln(*x) * r));
  }
  if (is_struct(exponent, Alt::i)) return calc_pw_int(base, refint_int(deref(slot(exponent, 0))));
  return std::nullopt;
}

std::optional<double> conv_val1(const Term& token) {
  if (token.is(alt::i, 1) && token.arg(0).is_int()) return static_cast<double>(token.arg(0).as_int());
  if (token.is(alt::r, 1) && token.arg(0).is_real()) return token.arg(0).as_real();
  return std::nullopt;
}

void install_arithmetic() {
  for (const char* name : {"exp", "ln", "log", "pw", "sin", "asin", "cos", "tan", "atan", "round", "trunc"})
    forget_func(name);
  one_real("exp", [](double x) { return checked(std::exp(x)); });
  one_real("ln", ln);
  one_real("log", log10_checked);
  register_func("pw", [](Live args) -> std::optional<Live> {
    auto a = match(args, {Arg::num(), Arg::num()});
    if (!a) return std::nullopt;
    auto p = calc_pw((*a)[0], (*a)[1]);
    if (!p) return std::nullopt;
    return real_result(*p);
  });
  one_real("sin", [](double x) { return checked(std::sin(x)); });
  one_real("asin", asin_by_atan);
  one_real("cos", [](double x) { return checked(std::cos(x)); });
  one_real("tan", [](double x) { return checked(std::tan(x)); });
  one_real("atan", [](double x) { return checked(std::atan(x)); });
  one_real("round", [](double x) { return checked(std::floor(x + 0.5)); });
  register_func("trunc", [](Live args) -> std::optional<Live> {
    auto a = match(args, {Arg::num()});
    if (!a) return std::nullopt;
    auto x = int_to_re((*a)[0]);
    if (!x) return std::nullopt;
    return int_result(trunc_int(*x));
  });
}

}  // namespace lumden::functions
