/*
 * Classifies, tokenises, parses and converts single-byte cp1251 text without consulting the
 * locale. The number helpers at the top are shared: front_token uses them to find where a token
 * ends, and str_to_real uses real_end to check syntax before std::from_chars computes the value.
 * Conversion goes through Unicode code points, with one table and a fixed offset serving both
 * directions. The utf8_to_cp1251 variants are thin wrappers over to_cp1251, which takes its
 * characters from decode_utf8, as is_utf8_text does. The functions keep no state between calls.
 */
#include "runtime/text.h"

#include <array>
#include <charconv>
#include <limits>
#include <system_error>

namespace lumden::text {

namespace {

// char may be signed, in which case a Cyrillic byte would be negative and fail comparisons such as
// b >= 0xC0. Range tests on high bytes go through this cast first.
unsigned char byte(char c) { return static_cast<unsigned char>(c); }

bool is_hex_digit(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool is_oct_digit(char c) { return c >= '0' && c <= '7'; }
// Expects a digit already checked against its base: anything that is neither "0".."9" nor "a".."f"
// is computed as if it were an upper-case hex digit.
int digit_value(char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

bool digit_at(std::string_view s, std::size_t i) { return i < s.size() && is_digit(s[i]); }

std::size_t digits_from(std::string_view s, std::size_t i) {
  while (digit_at(s, i)) ++i;
  return i;
}

// The end of the longest real text at i (digits, optional fraction, optional
// exponent); i itself when no digit is there.
std::size_t real_end(std::string_view s, std::size_t i) {
  std::size_t p = digits_from(s, i);
  if (p == i) return i;
  // The point is taken only with a digit behind it, so "1." and "1.e5" both end after the "1".
  if (p < s.size() && s[p] == '.' && digit_at(s, p + 1)) p = digits_from(s, p + 1);
  if (p < s.size() && (s[p] == 'e' || s[p] == 'E')) {
    // The exponent is tried on a separate index, so that an "e" without digits stays outside the
    // number: "2e+" ends after the "2".
    std::size_t q = p + 1;
    if (q < s.size() && (s[q] == '+' || s[q] == '-')) ++q;
    if (digit_at(s, q)) p = digits_from(s, q);
  }
  return p;
}

// The end of a number token starting with a digit at i.
std::size_t number_token_end(std::string_view s, std::size_t i) {
  // A prefix counts only with a valid digit behind it, hence the three characters required. "0x"
  // alone, or "0xg", falls through to the decimal rule and gives "0", leaving "x" for the next
  // token.
  if (s[i] == '0' && i + 2 < s.size()) {
    char x = s[i + 1];
    if (x == 'x' && is_hex_digit(s[i + 2])) {
      std::size_t p = i + 2;
      while (p < s.size() && is_hex_digit(s[p])) ++p;
      return p;
    }
    if (x == 'o' && is_oct_digit(s[i + 2])) {
      std::size_t p = i + 2;
      while (p < s.size() && is_oct_digit(s[p])) ++p;
      return p;
    }
  }
  std::size_t p = digits_from(s, i);
  bool too_long = false;
  {
    std::uint64_t v = 0;
    // The loop stops at the first value above 2147483647, which also keeps v far from overflowing
    // 64 bits however long the digit run is.
    for (std::size_t k = i; k < p && !too_long; ++k) {
      v = v * 10 + static_cast<std::uint64_t>(s[k] - '0');
      too_long = v > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
    }
  }
  bool real = too_long;
  if (!real && p < s.size() && (s[p] == '.' || s[p] == 'e' || s[p] == 'E')) {
    // "e+" is left out here, so "3e+2" ends after "3". Once a number counts as real, real_end does
    // accept the plus: "3.5e+2" is one token, and so is "2147483648e+2", whose digits are too many
    // for 32 bits.
    real = digit_at(s, p + 1) || (p + 1 < s.size() && s[p + 1] == '-' && digit_at(s, p + 2));
  }
  return real ? real_end(s, i) : p;
}

}  // namespace

char to_upper(char c) {
  unsigned char b = byte(c);
  // The second range needs no upper bound, since 0xE0..0xFF runs to the last byte value.
  if ((b >= 'a' && b <= 'z') || b >= 0xE0) return static_cast<char>(b - 0x20);
  return c;
}

std::string to_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = to_lower(c);
  return out;
}

std::string to_upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = to_upper(c);
  return out;
}

bool is_letter(char c) {
  unsigned char b = byte(c);
  if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) return true;
  // The cp1251 letters: the Cyrillic block 0xC0..0xFF and the pair 0xA8/0xB8.
  return b >= 0xC0 || b == 0xA8 || b == 0xB8;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_name_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_name_char(char c) { return is_name_start(c) || is_digit(c); }
bool is_term_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool is_blank(char c) {
  switch (c) {
    case ' ': case '\t': case '\n': case '\v': case '\f': case '\r': case '\x1A':
      return true;
    default:
      return false;
  }
}

std::string_view skip_blanks(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && is_blank(s[i])) ++i;
  return s.substr(i);
}

std::string_view trim_blanks(std::string_view s) {
  s = skip_blanks(s);
  std::size_t n = s.size();
  while (n > 0 && is_blank(s[n - 1])) --n;
  return s.substr(0, n);
}

std::optional<std::pair<std::string, std::string_view>> front_token(std::string_view s) {
  s = skip_blanks(s);
  if (s.empty()) return std::nullopt;
  // One byte is the default, which covers signs and punctuation: "-5" gives "-" first, and "5" on
  // the next call.
  std::size_t end = 1;
  if (is_digit(s[0])) {
    end = number_token_end(s, 0);
  } else if (is_letter(s[0])) {
    while (end < s.size() && (is_letter(s[end]) || is_digit(s[end]) || s[end] == '_')) ++end;
  }
  return std::make_pair(std::string(s.substr(0, end)), s.substr(end));
}

// Works on a magnitude and applies the sign last. A blank between sign and digits is not skipped,
// so "- 5" fails, while "-0x10" gives -16.
std::optional<std::int32_t> str_to_int(std::string_view s) {
  s = trim_blanks(s);
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'o')) {
    base = s[1] == 'x' ? 16 : 8;
    s.remove_prefix(2);
  }
  // Catches blank text, a lone sign and a bare "0x" or "0o", which would otherwise read as zero.
  if (s.empty()) return std::nullopt;
  // Accumulated as a magnitude; -2^31 is the largest one that fits.
  const std::uint64_t limit = negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
  std::uint64_t v = 0;
  for (char c : s) {
    bool ok = base == 16 ? is_hex_digit(c) : base == 8 ? is_oct_digit(c) : is_digit(c);
    if (!ok) return std::nullopt;
    v = v * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit_value(c));
    // Tested after each digit, so v is at most 2^31 before the next multiplication and cannot
    // wrap. "-2147483648" just reaches its limit; "2147483648" exceeds the positive one by one and
    // fails.
    if (v > limit) return std::nullopt;
  }
  // Negated in 64 bits, because the magnitude 2^31 has no positive 32-bit counterpart.
  std::int64_t signed_v = negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
  return static_cast<std::int32_t>(signed_v);
}

std::optional<double> str_to_real(std::string_view s) {
  s = trim_blanks(s);
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    // The sign has to be removed here because from_chars does not accept a leading "+".
    s.remove_prefix(1);
  }
  // The syntax is checked here; from_chars would also take "inf", "nan",
  // ".5" and hex floats.
  if (s.empty() || real_end(s, 0) != s.size()) return std::nullopt;
  double v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  // from_chars reports a value out of range through ec, so "1e999" gives nullopt rather than
  // infinity.
  if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  return negative ? -v : v;
}

// ---- cp1251 <-> UTF-8 ----

namespace {

// cp1251 bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F.
constexpr std::array<char16_t, 64> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

char32_t unicode_of(unsigned char b) {
  if (b < 0x80) return b;
  if (b >= 0xC0) return 0x0410 + (b - 0xC0);
  return kHigh[b - 0x80];
}

// The inverse of unicode_of, or -1 when cp1251 has no byte for u. For example, U+2116 stands at
// index 57 of kHigh and gives 0x80 + 57 = 0xB9.
int byte_of(char32_t u) {
  if (u < 0x80) return static_cast<int>(u);
  if (u >= 0x0410 && u <= 0x044F) return static_cast<int>(0xC0 + (u - 0x0410));
  for (std::size_t i = 0; i < kHigh.size(); ++i)
    if (kHigh[i] == u) return static_cast<int>(0x80 + i);
  return -1;
}

// Three bytes are the longest form needed, as the values from unicode_of all lie below U+10000.
void append_utf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out.push_back(static_cast<char>(u));
  } else if (u < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (u >> 6)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (u >> 12)));
    out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  }
}

// Decodes one UTF-8 character at i; gives its code point and advances i, or
// gives nullopt and advances i by one byte when the sequence is malformed
// (bad lead or continuation bytes, overlong forms, surrogates, beyond U+10FFFF).
std::optional<char32_t> decode_utf8(std::string_view s, std::size_t& i) {
  unsigned char b = byte(s[i]);
  int len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
  // The length is checked before continuation bytes are read, so a sequence cut off by the end of
  // the text is malformed and not read past it.
  if (len == 0 || i + static_cast<std::size_t>(len) > s.size()) {
    ++i;
    return std::nullopt;
  }
  if (len == 1) {
    ++i;
    return b;
  }
  // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four.
  char32_t u = b & (0x7F >> len);
  for (int k = 1; k < len; ++k) {
    unsigned char c = byte(s[i + static_cast<std::size_t>(k)]);
    if ((c & 0xC0) != 0x80) {
      // Only the lead byte is passed over, so that a valid character beginning inside the broken
      // sequence is still found.
      ++i;
      return std::nullopt;
    }
    u = (u << 6) | (c & 0x3F);
  }
  // The smallest code point that needs each length, indexed by len. The bytes C0 80 decode to 0,
  // below 0x80, and are refused as overlong.
  static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (u < kMin[len] || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) {
    ++i;
    return std::nullopt;
  }
  i += static_cast<std::size_t>(len);
  return u;
}

}  // namespace

std::string cp1251_to_utf8(std::string_view s) {
  std::string out;
  // A first guess only: characters that take three bytes, such as the dashes, may make the string
  // grow.
  out.reserve(s.size() * 2);
  for (char c : s) append_utf8(out, unicode_of(byte(c)));
  return out;
}

namespace {
// A character without a byte becomes `missing`, or, when `exact`, fails the whole text.
// What becomes of a character that cp1251 has no byte for.
enum class Unmapped { replaced, refused };

std::optional<std::string> to_cp1251(std::string_view s, Unmapped unmapped, char missing = '?',
                                     std::size_t* replaced = nullptr) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    std::optional<char32_t> u = decode_utf8(s, i);
    // Malformed input and a character without a byte share the value -1 and are treated alike from
    // here. As decode_utf8 advances one byte on failure, a cut-off pair such as E2 82 yields two
    // replacements.
    int b = u ? byte_of(*u) : -1;
    if (b < 0 && unmapped == Unmapped::refused) return std::nullopt;
    if (b < 0 && replaced) ++*replaced;
    out.push_back(b < 0 ? missing : static_cast<char>(b));
  }
  return out;
}
}  // namespace

// Dereferencing is sound because to_cp1251 gives nullopt only under Unmapped::refused.
std::string utf8_to_cp1251(std::string_view s) { return *to_cp1251(s, Unmapped::replaced); }

std::string utf8_to_cp1251(std::string_view s, char missing) { return *to_cp1251(s, Unmapped::replaced, missing); }

std::optional<std::string> utf8_to_cp1251_exact(std::string_view s) { return to_cp1251(s, Unmapped::refused); }

std::string utf8_to_cp1251_counted(std::string_view s, std::size_t& replaced) {
  // Reset here because to_cp1251 only adds to the counter. A "?" already in the text is not
  // counted.
  replaced = 0;
  return *to_cp1251(s, Unmapped::replaced, '?', &replaced);
}

bool is_utf8_text(std::string_view s) {
  bool several = false;
  std::size_t i = 0;
  while (i < s.size()) {
    // ASCII runs are skipped at once: most of a text is ASCII.
    if (byte(s[i]) < 0x80) {
      ++i;
      continue;
    }
    if (!decode_utf8(s, i)) return false;
    several = true;
  }
  // Still false for pure ASCII and for empty text, where no sequence of several bytes was met.
  return several;
}

}  // namespace lumden::text
