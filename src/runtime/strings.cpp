/*
 * Implements the text helpers as plain functions that share no state. Searches take and give
 * 1-based positions, turned into 0-based indexes only where the text is touched. List handling
 * builds on them: frontmember finds a separator with vsearchstr, str_strlist calls it until no
 * member is left, and str_val_value wraps the result in a term. Lists are held with the text's
 * last member first, and strlist_str reverses that order again when it joins them.
 */
#include "runtime/strings.h"

#include <algorithm>
#include <string>

#include "runtime/text.h"

namespace lumden::strings {

namespace {

// The alternatives of a record property value (`propval`, declared with the
// shared types above this library).
constexpr FixedName kS{"s"};
constexpr FixedName kSl{"sl"};

// Gives a view into the caller's text, so nothing is copied; a text of blanks alone gives an empty
// view.
std::string_view cut_spaces(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && is_space(s[n - 1])) --n;
  return s.substr(0, n);
}

// The character at a 1-based position inside the text.
char at(std::string_view text, int pos) { return text[static_cast<std::size_t>(pos - 1)]; }
// The length is signed so that differences such as width - length(text) can go below zero, which
// the padding helpers take as nothing to add.
int length(std::string_view text) { return static_cast<int>(text.size()); }

template <class Pred>
Split split_while(std::string_view text, Pred pred) {
  // The first character that fails the test stays at the front of the rest, so the two parts
  // joined give the text back.
  std::size_t i = 0;
  while (i < text.size() && pred(text[i])) ++i;
  return {std::string(text.substr(0, i)), std::string(text.substr(i))};
}

}  // namespace

bool issp(char c) { return c == ' ' || c == '-' || c == '\t' || c == '\n'; }
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_lower1(char c) { return is_lower(c) || (c >= '0' && c <= '9'); }
bool is_prop_end(char c) { return c == '#'; }

Skipped skipsp(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && issp(text[i])) ++i;
  return {static_cast<int>(i), text.substr(i)};
}

Skipped skipspaces(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_space(text[i])) ++i;
  return {static_cast<int>(i), text.substr(i)};
}

std::string skipspa(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  return std::string(text.substr(i));
}

std::string cutspaces(std::string_view text) { return std::string(cut_spaces(text)); }

std::optional<int> v_searchch(std::string_view text, char ch, int start) {
  // Position 0 or less would index in front of the text; a start past the end just runs no loop.
  if (start < 1) return std::nullopt;
  for (int p = start; p <= length(text); ++p)
    if (at(text, p) == ch) return p;
  return std::nullopt;
}

std::optional<int> vsearchchar(std::string_view direction, std::string_view text, char ch, int start) {
  if (start < 1) return std::nullopt;
  const int n = length(text);
  if (direction == "front") return v_searchch(text, ch, start);
  if (direction == "back") {
    // The start is pulled back to the last character: in "abca", searching back for "a" from 9
    // begins at 4 and finds it there.
    for (int p = std::min(start, n); p >= 1; --p)
      if (at(text, p) == ch) return p;
    return std::nullopt;
  }
  if (start <= n && at(text, start) == ch) return start;
  return std::nullopt;
}

std::optional<int> vsearchstr(std::string_view direction, std::string_view text, std::string_view sub, int start) {
  // This comes before any range check, so an empty substring is found even at a start outside the
  // text.
  if (sub.empty()) return start;
  if (direction == "front") {
    if (start < 1 || start > length(text)) return std::nullopt;
    // The start goes down by one for find and its result up by one: "b" in "abcb" from 3 is looked
    // for from index 2, found at index 3 and given as 4.
    std::size_t at = text.find(sub, static_cast<std::size_t>(start - 1));
    if (at == std::string_view::npos) return std::nullopt;
    return static_cast<int>(at) + 1;
  }
  const int step = direction == "front" ? 1 : direction == "back" ? -1 : 0;
  const int last = length(text) - length(sub) + 1;  // the last position where sub fits
  for (int p = start;; p += step) {
    // For "abc" in "abcabc" the last fitting position is 4: back from 4 gives 4, back from 3 steps
    // down to 1, and back from 5 fails without stepping. A substring longer than the text makes
    // last 0 or less, so it fails from every start.
    if (p < 1 || p > last) return std::nullopt;
    if (text.substr(static_cast<std::size_t>(p - 1), sub.size()) == sub) return p;
    if (step == 0) return std::nullopt;
  }
}

int search_prop_end(std::string_view text, int start) {
  const int n = length(text);
  for (int p = std::max(start, 1); p <= n; ++p) {
    if (!is_prop_end(at(text, p))) continue;
    // In "#a: x\n#b: y" from 3 the next "#" is at 7 with a line feed at 6, so the value ends at 5.
    // The result can lie before start when the value is empty, and is 0 for a "#" at position 1.
    return p >= 2 && at(text, p - 1) == '\n' ? p - 2 : p - 1;
  }
  return n;
}

std::string upper_lower_r_lower(std::string_view upper) { return text::to_lower(upper); }
std::string upper_lower_r_upper(std::string_view lower) { return text::to_upper(lower); }

std::string conv_str_case(std::string_view mode, std::string_view text) {
  if (mode == "low") return upper_lower_r_lower(text);
  if (mode == "up") return upper_lower_r_upper(text);
  return std::string(text);
}

std::string addzeros(int count, std::string_view text) {
  std::string out;
  if (count > 0) out.assign(static_cast<std::size_t>(count), '0');
  out += text;
  return out;
}

std::string frontzeros(int width, int value) {
  std::string digits = std::to_string(value);
  // A number wider than the width gives a count below zero and stays whole: width 3 and 12345 give
  // "12345".
  return addzeros(width - length(digits), digits);
}

std::string addspaces(int count, std::string_view text) {
  std::string out(text);
  if (count > 0) out.append(static_cast<std::size_t>(count), ' ');
  return out;
}

std::string endspaces(int width, std::string_view text) { return addspaces(width - length(text), text); }

std::string cut_lin(int max, std::string_view text) {
  // Without this test a negative max would turn into a huge unsigned count and keep the whole
  // text.
  if (max < 0) return {};
  return std::string(text.substr(0, static_cast<std::size_t>(max)));
}

Split frontlower(std::string_view text) { return split_while(text, is_lower); }
Split frontlower_1(std::string_view text) { return split_while(text, is_lower1); }

Split frontline(std::string_view text) {
  // A carriage return before the line feed stays in the first part.
  std::size_t lf = text.find('\n');
  if (lf == std::string_view::npos) return {std::string(text), {}};
  return {std::string(text.substr(0, lf)), std::string(text.substr(lf + 1))};
}

std::optional<Split> frontmember(std::string_view text, std::string_view sep) {
  // vsearchstr finds an empty separator at position 1 at once, which would give an empty member
  // and an unshortened rest, and the loop in str_strlist would never end.
  std::optional<int> p = sep.empty() ? std::nullopt : vsearchstr("front", text, sep, 1);
  if (p) {
    std::size_t at0 = static_cast<std::size_t>(*p - 1);
    return Split{std::string(cut_spaces(text.substr(0, at0))), std::string(text.substr(at0 + sep.size()))};
  }
  std::string_view member = cut_spaces(text);
  // Only text without a separator can fail here, so ";b" still has an empty first member, while
  // the nothing left after "a;" adds none.
  if (member.empty()) return std::nullopt;
  return Split{std::string(member), {}};
}

std::vector<std::string> str_strlist(std::string_view text, std::vector<std::string> list, std::string_view sep) {
  std::vector<std::string> members;  // in text order
  std::string rest(text);
  // Blanks in front are skipped here and those behind are cut by frontmember, which together trim
  // the member. The parts are copies, so rest can be replaced while the loop runs.
  while (auto m = frontmember(skipspaces(rest).rest, sep)) {
    members.push_back(std::move(m->first));
    rest = std::move(m->rest);
  }
  // Reversed as they go in: "a; b" with the list {"x"} gives {"b", "a", "x"}.
  list.insert(list.begin(), members.rbegin(), members.rend());
  return list;
}

std::string strlist_str(const std::vector<std::string>& list, std::string_view text) {
  std::string acc(text);
  // Each element goes in front of what is gathered: {"b", "a"} with the text "c" grows from "c" to
  // "b; c" to "a; b; c".
  for (const std::string& e : list) acc = acc.empty() ? e : e + "; " + acc;
  return acc;
}

Term str_val_value(std::string_view kind, std::string_view text, std::string_view sep) {
  // A plain value keeps its text as it is, blanks and separators included.
  if (kind != "list") return t::f(kS, {t::s(text)});
  Terms items;
  for (const std::string& m : str_strlist(text, {}, sep)) items.push_back(t::s(m));
  return t::f(kSl, {t::l(std::move(items))});
}

std::optional<std::string> str_val_text(std::string_view kind, const Term& value) {
  if (value.is(kS, 1) && value.arg(0).is_str()) return value.arg(0).as_str();
  if (kind != "list" || !value.is(kSl, 1) || !value.arg(0).is_list()) return std::nullopt;
  std::vector<std::string> items;
  for (const Term& e : value.arg(0).elements()) {
    // One element that is no string fails the whole value rather than being left out.
    if (!e.is_str()) return std::nullopt;
    items.push_back(e.as_str());
  }
  // The joint is "; " whatever separator the text was split at, so "a;b" comes back as "a; b"; an
  // empty list gives "", not a failure.
  return strlist_str(items);
}

}  // namespace lumden::strings
