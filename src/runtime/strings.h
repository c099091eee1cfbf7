// The shared string helpers: blanks, searches from a position in a direction,
// case, padding and cutting, prefixes and lines, separated lists and the text
// of a record property value, and the conversion through the character table.
//
// Texts are cp1251 bytes; positions are 1-based byte positions. An operation
// that can fail gives std::optional (nullopt is the failure); the others
// always give a result. Only frontmember, str_strlist and str_val (text to
// value) depend on a setting, the list separator: callers pass what
// get_listsep gives (";" unless an import has its own), and conv_str takes the
// conversion table.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/char_conv.h"
#include "runtime/factdb.h"
#include "runtime/term.h"

namespace lumden::strings {

inline constexpr std::string_view kDefaultListSep = ";";

// Character classes. The blank classes are apart on purpose, each as the
// texts its helpers read have it; none counts a carriage return: issp (of
// skipsp) takes a hyphen too, is_space (of skipspaces and cutspaces) does
// not, and skipspa takes the blank alone, so that a leading tab stays. The
// tokenizer's white space (text::is_blank) and that of term text are wider.
bool issp(char c);         // blank, "-", tab, line feed
bool is_space(char c);     // blank, tab, line feed
bool is_lower(char c);     // "a".."z"
bool is_lower1(char c);    // "a".."z", "0".."9"
bool is_prop_end(char c);  // "#"

// --- Blanks ---

// How many leading characters were dropped, and the text after them (a view
// into the text given).
struct Skipped {
  int count = 0;
  std::string_view rest;
};
// Drops the leading characters of class issp and counts them.
Skipped skipsp(std::string_view text);
// Drops the leading characters of class is_space and counts them: the white
// space in front of a sentence, a call's argument or a record's value.
Skipped skipspaces(std::string_view text);
// Drops the leading blanks (32 only; a tab stays).
std::string skipspa(std::string_view text);
// Drops the trailing characters of class is_space.
std::string cutspaces(std::string_view text);

// --- Searches (start from 1) ---

// The first position at or after start holding ch.
std::optional<int> v_searchch(std::string_view text, char ch, int start);
// direction "front" searches start, start+1, ...; "back" searches start,
// start-1, ..., 1 (a start beyond the end begins at the last character); any
// other direction tests start only.
std::optional<int> vsearchchar(std::string_view direction, std::string_view text, char ch, int start);
// The same with a substring; an empty one is found at start at once. The
// search fails as soon as the substring would not fit at the position (below
// 1 or running past the end), so "back" from such a position fails at once.
std::optional<int> vsearchstr(std::string_view direction, std::string_view text, std::string_view sub, int start);
// The last position of a property's value in a record description
// ("#name: value\n#name2: ..."), searching from start (the ":" that ends the
// name): just before the next "#", or two before it when a line feed stands
// in front of the "#"; the length of the text when no "#" follows.
int search_prop_end(std::string_view text, int start);

// --- Case ---

// upper_lower_r in its two directions: the upper text given, its lower-cased
// form; the lower text given, its upper-cased form.
std::string upper_lower_r_lower(std::string_view upper);
std::string upper_lower_r_upper(std::string_view lower);
// mode "low" lower-cases, "up" upper-cases, any other mode keeps the text.
std::string conv_str_case(std::string_view mode, std::string_view text);

// --- Padding and cutting ---

// count "0" in front of the text (none for a count of 0 or less).
std::string addzeros(int count, std::string_view text);
// The integer's decimal text with "0" in front up to width ("00-5" for 4, -5).
std::string frontzeros(int width, int value);
// count blanks after the text (none for 0 or less).
std::string addspaces(int count, std::string_view text);
// Blanks after the text up to width characters; a longer text stays whole.
std::string endspaces(int width, std::string_view text);
// The first max characters of a longer text; a negative max gives "".
std::string cut_lin(int max, std::string_view text);

// --- Prefixes and lines ---

struct Split {
  std::string first;
  std::string rest;
  friend bool operator==(const Split&, const Split&) = default;
};
// The leading run of is_lower characters and what follows.
Split frontlower(std::string_view text);
// The leading run of is_lower1 characters and what follows.
Split frontlower_1(std::string_view text);
// The text before the first line feed and the text after it (the line feed
// belongs to neither); the whole text and "" without a line feed.
Split frontline(std::string_view text);

// --- Separated lists and property values ---

// The first member of a separated list (trailing is_space dropped) and the
// text after its separator; fails when no member is left. An empty separator
// separates nothing.
std::optional<Split> frontmember(std::string_view text, std::string_view sep = kDefaultListSep);
// Splits the text at the separator and puts the members in front of the
// list, the last member of the text first, each trimmed of blanks, tabs and
// line feeds: "a;;b" gives {"b", "", "a"}, "a;b;" gives {"b", "a"}.
std::vector<std::string> str_strlist(std::string_view text, std::vector<std::string> list = {},
                                     std::string_view sep = kDefaultListSep);
// Joins the list with "; ", the last element first, behind the given text:
// {"c", "b", "a"} gives "a; b; c"; leading empty elements are skipped while
// nothing is gathered yet, later ones leave an empty place.
std::string strlist_str(const std::vector<std::string>& list, std::string_view text = {});

// str_val, text to value: kind "list" gives sl(the members of str_strlist),
// any other kind s(text).
Term str_val_value(std::string_view kind, std::string_view text, std::string_view sep = kDefaultListSep);
// str_val, value to text: sl(list) with kind "list" gives strlist_str of the
// list, s(text) with any kind gives the text; everything else fails.
std::optional<std::string> str_val_text(std::string_view kind, const Term& value);

// --- Character conversion ---

// The runtime's (runtime/char_conv.h).
using lumden::conv_str;

}  // namespace lumden::strings
