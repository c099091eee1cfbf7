/*
 * Expands a format string in one pass from left to right. Plain characters are copied; a field is
 * parsed into a Field, takes the next argument, is rendered to text and only then padded, so width
 * and precision never mix. Rendering tries the conversion letter first and falls back on the
 * value's own form when the letter cannot take it. Digits come from std::to_chars, which ignores
 * the locale. No state outlives a call.
 */
#include "runtime/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "runtime/term_text.h"

namespace lumden {

namespace {

struct Field {
  bool left = false;
  bool zero = false;
  int width = 0;
  int precision = -1;  // none
  char letter = 0;     // 0, 's', 'd', 'g', 'e', 'f'
};

// A value's text and whether it is a number (zero padding applies).
struct Rendered {
  std::string text;
  bool number = false;
};

constexpr int kMaxWidth = 1 << 16;

// Leaves i at the first character that is not a digit; no digits at all give 0.
int read_count(std::string_view fmt, std::size_t& i) {
  int n = 0;
  while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') {
    // Clamping at each step keeps n * 10 from overflowing, however long the number: 99999 gives
    // 65536, and a further digit gives 65536 again. It also bounds the buffer that a precision
    // asks for in double_text.
    n = std::min(kMaxWidth, n * 10 + (fmt[i] - '0'));
    ++i;
  }
  return n;
}

std::string int_text(std::int64_t v, int min_digits) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, r.ptr);
  if (min_digits > 0) {
    // The sign is not a digit and stays in front of the added zeros: -5 with three digits becomes
    // -005.
    std::size_t sign = s[0] == '-' ? 1 : 0;
    std::size_t digits = s.size() - sign;
    if (digits < static_cast<std::size_t>(min_digits)) s.insert(sign, static_cast<std::size_t>(min_digits) - digits, '0');
  }
  return s;
}

std::string double_text(double v, std::chars_format how, int precision) {
  // The largest double has 309 digits before the point in fixed form, so 400 covers them with sign
  // and point, and the precision adds room for the decimals.
  std::string buf(static_cast<std::size_t>(400 + precision), '\0');
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, how, precision);
  buf.resize(r.ec == std::errc() ? static_cast<std::size_t>(r.ptr - buf.data()) : 0);
  return buf;
}

std::string g_text(double v, int precision) {
  // As in C, a %g precision of 0 counts as 1.
  return double_text(v, std::chars_format::general, precision < 0 ? 6 : std::max(precision, 1));
}

std::string e_text(double v, int precision) {
  std::string s = double_text(v, std::chars_format::scientific, precision < 0 ? 9 : precision);
  for (char& c : s)
    if (c == 'e') c = 'E';
  return s;
}

std::string f_text(double v, int precision) {
  return double_text(v, std::chars_format::fixed, precision < 0 ? 6 : precision);
}

std::int64_t truncated(double v) {
  // Converting NaN or a double outside the integer's range is undefined, so these are caught
  // first. The bound 9.2e18 lies just inside the limit of about 9.22e18; values from there on,
  // infinity included, go to the limit itself.
  if (std::isnan(v)) return 0;
  if (v >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
  if (v <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

std::string cut(std::string s, int precision) {
  if (precision >= 0 && s.size() > static_cast<std::size_t>(precision)) s.resize(static_cast<std::size_t>(precision));
  return s;
}

// The value as a plain number, when it is one.
bool as_integer(const FormatArg::Value& v, std::int64_t& out) {
  if (auto* i = std::get_if<std::int64_t>(&v)) return out = *i, true;
  if (auto* t = std::get_if<Term>(&v); t && t->is_int()) return out = t->as_int(), true;
  return false;
}
bool as_real(const FormatArg::Value& v, double& out) {
  if (auto* r = std::get_if<double>(&v)) return out = *r, true;
  if (auto* t = std::get_if<Term>(&v); t && t->is_real()) return out = t->as_real(), true;
  return false;
}

Rendered any_value(const FormatArg::Value& v, int precision) {
  std::int64_t i = 0;
  double r = 0;
  if (as_integer(v, i)) return {int_text(i, 0), true};
  if (as_real(v, r)) return {precision >= 0 ? f_text(r, precision) : g_text(r, -1), true};
  if (auto* s = std::get_if<std::string>(&v)) return {cut(*s, precision), false};
  // The other three alternatives of the variant have returned by now, so std::get cannot throw
  // here.
  const Term& t = std::get<Term>(v);
  if (t.is_str()) return {cut(t.as_str(), precision), false};
  if (t.is_char()) return {cut(std::string(1, static_cast<char>(t.as_char())), precision), false};
  return {cut(term_text(t), precision), false};
}

// A break out of the switch means the letter does not fit the value, which is then written as
// without a letter: "abc" under "%.2d" gives "ab".
Rendered render(const Field& f, const FormatArg::Value& v) {
  std::int64_t i = 0;
  double r = 0;
  bool is_int = as_integer(v, i);
  bool is_real = !is_int && as_real(v, r);
  switch (f.letter) {
    case 'd':
      if (is_int) return {int_text(i, f.precision), true};
      if (is_real) return {int_text(truncated(r), f.precision), true};
      break;
    case 'g':
    case 'e':
    case 'f':
      if (is_int || is_real) {
        double x = is_int ? static_cast<double>(i) : r;
        if (f.letter == 'g') return {g_text(x, f.precision), true};
        if (f.letter == 'e') return {e_text(x, f.precision), true};
        return {f_text(x, f.precision), true};
      }
      break;
    default:
      break;
  }
  return any_value(v, f.precision);
}

void pad_into(std::string& out, const Field& f, const Rendered& p) {
  std::size_t width = static_cast<std::size_t>(f.width);
  if (p.text.size() >= width) {
    out += p.text;
    return;
  }
  std::size_t fill = width - p.text.size();
  if (f.left) {
    out += p.text;
    // Zeros go between sign and digits: -5 in "%04d" gives -005. Text without a digit, such as inf
    // or nan, is padded with blanks instead.
    out.append(fill, ' ');
  } else if (f.zero && p.number && p.text.find_first_of("0123456789") != std::string::npos) {
    std::size_t sign = (p.text[0] == '-' || p.text[0] == '+') ? 1 : 0;
    out.append(p.text, 0, sign);
    out.append(fill, '0');
    out.append(p.text, sign, std::string::npos);
  } else {
    out.append(fill, ' ');
    out += p.text;
  }
}

std::string format_args(std::string_view fmt, const FormatArg* args, std::size_t count) {
  std::string out;
  out.reserve(fmt.size() + 16 * count);
  std::size_t next = 0;
  std::size_t i = 0;
  while (i < fmt.size()) {
    char c = fmt[i++];
    if (c != '%') {
      out.push_back(c);
      continue;
    }
    if (i < fmt.size() && fmt[i] == '%') {
      out.push_back('%');
      ++i;
      continue;
    }
    Field f;
    // Flags may repeat and come in either order. Leading zeros are used up here, so "%010d" has
    // the zero flag and width 10.
    for (; i < fmt.size() && (fmt[i] == '-' || fmt[i] == '0'); ++i) (fmt[i] == '-' ? f.left : f.zero) = true;
    f.width = read_count(fmt, i);
    // "." is a precision only with a digit after it, so "% done." keeps its full stop.
    if (i + 1 < fmt.size() && fmt[i] == '.' && fmt[i + 1] >= '0' && fmt[i + 1] <= '9') {
      ++i;
      f.precision = read_count(fmt, i);
    }
    // An "l" belongs to the field only before d, g, e or f. In "%ls" the field ends before the
    // "l", and "ls" is copied as plain text.
    auto conversion = [](char l) { return l == 's' || l == 'd' || l == 'g' || l == 'e' || l == 'f'; };
    if (i < fmt.size() && conversion(fmt[i])) {
      f.letter = fmt[i++];
    } else if (i + 1 < fmt.size() && fmt[i] == 'l' && conversion(fmt[i + 1]) && fmt[i + 1] != 's') {
      f.letter = fmt[i + 1];
      i += 2;
    }
    // With no argument left, the field has still been consumed but adds nothing, not even its
    // padding.
    if (next < count) pad_into(out, f, render(f, args[next++].value()));
  }
  return out;
}

}  // namespace

std::string format(std::string_view fmt, std::initializer_list<FormatArg> args) {
  return format_args(fmt, args.begin(), args.size());
}

std::string format(std::string_view fmt, const std::vector<FormatArg>& args) {
  return format_args(fmt, args.data(), args.size());
}

std::string real_text(double v) { return g_text(v, -1); }

}  // namespace lumden
