// The arithmetic functions, row by row: value, failure or run error.
#include <cmath>

#include "functions/arithmetic.h"
#include "functions_fixture.h"
#include "terms/sentence_types.h"

namespace lumden::functions::testing {
namespace {

class Arithmetic : public FunctionsTest {};

struct Row {
  const char* name;
  Terms args;
  const char* result;  // the result's text, "fails", or "error N"
};

TEST_F(Arithmetic, TheTable) {
  // round takes halves upwards: 2.5 gives 3.0 and -2.5 gives -2.0, while -2.6 gives -3.0. trunc
  // cuts towards zero and must fit a 32-bit integer, so -2147483648 passes and 3.0e10 is an error.
  // pw with exponent 0 answers 1.0 even for a free base, which is an error with exponent 2.
  const Row rows[] = {
      {"exp", {si(0)}, "r(1.0)"},
      {"exp", {si(1)}, "r(2.718281828459045)"},
      {"exp", {sr(1.0)}, "r(2.718281828459045)"},
      {"exp", {si(1000)}, "error 1030"},
      {"log", {si(100)}, "r(2.0)"},
      {"ln", {si(1)}, "r(0.0)"},
      {"ln", {si(0)}, "error 1033"},
      {"log", {sr(0.0)}, "error 1033"},
      {"ln", {si(-1)}, "error 1050"},
      {"asin", {si(1)}, "error 1033"},
      {"asin", {si(-1)}, "error 1033"},
      {"asin", {si(2)}, "error 1050"},
      {"sin", {si(0)}, "r(0.0)"},
      {"cos", {si(0)}, "r(1.0)"},
      {"tan", {si(0)}, "r(0.0)"},
      {"atan", {si(1)}, "r(0.7853981633974483)"},
      {"round", {sr(2.5)}, "r(3.0)"},
      {"round", {sr(-2.5)}, "r(-2.0)"},
      {"round", {sr(-2.6)}, "r(-3.0)"},
      {"round", {si(7)}, "r(7.0)"},
      {"trunc", {sr(-2.7)}, "i(-2)"},
      {"trunc", {sr(2.7)}, "i(2)"},
      {"trunc", {sr(3.0e10)}, "error 1031"},
      {"trunc", {sr(-2147483648.0)}, "i(-2147483648)"},
      {"pw", {si(2), si(10)}, "r(1024.0)"},
      {"pw", {si(2), si(-2)}, "r(0.25)"},
      {"pw", {si(-2), si(3)}, "r(-8.0)"},
      {"pw", {si(5), si(0)}, "r(1.0)"},
      {"pw", {si(5), sr(0.0)}, "r(1.0)"},
      {"pw", {si(4), sr(0.5)}, "r(2.0)"},
      // Zero to a positive real power is 0.0; a negative base has no real power.
      {"pw", {si(0), sr(2.5)}, "r(0.0)"},
      {"pw", {si(0), sr(-1.5)}, "error 1032"},
      {"pw", {si(-8), sr(0.5)}, "error 1050"},
      {"pw", {si(0), si(-1)}, "error 1032"},
      {"pw", {si(10), si(400)}, "error 1030"},
      {"pw", {si(2), ss("a")}, "fails"},
      {"pw", {ss("a"), si(2)}, "fails"},
      {"pw", {si(2)}, "fails"},
      {"pw", {sv("B"), si(2)}, "error 1040"},
      {"pw", {sv("B"), si(0)}, "r(1.0)"},
      {"exp", {si(1), si(2)}, "fails"},
      {"sin", {ss("x")}, "fails"},
  };
  // outcome turns a run error into text, so a row that raises one is compared like the others and
  // the loop goes on.
  for (const Row& r : rows) EXPECT_EQ(outcome(r.name, r.args), r.result) << r.name << term_text(t::l(r.args));
}

TEST_F(Arithmetic, AsinIsComputedFromTheArcTangent) {
  // Calls the function directly instead of through call(), because the number itself is needed for
  // a comparison with a tolerance.
  Live list = *inference::unify_terml1(t::l({sr(0.5)}), env_);
  auto r = call_func("asin", list);
  ASSERT_TRUE(r);
  const double v = inference::refre_re(inference::slot(inference::deref(*r), 0));
  // The tolerance is the gap to the next double, so the result may be off by one last place.
  EXPECT_NEAR(v, 0.5235987755982988, std::nextafter(0.5235987755982988, 1.0) - 0.5235987755982988);
}

TEST_F(Arithmetic, AFreeExponentIsTakenAsZero) {
  EXPECT_EQ(call("pw", {si(2), sv("E")}), "r(1.0)");
  // The call also binds the variable, and to a real zero, not an integer one.
  EXPECT_EQ(var("E"), "r(0.0)");
}

TEST_F(Arithmetic, TheIntegerPowerIsAProductFromTheLeft) {
  // Compared exactly, since another order of multiplying could round differently. With exponent 1
  // the base comes back unmultiplied.
  EXPECT_EQ(calc_pw1(1.1, 3, 1.1), (1.1 * 1.1) * 1.1);
  EXPECT_EQ(calc_pw1(-3.0, 1, -3.0), -3.0);
  EXPECT_EQ(conv_val1(t::f(alt::i, {t::i(4)})), 4.0);
  EXPECT_EQ(conv_val1(t::f(alt::r, {t::r(2.5)})), 2.5);
  EXPECT_EQ(conv_val1(t::f(alt::t, {t::s("x")})), std::nullopt);
}

}  // namespace
}  // namespace lumden::functions::testing
