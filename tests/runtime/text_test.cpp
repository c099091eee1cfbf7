/*
 * Checks the byte-level text helpers for cp1251: case shifting, character classes, splitting off
 * the front token, reading numbers, and conversion to and from UTF-8. Most tests run a table of
 * inputs and expected results through one helper and print the input when a row fails. The helpers
 * have to agree with each other: byte 0x1A, for example, is a blank for the classes, for trimming,
 * for the token splitter and for the number readers. Results must depend on the bytes alone, so
 * one test repeats a few checks under a locale with a decimal comma.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "runtime/text.h"
#include "support/locale.h"

using namespace lumden;

namespace {

// Where char is signed, the byte 0xC0 would compare as -64 and never equal the 192 in a table;
// going through unsigned char keeps codes in 0 to 255.
unsigned char u(char c) { return static_cast<unsigned char>(c); }
char b(int v) { return static_cast<char>(v); }

}  // namespace

TEST(TextCase, OnlyLatinAndCyrillicCapitalsShift) {
  struct Case {
    int upper, lower;
  };
  // Pairs that map onto each other, at the edges of both blocks.
  const std::vector<Case> pairs = {{'A', 'a'}, {'Z', 'z'}, {'M', 'm'}, {0xC0, 0xE0}, {0xDF, 0xFF}, {0xD0, 0xF0}};
  for (const Case& c : pairs) {
    // Each pair is tried in both directions, and each letter also against the shift it has already
    // had, which must leave it alone.
    EXPECT_EQ(u(text::to_lower(b(c.upper))), c.lower) << c.upper;
    EXPECT_EQ(u(text::to_upper(b(c.lower))), c.upper) << c.lower;
    EXPECT_EQ(u(text::to_lower(b(c.lower))), c.lower) << c.lower;
    EXPECT_EQ(u(text::to_upper(b(c.upper))), c.upper) << c.upper;
  }
  // Neighbours of the blocks, the Yo pair outside the block, digits, signs.
  for (int same : std::initializer_list<int>{'@', '[', '`', '{', '0', '_', 0xA8, 0xB8, 0xBF, 0x80, 0x8A, 0x9A, 0, 0x7F}) {
    EXPECT_EQ(u(text::to_lower(b(same))), same) << same;
    EXPECT_EQ(u(text::to_upper(b(same))), same) << same;
  }
  // Exactly 26 + 32 bytes change in each direction.
  int lowered = 0, raised = 0;
  // Going over all 256 bytes catches a stray shift that the samples above do not include. Each
  // comparison adds 0 or 1.
  for (int c = 0; c < 256; ++c) {
    lowered += u(text::to_lower(b(c))) != c;
    raised += u(text::to_upper(b(c))) != c;
  }
  EXPECT_EQ(lowered, 58);
  EXPECT_EQ(raised, 58);

  // The literals are split because a hex escape takes in every hex digit that follows: without the
  // break, B and C would become part of the escape.
  EXPECT_EQ(text::to_lower("\xC0" "BC \xA8-Q"), "\xE0" "bc \xA8-q");
  EXPECT_EQ(text::to_upper("\xE0" "bc \xB8-q"), "\xC0" "BC \xB8-Q");
  EXPECT_EQ(text::to_lower(""), "");
}

TEST(TextClasses, LettersDigitsBlanks) {
  struct Case {
    int c;
    bool letter, digit, blank;
  };
  // Codes 168 and 184, the Yo pair, are letters here although the case functions leave them
  // unchanged. Code 26 is a blank, but 27 and 0 are not.
  const std::vector<Case> cases = {
      {'A', true, false, false},  {'z', true, false, false},  {'_', false, false, false},
      {'0', false, true, false},  {'9', false, true, false},  {'/', false, false, false},
      {128, false, false, false}, {129, false, false, false}, {150, false, false, false},
      {151, false, false, false}, {167, false, false, false}, {168, true, false, false},
      {171, false, false, false}, {184, true, false, false},  {185, false, false, false},
      {191, false, false, false}, {192, true, false, false},  {223, true, false, false},
      {224, true, false, false},  {255, true, false, false},  {' ', false, false, true},
      {'\t', false, false, true},
      {'\n', false, false, true}, {'\v', false, false, true}, {'\f', false, false, true},
      {'\r', false, false, true}, {26, false, false, true},   {27, false, false, false},
      {0, false, false, false},   {0xA0, false, false, false},  // no-break space: neither
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text::is_letter(b(c.c)), c.letter) << c.c;
    EXPECT_EQ(text::is_digit(b(c.c)), c.digit) << c.c;
    EXPECT_EQ(text::is_blank(b(c.c)), c.blank) << c.c;
  }
  // Names (term text, declarations) are ASCII only: a cp1251 letter is none.
  struct NameCase {
    int c;
    bool start, inside;
  };
  // An underscore may start a name although it is not a letter, and a digit may only follow.
  for (const NameCase& c : {NameCase{'a', true, true}, NameCase{'Z', true, true}, NameCase{'_', true, true},
                            NameCase{'7', false, true}, NameCase{'-', false, false}, NameCase{'*', false, false},
                            NameCase{129, false, false}, NameCase{0xE0, false, false}, NameCase{' ', false, false}}) {
    EXPECT_EQ(text::is_name_start(b(c.c)), c.start) << c.c;
    EXPECT_EQ(text::is_name_char(b(c.c)), c.inside) << c.c;
  }
  // Only leading blanks go; the one after "ab" stays. Trimming works on both ends and keeps blanks
  // inside.
  EXPECT_EQ(text::skip_blanks("\x1A \r\nab "), "ab ");
  EXPECT_EQ(text::trim_blanks(" \tab c\r\n"), "ab c");
  EXPECT_EQ(text::trim_blanks(" \t"), "");
}

TEST(TextFrontToken, NumbersWordsAndSingleCharacters) {
  struct Case {
    std::string in;
    std::string token, rest;
  };
  // The rest keeps its leading blanks, and a sign is a token apart from its number. An exponent
  // with "+" is taken only once the number is already a real: "1e+5" stops after "1", while
  // "1.5e+5" is taken whole. 2147483648 does not fit 32 signed bits, so it counts as a real and
  // takes its "e+1" too.
  const std::vector<Case> cases = {
      // words
      {"  abc_1 def", "abc_1", " def"},
      {"x1.5", "x1", ".5"},
      {"_x", "_", "x"},
      {"\xC8\xE2\xE0\xED" "9_", "\xC8\xE2\xE0\xED" "9_", ""},
      {"\xA8\xB8z \xE0", "\xA8\xB8z", " \xE0"},
      {"a\x97" "b", "a", "\x97" "b"},
      {"\xAB\xE0", "\xAB", "\xE0"},
      {"\x85", "\x85", ""},
      // numbers: a fraction or exponent only with a digit (or "-" and a digit) behind
      {"12abc", "12", "abc"},
      {"3.5.", "3.5", "."},
      {"3.", "3", "."},
      {"3.x", "3", ".x"},
      {"1e5x", "1e5", "x"},
      {"1E-5 ", "1E-5", " "},
      {"1e+5", "1", "e+5"},
      {"1e-x", "1", "e-x"},
      {"1.5e+5", "1.5e+5", ""},
      {"1.5e", "1.5", "e"},
      {"2.5e-3.1", "2.5e-3", ".1"},
      // hex and octal
      {"0x1Fg", "0x1F", "g"},
      {"0xg", "0", "xg"},
      {"0o17 8", "0o17", " 8"},
      {"0o8", "0", "o8"},
      // too long for 32 bits: read as a real
      {"2147483647e+1", "2147483647", "e+1"},
      {"2147483648e+1", "2147483648e+1", ""},
      {"99999999999", "99999999999", ""},
      // any other character is a token of its own
      {"-5", "-", "5"},
      {"\"q\"", "\"", "q\""},
      {"\x1A\v#x", "#", "x"},
      {"..", ".", "."},
  };
  for (const Case& c : cases) {
    auto t = text::front_token(c.in);
    // Fatal on failure, because the lines below dereference the result.
    ASSERT_TRUE(t) << c.in;
    EXPECT_EQ(t->first, c.token) << c.in;
    EXPECT_EQ(t->second, c.rest) << c.in;
  }
  for (std::string blanks : {"", " ", " \t\n\v\f\r\x1A"}) EXPECT_FALSE(text::front_token(blanks)) << blanks.size();
}

TEST(TextNumbers, IntegerReading) {
  struct Case {
    std::string in;
    std::optional<std::int32_t> value;
  };
  // The sign comes before the base prefix and counts in the range check, so -2147483648 is read
  // but 2147483648 is not. 0x80000000 is refused rather than wrapped to a negative number. Leading
  // zeros stay decimal, and the prefixes must be lower case.
  const std::vector<Case> cases = {
      {"42", 42},
      {" -42 ", -42},
      {"+7", 7},
      {"\t12\r\n", 12},
      {"007", 7},
      {"0x1F", 31},
      {"0xff", 255},
      {"-0x10", -16},
      {"0o17", 15},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"0x7FFFFFFF", 2147483647},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"0x80000000", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"-", std::nullopt},
      {"0x", std::nullopt},
      {"0o8", std::nullopt},
      {"0X1F", std::nullopt},
      {"12a", std::nullopt},
      {"1 2", std::nullopt},
      {"- 5", std::nullopt},
      {"1.0", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(text::str_to_int(c.in), c.value) << '"' << c.in << '"';
}

TEST(TextNumbers, RealReading) {
  struct Case {
    std::string in;
    std::optional<double> value;
  };
  // A point needs digits on both sides, and overflow gives no value instead of infinity. "1e+2" is
  // read whole here, though the token splitter would stop after "1".
  const std::vector<Case> cases = {
      {"2.5", 2.5},        {" -2.5e3 ", -2500.0}, {"3", 3.0},           {"1E-2", 0.01},
      {"+1.5", 1.5},       {"0.1", 0.1},          {"\r\n7\x1A", 7.0},   {"1e+2", 100.0},
      {"1e400", std::nullopt}, {".5", std::nullopt},  {"5.", std::nullopt},  {"inf", std::nullopt},
      {"nan", std::nullopt},   {"1e", std::nullopt},  {"0x1p3", std::nullopt}, {"1.5x", std::nullopt},
      {"", std::nullopt},      {"1,5", std::nullopt}, {"--1", std::nullopt}, {"1 .5", std::nullopt},
  };
  // The comparison is exact, so "0.1" must give the very double that the compiler makes of 0.1.
  for (const Case& c : cases) EXPECT_EQ(text::str_to_real(c.in), c.value) << '"' << c.in << '"';
}

TEST(TextNumbers, IndependentOfTheProcessLocale) {
  lumden::testing::DecimalCommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << "no locale with a decimal comma is installed";
  EXPECT_EQ(text::str_to_real("2.5"), 2.5);
  EXPECT_FALSE(text::str_to_real("2,5"));
  EXPECT_EQ(text::to_lower("\xC0"), "\xE0");
  EXPECT_TRUE(text::is_letter('\xE0'));
  // In cp1251 0xAA is the Ukrainian capital Ye, which the letter class leaves out.
  EXPECT_FALSE(text::is_letter('\xAA'));
}

TEST(TextUtf8, Cp1251ToUtf8AndBack) {
  EXPECT_EQ(text::cp1251_to_utf8("\xC0\xFF\xA8\xB8\x88\xB9 a"), "АяЁё€№ a");
  EXPECT_EQ(text::utf8_to_cp1251("АяЁё€№ a—«»"), "\xC0\xFF\xA8\xB8\x88\xB9 a\x97\xAB\xBB");
  // Every byte survives the round trip, the unassigned 0x98 too.
  std::string all;
  // The string starts with a zero byte, so the conversions must go by length and not stop at a
  // terminator.
  for (int c = 0; c < 256; ++c) all.push_back(b(c));
  EXPECT_EQ(text::utf8_to_cp1251(text::cp1251_to_utf8(all)), all);
  EXPECT_EQ(text::cp1251_to_utf8("\x98"), "\xC2\x98");

  struct Case {
    std::string utf8, cp1251;
  };
  // A well-formed character without a cp1251 byte gives one question mark, however many bytes it
  // takes: the four-byte one gives "?". Malformed input gives one for each bad byte, so the
  // surrogate gives three. A plain character after a cut sequence is kept.
  const std::vector<Case> unmappable = {
      {"日本", "??"},              // no cp1251 byte
      {"\xF0\x9F\x98\x80!", "?!"},  // outside the BMP
      {"\xFF", "?"},                // no UTF-8 lead byte
      {"\xC0\x80", "??"},           // overlong
      {"\xED\xA0\x80", "???"},      // a surrogate
      {"\xD0", "?"},                // cut short at the end
      {"\xD0" "A", "?A"},           // cut short by a plain character
      {"\x80z", "?z"},              // a stray continuation byte
  };
  for (const Case& c : unmappable) EXPECT_EQ(text::utf8_to_cp1251(c.utf8), c.cp1251) << c.utf8;
}
