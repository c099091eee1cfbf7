// Numbers written in words: the value of one word, and the compounds of two
// words or more with the text left after them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/text.h"
#include "terms/number_words.h"

namespace lumden {
namespace {

std::string value_text(const std::optional<std::int32_t>& v) { return v ? std::to_string(*v) : "none"; }

TEST(NumberWords, EachWordHasItsValueAndNoOtherWordHasOne) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"zero", "0"},       {"one", "1"},        {"two", "2"},          {"three", "3"},        {"four", "4"},
      {"five", "5"},       {"six", "6"},        {"seven", "7"},        {"eight", "8"},        {"nine", "9"},
      {"ten", "10"},       {"eleven", "11"},    {"twelve", "12"},      {"thirteen", "13"},    {"fourteen", "14"},
      {"fifteen", "15"},   {"sixteen", "16"},   {"seventeen", "17"},   {"eighteen", "18"},    {"nineteen", "19"},
      {"twenty", "20"},    {"thirty", "30"},    {"forty", "40"},       {"fifty", "50"},       {"sixty", "60"},
      {"seventy", "70"},   {"eighty", "80"},    {"ninety", "90"},      {"hundred", "100"},    {"thousand", "1000"},
      {"million", "1000000"},
      // Words that hold or resemble a number word, plurals and ordinals are none.
      {"someone", "none"}, {"tone", "none"},    {"anyone", "none"},    {"often", "none"},     {"twenties", "none"},
      {"hundreds", "none"}, {"first", "none"},  {"second", "none"},    {"forty_two", "none"}, {"fourty", "none"},
      {"a", "none"},       {"dozen", "none"},   {"billion", "none"},   {"", "none"},
      {"twentyone", "none"}, {"o", "none"},     {"Z", "none"},         {"\xC0\xE1", "none"},
      // Any case: the tokenizer has taken the capitalised ones for names.
      {"Two", "2"},        {"HUNDRED", "100"},
  };
  for (const auto& [word, value] : cases) EXPECT_EQ(value_text(number_word(word)), value) << word;
}

// The compound at the front of a text: its value and what is left, or "none".
std::string compound_of(const std::string& text) {
  auto first = text::front_token(text);
  if (!first) return "none";
  auto c = number_compound(first->first, first->second);
  return c ? std::to_string(c->value) + " |" + std::string(c->rest) : "none";
}

TEST(NumberWords, CompoundsSpellOneNumberAndStopWhereTheNumberEnds) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"twenty-one cats", "21 | cats"},
      {"twenty one cats", "21 | cats"},
      {"ninety-nine.", "99 |."},
      {"two hundred cats", "200 | cats"},
      {"hundred and five", "105 |"},
      {"one hundred and five books", "105 | books"},
      {"two hundred five", "205 |"},
      {"nineteen hundred and ninety-nine", "1999 |"},
      {"twelve hundred", "1200 |"},
      {"three thousand five hundred dollars", "3500 | dollars"},
      {"thousand five hundred", "1500 |"},
      {"two thousand and twenty", "2020 |"},
      {"five hundred thousand", "500000 |"},
      {"one hundred and fifty thousand", "150000 |"},
      {"two million three hundred thousand", "2300000 |"},
      {"nine hundred ninety-nine million nine hundred ninety-nine thousand nine hundred ninety-nine",
       "999999999 |"},
      {"two-hundred-and-five", "205 |"},
      {"twenty\tone\r\nmen", "21 |\r\nmen"},
      {"tWENTY-oNE", "21 |"},
      // A capitalised word is a name.
      {"Twenty one", "none"},
      {"tWENTY ONE", "none"},
      // A word that does not go on with the number ends it before itself.
      {"twenty-one-two", "21 |-two"},
      {"two hundred and John", "200 | and John"},
      {"two hundred and", "200 | and"},
      {"two hundred and thousand", "200 | and thousand"},
      {"twenty thousand hundred", "20000 | hundred"},
      {"two thousand thousand", "2000 | thousand"},
      {"two thousand million", "2000 | million"},
      {"nineteen hundred thousand", "1900 | thousand"},
      {"one hundred hundred", "100 | hundred"},
      {"twenty-One", "none"},
      // No compound: one word alone, words that spell no number together,
      // a hyphen that does not join, and "and" between small numbers.
      {"one", "none"},
      {"one cat", "none"},
      {"five", "none"},
      {"one two", "none"},
      {"twenty twenty", "none"},
      {"five twenty", "none"},
      {"ten five", "none"},
      {"twelve one", "none"},
      {"three and four", "none"},
      {"zero one", "none"},
      {"one zero", "none"},
      {"twenty - one", "none"},
      {"twenty -one", "none"},
      {"twenty- one", "none"},
      {"twenty-niner", "none"},
      {"forty-", "none"},
      {"no-one", "none"},
      {"someone hundred", "none"},
      {"twenty_one", "none"},
  };
  for (const auto& [text, result] : cases) EXPECT_EQ(compound_of(text), result) << text;
}

}  // namespace
}  // namespace lumden
