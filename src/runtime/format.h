// The run-time's format strings, independent of the process locale.
//
//   format("%15.15s%10.10s", {name, value})
//   format("Found % records in %s.", {count, file})
//
// A field is "%", flags, a width, a precision and a conversion letter, all but
// the "%" optional:
//   flags      "-" left-justifies in the width, "0" pads a number with zeros
//              after its sign (ignored with "-");
//   width      the least number of characters, padded with blanks in front;
//   precision  "." and digits: cuts a string (and a term's text) to that many
//              characters, gives a number as many digits as below;
//   letter     none: any value, as its text (a string as its characters, an
//                    integer in decimal, a real in the %g form, or with a
//                    precision in fixed form with that many decimals, a term
//                    as its term text; a string, integer, real or character
//                    term as its value);
//              "s":  the same as no letter;
//              "d":  an integer in decimal (a real is truncated toward zero;
//                    a precision is the least number of digits);
//              "g", "lg": a number with six significant digits (or the
//                    precision), the shorter of fixed and exponent form, as
//                    C's %g does it: 5.0 gives "5", 2.5 gives "2.5";
//              "e", "le": a number in exponent form with ten significant
//                    digits (a precision is the digits after the point), "E",
//                    the sign and at least two exponent digits: 1.234500000E+02;
//              "f", "lf": a number in fixed form, six decimals or the precision;
//   "%%" is a percent sign. Any other character after a field is itself.
// A value that a numeric letter cannot take (a string given to "d") is
// written as with no letter. A field without a value left writes nothing;
// values beyond the fields are ignored.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "runtime/term.h"

namespace lumden {

class FormatArg {
 public:
  template <std::integral I>
    requires(!std::same_as<I, bool> && !std::same_as<I, char>)
  FormatArg(I v) : v_(static_cast<std::int64_t>(v)) {}  // NOLINT: implicit by design
  FormatArg(char c) : v_(std::string(1, c)) {}          // NOLINT
  FormatArg(double v) : v_(v) {}                        // NOLINT
  FormatArg(const char* s) : v_(std::string(s)) {}      // NOLINT
  FormatArg(std::string_view s) : v_(std::string(s)) {}  // NOLINT
  FormatArg(const std::string& s) : v_(s) {}            // NOLINT
  FormatArg(Term t) : v_(std::move(t)) {}               // NOLINT

  using Value = std::variant<std::int64_t, double, std::string, Term>;
  const Value& value() const { return v_; }

 private:
  Value v_;
};

std::string format(std::string_view fmt, std::initializer_list<FormatArg> args);
std::string format(std::string_view fmt, const std::vector<FormatArg>& args);

// A real as the run-time writes it without a format: the %g form, six
// significant digits (2.5, 5, 1e+20, 1.23457e-05).
std::string real_text(double v);

}  // namespace lumden
