// The argument lists of the built-in functions and their values.
//
// A function gets its arguments as a live list, each cell free or bound.
// match() takes the list apart by a pattern, unifying as the function's
// clause head would: a free list cell becomes the shape the pattern needs
// (a further element, or the end of the list); a free element becomes the
// alternative the pattern demands with a fresh value, s(_), i(_) or r(_),
// or the demanded constant string; an element of another alternative, a
// string other than the demanded one, or a list of another length, fails.
//
//   auto a = match(args, {Arg::num()});            // #exp(2), #exp(2.5)
//   if (!a) return std::nullopt;                   // not this clause
//   double x = num_value((*a)[0]);                 // a free value: run error 1040
//   return real_result(std::exp(x));
//
// The values are read by the *_value helpers, which raise the run error
// of a free value, 1040, when the value is still free: the only error the
// table raises by itself. Results are made by the *_result helpers; a
// function that acts rather than computes gives empty_result(), the empty
// string s("").
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "inference/live.h"

namespace lumden::functions {

using inference::Live;

struct Arg {
  enum Kind { kStr, kInt, kReal, kNum, kAny };
  Kind kind = kAny;
  const char* constant = nullptr;  // with kStr: the string demanded

  static Arg str() { return {kStr}; }
  static Arg integer() { return {kInt}; }
  static Arg real() { return {kReal}; }
  static Arg num() { return {kNum}; }  // i or r; a free element becomes r(_)
  static Arg any() { return {kAny}; }
  static Arg literal(const char* text) { return {kStr, text}; }
};

// The elements of the list, each dereferenced, when it matches the pattern.
std::optional<std::vector<Live>> match(Live args, std::initializer_list<Arg> pattern);
// Every element of a list of any length ("any number of terms"); a free end
// closes the list. Nothing when the argument is no list.
std::optional<std::vector<Live>> elements(Live args);

// The value of s(S), i(N), r(R); a free value is run error 1040.
const std::string& str_value(Live element);
std::int32_t int_value(Live element);
// int_to_re: i(N) as a real, or r(R); 1040 for a free value. Nothing when
// the element is neither.
std::optional<double> num_value(Live element);
// The element is s(_), i(_) or r(_) with a free value (a reading mode).
bool value_free(Live element);

Live str_result(std::string_view text);
Live int_result(std::int32_t i);
Live real_result(double r);
Live empty_result();

// Binds the value slot of a free i(_) element; false when it is bound to
// another number.
bool bind_int(Live element, std::int32_t value);

}  // namespace lumden::functions
