// Numbers written in words. A number word is one of
//
//   zero, one .. nineteen, twenty thirty .. ninety, hundred, thousand, million
//
// and a number compound is two or more of them that spell one number, joined
// by blanks or by a hyphen with nothing around it:
//
//   "twenty-one" 21, "twenty one" 21, "two hundred" 200, "hundred and five"
//   105, "nineteen hundred and ninety-nine" 1999, "three thousand five
//   hundred" 3500, "a thousand" is the article and 1000, "two million" 2000000
//
// A tens word takes one unit after it; "hundred" multiplies what stands
// before it in its group (1 to 99, nothing: 1 at the front only); "thousand"
// and "million" multiply the group before them (1 to 999), "million" before
// "thousand"; "and" may stand after "hundred", "thousand" or "million" when
// the rest is below a hundred ("two hundred and five"). "zero" stands alone.
// Words that do not continue the number end it: "one two" is two numbers,
// "twenty twenty" too, and "no-one" or "twenty-niner" are no compound.
//
// The tokenizer makes a compound one number token, as its digits would be;
// a single number word stays a word (it is also a noun: "the meeting starts
// at five", "John is twenty", "the big one"), which the determiner and the
// formula read as its number where a number stands ("two cats", "X > five").
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace lumden {

// The value of one number word, in any case; nothing for any other word.
std::optional<std::int32_t> number_word(std::string_view word);

// The number compound that begins with `first` (a word as typed, not a
// capitalised name) and goes on in `rest`, the text after it: its value and
// the text after its last word. Nothing when `first` and what follows spell
// no compound of two words or more.
struct NumberCompound {
  std::int32_t value = 0;
  std::string_view rest;
};
std::optional<NumberCompound> number_compound(std::string_view first, std::string_view rest);

}  // namespace lumden
