/*
 * Writes terms as readable text and reads such text back, led either by a type or by the look of
 * the text alone. Writing recurses between append_term and append_items, passing the depth down as
 * an argument. Reading runs on a Reader, a cursor over the text that its parsing methods move
 * forward, and its depth count rises and falls with the nesting. Several methods set the cursor
 * back to the start of a token before failing, because the offset in a TermSyntaxError is the
 * cursor's position. The functions at the end differ in whether text may follow the term, and fact
 * lines get a new Reader for each argument.
 */
#include "runtime/term_text.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "runtime/text.h"

namespace lumden {

namespace {

// Must stay the inverse of Reader::quoted_text: what is escaped here has to come back as the same
// bytes there. Line ends are escaped too, so a written string never breaks a line.
void append_escaped(std::string& out, std::string_view s, char quote) {
  out += quote;
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
        // Only the quote in use is escaped: inside double quotes a single quote stands as it is,
        // and the other way round.
        if (c == quote) {
          out += '\\';
          out += c;
        } else {
          out += c;
        }
    }
  }
  out += quote;
}

// The texts of the reals that have no digits. They begin like a number, so
// that an untyped reader does not take them for names.
constexpr std::string_view kInfText = "1.0Inf";
constexpr std::string_view kNanText = "1.5NaN";

// NaN and the infinities are handled before to_chars, whose "nan" and "inf" would read as names.
// The sign of a NaN is not written, that of an infinity is.
void append_real(std::string& out, double v) {
  if (std::isnan(v)) {
    out += kNanText;
    return;
  }
  if (std::isinf(v)) {
    if (v < 0) out += '-';
    out += kInfText;
    return;
  }
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
  out += s;
  // to_chars gives the shortest text that reads back to the same double, which for 3.0 is just
  // "3". The added ".0" keeps the untyped reader from taking it for an integer, while "1e+30"
  // already shows that it is a real.
  if (s.find_first_of(".eE") == std::string_view::npos) out += ".0";
}

}  // namespace

// Hexadecimal digits without padding, 0 giving "~0" and 255 giving "~FF". to_chars writes small
// letters, so a to f are moved down by 32 to the capitals.
std::string ref_text(Ref r) {
  char buf[16];
  auto res = std::to_chars(buf, buf + sizeof buf, r, 16);
  std::string s = "~";
  for (char* p = buf; p != res.ptr; ++p) s += static_cast<char>(*p >= 'a' && *p <= 'f' ? *p - 32 : *p);
  return s;
}

// Takes "~" and one to eight hexadecimal digits of either case. `out` is written only on success,
// so a caller's value survives a refused text.
bool parse_ref_text(std::string_view text, Ref& out) {
  if (text.size() < 2 || text.size() > 9 || text[0] != '~') return false;
  Ref v = 0;
  auto res = std::from_chars(text.data() + 1, text.data() + text.size(), v, 16);
  // from_chars stops quietly at the first character that is no digit, so the end has to be
  // compared as well: "~1G" would otherwise pass as 1.
  if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return false;
  out = v;
  return true;
}

std::string quoted(std::string_view s) {
  std::string out;
  append_escaped(out, s, '"');
  return out;
}

namespace {

void append_items(std::string& out, const Terms& items, int depth);

// `depth` is the number of lists and compounds around this term, 0 for the outermost. Only lists
// and compounds are tested against the limit, and a compound without arguments counts as well, as
// it does in the Reader.
void append_term(std::string& out, const Term& t, int depth) {
  switch (t.kind()) {
    case Term::Kind::Int: {
      char buf[16];
      auto res = std::to_chars(buf, buf + sizeof buf, t.as_int());
      out.append(buf, res.ptr);
      break;
    }
    case Term::Kind::Real: append_real(out, t.as_real()); break;
    case Term::Kind::Str: append_escaped(out, t.as_str(), '"'); break;
    case Term::Kind::Char: {
      char c = static_cast<char>(t.as_char());
      append_escaped(out, std::string_view(&c, 1), '\'');
      break;
    }
    case Term::Kind::Reference: out += ref_text(t.as_ref()); break;
    case Term::Kind::Any: out += '_'; break;
    case Term::Kind::List:
      if (depth >= kMaxTermDepth) throw_term_too_deep();
      out += '[';
      append_items(out, t.elements(), depth);
      out += ']';
      break;
    case Term::Kind::Compound:
      if (depth >= kMaxTermDepth) throw_term_too_deep();
      out += t.functor();
      if (t.arity()) {
        out += '(';
        append_items(out, t.args(), depth);
        out += ')';
      }
      break;
  }
}

void append_items(std::string& out, const Terms& items, int depth) {
  bool first = true;
  for (const Term& e : items) {
    if (!first) out += ',';
    first = false;
    append_term(out, e, depth + 1);
  }
}

}  // namespace

// Appends all of the term or nothing: when the walk throws, for instance on a term nested too
// deeply, `out` is cut back to its former length before the exception goes on.
void append_term_text(std::string& out, const Term& t) {
  std::size_t mark = out.size();
  try {
    append_term(out, t, 0);
  } catch (...) {
    out.resize(mark);
    throw;
  }
}

std::string term_text(const Term& term) {
  std::string out;
  append_term_text(out, term);
  return out;
}

namespace {

using text::is_digit;
using text::is_name_char;
using text::is_name_start;

// Holds only a view, so the text must outlive the Reader. The methods for single tokens expect the
// cursor on the token's first character; typed() and untyped() skip the space before a term
// themselves.
class Reader {
 public:
  // `depth`: the lists and compounds the text stands in.
  explicit Reader(std::string_view t, int depth = 0) : t_(t), depth_(depth) {}

  std::size_t pos() const { return p_; }

  void skip() {
    while (p_ < t_.size() && text::is_term_space(t_[p_])) ++p_;
  }

  // Gives '\0' at the end, so callers can test the next character without a bounds check. A zero
  // byte in the text looks the same here; at_end() tells the two apart.
  char peek() const { return p_ < t_.size() ? t_[p_] : '\0'; }
  bool at_end() const { return p_ >= t_.size(); }

  [[noreturn]] void fail(const std::string& what) const { throw TermSyntaxError(what, p_); }

  void expect(char c) {
    skip();
    if (peek() != c) fail(std::string("'") + c + "' expected");
    ++p_;
  }

  std::string_view name() {
    std::size_t s = p_;
    while (p_ < t_.size() && is_name_char(t_[p_])) ++p_;
    return t_.substr(s, p_ - s);
  }

  // The cursor must be on the opening quote, which is passed over unchecked. After a backslash, n
  // and r become line ends and any other character stands for itself, which covers both the quotes
  // and the backslash.
  std::string quoted_text(char q) {
    ++p_;  // opening quote
    std::string s;
    for (;;) {
      if (p_ >= t_.size()) fail("closing quote missing");
      char c = t_[p_++];
      if (c == q) break;
      if (c == '\\') {
        if (p_ >= t_.size()) fail("closing quote missing");
        char e = t_[p_++];
        if (e == 'n') s += '\n';
        else if (e == 'r') s += '\r';
        else s += e;
      } else {
        s += c;
      }
    }
    return s;
  }

  // A number token: optional "-", digits, optional fraction and exponent.
  // Gives the text and whether it has a fraction or exponent.
  std::string_view number(bool& realish) {
    std::size_t s = p_;
    realish = false;
    if (peek() == '-' || peek() == '+') ++p_;
    if (!is_digit(peek())) fail("number expected");
    while (is_digit(peek())) ++p_;
    // A dot belongs to the number only when a digit follows; in "1." the token is "1" and the dot
    // stays unread.
    if (peek() == '.' && p_ + 1 < t_.size() && is_digit(t_[p_ + 1])) {
      realish = true;
      ++p_;
      while (is_digit(peek())) ++p_;
    }
    // The exponent is tried with a second index, and the cursor moves only once a digit is found.
    // From "12e+" the token is therefore "12", and the "e+" is left to the caller.
    if (peek() == 'e' || peek() == 'E') {
      std::size_t q = p_ + 1;
      if (q < t_.size() && (t_[q] == '+' || t_[q] == '-')) ++q;
      if (q < t_.size() && is_digit(t_[q])) {
        realish = true;
        p_ = q;
        while (is_digit(peek())) ++p_;
      }
    }
    return t_.substr(s, p_ - s);
  }

  Term integer() {
    bool realish;
    std::size_t s = p_;
    std::string_view n = number(realish);
    if (realish) { p_ = s; fail("integer expected"); }
    std::optional<std::int32_t> v = text::str_to_int(n);
    if (!v) { p_ = s; fail("integer out of range"); }
    return Term::integer(*v);
  }

  // The texts append_real writes for infinities and NaN, with an optional sign.
  std::optional<double> special_real() {
    // Works on a copy of the cursor, so a failed try leaves p_ where number() can start over. This
    // must be tried before number(), which would read "1.0" out of "1.0Inf" and leave "Inf"
    // behind.
    std::size_t q = p_;
    bool negative = false;
    if (q < t_.size() && (t_[q] == '-' || t_[q] == '+')) negative = t_[q++] == '-';
    std::string_view rest = t_.substr(q);
    double v;
    if (rest.starts_with(kInfText)) {
      v = std::numeric_limits<double>::infinity();
      q += kInfText.size();
    } else if (rest.starts_with(kNanText)) {
      v = std::numeric_limits<double>::quiet_NaN();
      q += kNanText.size();
    } else {
      return std::nullopt;
    }
    // A name character right after means a longer word, such as "1.0Infx", and not the special
    // value.
    if (q < t_.size() && is_name_char(t_[q])) return std::nullopt;
    p_ = q;
    return negative ? -v : v;
  }

  Term real() {
    if (std::optional<double> special = special_real()) return Term::real(*special);
    bool realish;
    std::size_t s = p_;
    // Whether the token has a fraction is not looked at: where the type asks for a real, "3" will
    // do.
    std::optional<double> v = text::str_to_real(number(realish));
    if (!v) { p_ = s; fail("real out of range"); }
    return Term::real(*v);
  }

  // The cursor must be on the "~". strchr also finds the closing zero of its string, so the loop
  // tests for a zero byte separately, or such a byte would count as a digit.
  Term ref() {
    std::size_t s = p_;
    ++p_;
    while (p_ < t_.size() && std::strchr("0123456789ABCDEFabcdef", t_[p_]) && t_[p_]) ++p_;
    Ref r = 0;
    if (!parse_ref_text(t_.substr(s, p_ - s), r)) { p_ = s; fail("reference expected"); }
    return Term::ref(r);
  }

  // Counts one level of lists and compounds while it lives; past the
  // limit the text is refused before the stack could run out.
  class Level {
   public:
    // The check comes before the increment: when it throws, the destructor does not run, and
    // depth_ must not have been raised. The destructors also restore the count while an exception
    // unwinds, which typed_compound needs when it tries another alternative.
    explicit Level(Reader& r) : r_(r) {
      if (r_.depth_ >= kMaxTermDepth) r_.fail("term nested too deeply");
      ++r_.depth_;
    }
    ~Level() { --r_.depth_; }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

   private:
    Reader& r_;
  };

  // The typed reading recurses once a level through typed() and
  // typed_list() or typed_compound(); their frames are kept small (error
  // texts are made in helpers of their own) so that the depth limit holds in
  // the sanitizer build's larger frames too.
  Term typed(const TypeRef& type0) {
    skip();
    const TypeRef& type = type0.resolved();
    char c = peek();
    switch (type.kind) {
      case TypeRef::Kind::Integer: return integer();
      case TypeRef::Kind::Real: return real();
      case TypeRef::Kind::String:
      case TypeRef::Kind::Symbol:
        if (c == '"') return Term::str(quoted_text('"'));
        // Strings may also stand without quotes when they have the form of a name; append_term
        // always writes the quotes.
        if (is_name_start(c)) return Term::str(name());
        fail("string expected");
      case TypeRef::Kind::Char: {
        if (c != '\'') fail("character expected");
        return one_char();
      }
      case TypeRef::Kind::Reference:
        if (c != '~') fail("reference expected");
        return ref();
      case TypeRef::Kind::List: return typed_list(*type.elem);
      case TypeRef::Kind::Named: return typed_compound(type.decl());
    }
    fail("bad type");
  }

  Term typed_list(const TypeRef& elem) {
    expect('[');
    Level level(*this);
    Terms items;
    skip();
    // The empty list is settled before the loop, so that inside it a value must follow each comma:
    // "[1,]" is refused.
    if (peek() == ']') { ++p_; return Term::list({}); }
    for (;;) {
      items.push_back(typed(elem));
      skip();
      if (peek() == ',') { ++p_; continue; }
      expect(']');
      break;
    }
    return Term::list(std::move(items));
  }

  Term typed_compound(const TypeDecl& d) {
    if (!is_name_start(peek())) fail_not_of(d);
    Level level(*this);
    std::size_t s = p_;
    std::string_view f = name();
    // No space is skipped here, so an opening bracket counts only when it directly follows the
    // name. Without one, the alternative sought is the one with no arguments.
    if (peek() != '(') {
      int n = d.alt_number(f, 0);
      if (!n) fail_no_alternative(d, f, s, "");
      return Term::compound(d.alt(n).name);
    }
    // which alternative: the first with this functor and some arguments;
    // the arity decides between alternatives of the same name
    std::size_t open = p_;
    const AltDecl* alt = next_alt(d, f, nullptr);
    if (!alt) fail_no_alternative(d, f, s, "(...)");
    for (; alt; alt = next_alt(d, f, alt)) {
      // Each try begins again just after the bracket with empty `args`. With alternatives
      // f(integer) and f(integer,integer), the text "f(1,2)" fails the first at the comma, where
      // ')' is expected, and is then read whole by the second.
      p_ = open + 1;
      try {
        Terms args;
        for (std::size_t k = 0; k < alt->args.size(); ++k) {
          if (k) expect(',');
          args.push_back(typed(alt->args[k]));
        }
        expect(')');
        return Term::compound(alt->name, std::move(args));
      } catch (const TermSyntaxError&) {
        // Failures are dropped while another alternative remains, so the error the caller sees is
        // that of the last one tried.
        if (!next_alt(d, f, alt)) throw;
      }
    }
    fail("bad arguments");
  }

  // The alternative with this functor and some arguments after `after`
  // (from the first when null); null when there is none.
  static const AltDecl* next_alt(const TypeDecl& d, std::string_view f, const AltDecl* after) {
    // `after` is matched by address and must point into d.alts. It is noted only after the test
    // above it, so the search goes on behind it and does not return it again.
    bool seen = after == nullptr;
    for (const AltDecl& a : d.alts) {
      if (seen && a.functor == f && !a.args.empty()) return &a;
      if (&a == after) seen = true;
    }
    return nullptr;
  }

  [[noreturn, gnu::noinline]] void fail_not_of(const TypeDecl& d) const {
    fail("a value of type " + d.name + " expected");
  }

  [[noreturn, gnu::noinline]] void fail_no_alternative(const TypeDecl& d, std::string_view f, std::size_t at,
                                                       const char* args) {
    p_ = at;
    fail("type " + d.name + " has no alternative " + std::string(f) + args);
  }

  // A character between single quotes, the opening one under the cursor.
  Term one_char() {
    std::size_t s = p_;
    std::string v = quoted_text('\'');
    // The length is taken after escapes are resolved, so '\n' is one character, while '' and 'ab'
    // are refused.
    if (v.size() != 1) { p_ = s; fail("one character expected"); }
    return Term::chr(static_cast<unsigned char>(v[0]));
  }

  Term untyped() {
    skip();
    char c = peek();
    if (c == '"') return Term::str(quoted_text('"'));
    if (c == '\'') return one_char();
    if (c == '~') return ref();
    if (c == '[') {
      Level level(*this);
      ++p_;
      Terms items;
      skip();
      if (peek() == ']') { ++p_; return Term::list({}); }
      for (;;) {
        items.push_back(untyped());
        skip();
        if (peek() == ',') { ++p_; continue; }
        expect(']');
        break;
      }
      return Term::list(std::move(items));
    }
    if (c == '-' || c == '+' || is_digit(c)) {
      if (std::optional<double> special = special_real()) return Term::real(*special);
      std::size_t s = p_;
      bool realish;
      std::string_view n = number(realish);
      if (!realish) {
        // A whole number that does not fit 32 bits is no error here: the cursor goes back and the
        // token is read as a real, so 3000000000 gives a real where the typed reader would refuse
        // it.
        if (std::optional<std::int32_t> v = text::str_to_int(n)) return Term::integer(*v);
      }
      p_ = s;
      return real();
    }
    // Only a lone underscore is the any term; one followed by a name character goes on to the name
    // test below.
    if (c == '_' && (p_ + 1 >= t_.size() || !is_name_char(t_[p_ + 1]))) {
      ++p_;
      return Term::any();
    }
    if (is_name_start(c)) {
      Level level(*this);
      std::string_view f = name();
      Terms args;
      // A bare name becomes a compound without arguments, never a string, since no type is there
      // to tell. Empty brackets are refused, because a term must follow the opening one.
      if (peek() == '(') {
        ++p_;
        for (;;) {
          args.push_back(untyped());
          skip();
          if (peek() == ',') { ++p_; continue; }
          expect(')');
          break;
        }
      }
      return Term::compound(f, std::move(args));
    }
    fail("term expected");
  }

 private:
  std::string_view t_;
  std::size_t p_ = 0;
  int depth_;
};

}  // namespace

namespace {
Term read_term_at(std::string_view text, const TypeRef& type, int depth, std::size_t* consumed) {
  Reader r(text, depth);
  Term t = r.typed(type);
  // Set only on success; it counts leading space but not the space after the term.
  if (consumed) *consumed = r.pos();
  return t;
}
}  // namespace

Term read_term(std::string_view text, const TypeRef& type, std::size_t* consumed) {
  return read_term_at(text, type, 0, consumed);
}

Term term_from_text(std::string_view text, const TypeRef& type) {
  Reader r(text);
  Term t = r.typed(type);
  r.skip();
  if (!r.at_end()) r.fail("unexpected text after the term");
  return t;
}

Term term_from_text(std::string_view text, std::string_view type_name) {
  return term_from_text(text, TypeRef::parse(type_name));
}

Term read_term_untyped(std::string_view text, std::size_t* consumed) {
  Reader r(text);
  Term t = r.untyped();
  if (consumed) *consumed = r.pos();
  return t;
}

Term read_fact_line(std::string_view line, const FactArgLookup& lookup) {
  Reader r(line);
  r.skip();
  if (!is_name_start(r.peek())) r.fail("fact name expected");
  std::string name(r.name());
  // Null means that the fact is unknown, an empty vector that it takes no arguments, in which case
  // no bracket is looked for. The vector is read throughout the loop below, so it must stay valid
  // until then.
  const std::vector<TypeRef>* args = lookup(name);
  if (!args) throw TermSyntaxError("unknown fact " + name, 0);
  Terms values;
  if (!args->empty()) {
    if (r.peek() != '(') r.fail("'(' expected");
    std::size_t k = 0;
    std::string_view rest = line.substr(r.pos() + 1);
    std::size_t off = r.pos() + 1;
    for (const TypeRef& t : *args) {
      std::size_t used = 0;
      try {
        // Depth starts at 1 because the fact is itself a compound around its arguments; the limit
        // then matches the one for writing the finished term.
        values.push_back(read_term_at(rest, t, 1, &used));  // inside the fact
      } catch (const TermSyntaxError& e) {
        // The argument's reader counts from its own start, so `off` is added. In "p(1, x)" with
        // two integers, the second argument starts at offset 4 and fails at 1 within it, giving 5,
        // the place of the x. The old column note is cut off the message, as it would name the
        // wrong place.
        throw TermSyntaxError(std::string(e.what()).substr(0, std::string(e.what()).rfind(" at column")), off + e.offset);
      }
      rest.remove_prefix(used);
      off += used;
      std::size_t b = 0;
      while (b < rest.size() && text::is_term_space(rest[b])) ++b;  // a fact line holds no line end
      rest.remove_prefix(b);
      off += b;
      // `k` now counts the arguments read: of two, the first must be followed by a comma and the
      // second by the closing bracket, so too few or too many arguments fail here.
      char want = ++k < args->size() ? ',' : ')';
      if (rest.empty() || rest[0] != want) throw TermSyntaxError(std::string("'") + want + "' expected", off);
      rest.remove_prefix(1);
      ++off;
    }
  }
  return Term::compound(name, std::move(values));
}

}  // namespace lumden
