/*
 * Checks how format turns a pattern and a list of values into text, and how real_text prints a
 * real by itself. Most tests are tables of pattern, values and expected text run through one
 * helper, so a new case is one more row. The expected texts resemble C's printf but differ in
 * places, such as a field without a conversion letter, which the tables pin down. The last test
 * repeats a few conversions under a locale with a decimal comma.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/format.h"
#include "runtime/term_text.h"
#include "support/locale.h"

using namespace lumden;

namespace {

// The values may be numbers, characters, strings or terms, mixed in one list.
struct Case {
  std::string fmt;
  std::vector<FormatArg> args;
  std::string expected;
};

void check_all(const std::vector<Case>& cases) {
  // The pattern is printed on failure, since all rows share this one line.
  for (const Case& c : cases) EXPECT_EQ(format(c.fmt, c.args), c.expected) << '"' << c.fmt << '"';
}

}  // namespace

TEST(Format, AnyValueStringsAndWidths) {
  Term f = t::f("rct", {t::i(1), t::s("a")});
  // Precision depends on the value: it cuts text, so "%.4" of the term gives "rct(", but sets the
  // decimals of a real, so "%12.3" of 1234.5 gives 1234.500 padded to twelve.
  check_all({
      {"%15.15s%10.10s", {"abc", "defghijklmnop"}, "            abcdefghijklm"},
      {"%15.15s|", {"a text longer than fifteen"}, "a text longer t|"},
      {"%-5s|%5s|", {"ab", "cd"}, "ab   |   cd|"},
      {"%10|", {42}, "        42|"},
      {"%-10|", {-42}, "-42       |"},
      {"[%]", {"x y"}, "[x y]"},
      {"[%]", {42}, "[42]"},
      {"[%]", {2.5}, "[2.5]"},
      {"[%]", {5.0}, "[5]"},
      {"[%s]", {7}, "[7]"},
      {"[%s]", {0.1}, "[0.1]"},
      {"[%]", {f}, "[rct(1,\"a\")]"},
      {"[%.4]", {f}, "[rct(]"},
      {"[%]", {t::s("plain")}, "[plain]"},
      {"[%]", {Term::chr('q')}, "[q]"},
      {"[%]", {t::i(-3)}, "[-3]"},
      {"[%]", {t::r(2.5)}, "[2.5]"},
      {"[%]", {'c'}, "[c]"},
      {"%12.3|", {1234.5}, "    1234.500|"},
      {"%.0|", {2.5}, "2|"},
      {"\xC0%s\xFF", {"\xE0\xB8"}, "\xC0\xE0\xB8\xFF"},
  });
}

TEST(Format, FieldSyntaxAndArguments) {
  // Values are used up in order. A field without a value prints nothing, and values left over are
  // dropped without an error.
  check_all({
      {"100%%", {}, "100%"},
      {"%d%%", {50}, "50%"},
      {"% done.", {3}, "3 done."},    // a "." without digits is no precision
      {"%x", {5}, "5x"},              // no conversion letter: the value, then "x"
      {"%ls", {"a"}, "al" "s"},       // "l" only before d, g, e or f
      {"%s and %s.", {"a"}, "a and ."},  // no value left: nothing
      {"%s", {"a", "b"}, "a"},        // values beyond the fields are ignored
      {"no fields", {1}, "no fields"},
      {"%", {}, ""},
      {"end %", {1}, "end 1"},
  });
}

TEST(Format, Integers) {
  // Reals lose their fraction toward zero, so -3.99 gives -3. Zero padding goes after the sign,
  // which counts in the width: -42 in five places is -0042. A "-" flag cancels zero padding, and
  // text given to "%d" is printed as it is.
  check_all({
      {"%d", {42}, "42"},
      {"%d", {-2147483647 - 1}, "-2147483648"},
      {"%d", {3.99}, "3"},
      {"%d", {-3.99}, "-3"},
      {"%d", {t::r(7.7)}, "7"},
      {"%d", {t::i(12)}, "12"},
      {"%5d|", {42}, "   42|"},
      {"%-5d|", {42}, "42   |"},
      {"%05d", {-42}, "-0042"},
      {"%05d", {42}, "00042"},
      {"%-05d|", {7}, "7    |"},
      {"%.3d", {5}, "005"},
      {"%ld", {9}, "9"},
      {"%d", {"abc"}, "abc"},
      {"%3d", {"abcd"}, "abcd"},
  });
}

TEST(Format, RealsInGExponentAndFixedForm) {
  // "%e" has nine decimals unless told otherwise, a capital E and at least two exponent digits.
  // "%g" keeps six significant digits and a small e, so 1234567 becomes 1.23457e+06.
  check_all({
      {"%g", {5.0}, "5"},
      {"%g", {2.5}, "2.5"},
      {"%lg", {2.5}, "2.5"},
      {"%g", {7}, "7"},
      {"%g", {t::i(7)}, "7"},
      {"%g", {1e20}, "1e+20"},
      {"%g", {0.0001}, "0.0001"},
      {"%g", {0.00001}, "1e-05"},
      {"%g", {123456.0}, "123456"},
      {"%g", {1234567.0}, "1.23457e+06"},
      {"%g", {1.0 / 3.0}, "0.333333"},
      {"%g", {-0.5}, "-0.5"},
      {"%.3g", {3.14159}, "3.14"},
      {"%8g|", {2.5}, "     2.5|"},
      {"%08g", {-2.5}, "-00002.5"},
      {"%e", {123.45}, "1.234500000E+02"},
      {"%e", {-0.5}, "-5.000000000E-01"},
      {"%e", {3}, "3.000000000E+00"},
      {"%e", {1e-300}, "1.000000000E-300"},
      {"%le", {1.0}, "1.000000000E+00"},
      {"%-e|", {1.0}, "1.000000000E+00|"},
      {"%-18e|", {123.45}, "1.234500000E+02   |"},
      {"%18e|", {123.45}, "   1.234500000E+02|"},
      {"%.2e", {123.45}, "1.23E+02"},
      {"%f", {2.5}, "2.500000"},
      {"%.2f", {2.345}, "2.35"},
      {"%08.3f", {-3.14159}, "-003.142"},
      {"%g", {"text"}, "text"},
  });
}

TEST(Format, RealText) {
  struct R {
    double v;
    const char* text;
  };
  // Rounding to six digits comes before the choice of form: 999999.5 rounds up to 1000000, which
  // needs seven digits and is therefore printed as 1e+06.
  for (const R& r : std::vector<R>{{5.0, "5"},
                                  {2.5, "2.5"},
                                  {-2.5, "-2.5"},
                                  {0.0, "0"},
                                  {100000.0, "100000"},
                                  {1e6, "1e+06"},
                                  {1e20, "1e+20"},
                                  {1.0 / 3.0, "0.333333"},
                                  {1.23456789e-5, "1.23457e-05"},
                                  {99999.95, "99999.9"},
                                  {999999.5, "1e+06"}})
    EXPECT_EQ(real_text(r.v), r.text) << r.text;
}

TEST(Format, IndependentOfTheProcessLocale) {
  lumden::testing::DecimalCommaLocale comma;
  // Without such a locale installed the comparison would prove nothing, so the test is skipped.
  if (!comma.active()) GTEST_SKIP() << "no locale with a decimal comma is installed";
  EXPECT_EQ(format("%g %e %12.3 %d", {2.5, 2.5, 1234.5, 1234567}), "2.5 2.500000000E+00     1234.500 1234567");
  EXPECT_EQ(real_text(0.5), "0.5");
}
