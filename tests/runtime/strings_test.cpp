/*
 * Checks the text helpers mostly by tables: a row holds an input and the exact results expected,
 * and a loop runs the helper on it and prints the input when a check fails. Text is handled as
 * single bytes, so letters beyond ASCII are written as hex escapes, and positions count from 1.
 * The helpers fall into blank trimming, searching, case changes, padding, splitting, and lists in
 * property values. Lists are kept in reverse: splitting puts the later members first, and joining
 * turns them round again. The last test is the only one that needs a fact table, which it builds
 * itself and extends between its checks.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "runtime/strings.h"

using namespace lumden;
using namespace lumden::strings;

namespace {

using Strings = std::vector<std::string>;

}  // namespace

// Four ways to trim, told apart by what they take for a blank. From " - \tx y \t\n" skipsp removes
// four characters (space, hyphen, space, tab), skipspaces stops at the hyphen after one, skipspa
// drops leading spaces but no tab or line feed, and cutspaces works on the end alone, where it
// does take tabs and line feeds.
TEST(StringHelpers, Blanks) {
  struct Case {
    std::string in;
    std::string skipsp_rest;
    // The counts are the characters removed from the front, so rest and count together must
    // account for the whole input.
    int skipsp_count;
    std::string skipspaces_rest;
    int skipspaces_count;
    std::string skipspa, cutspaces;
  };
  const std::vector<Case> cases = {
      {"", "", 0, "", 0, "", ""},
      {"   ", "", 3, "", 3, "", ""},
      {"ab", "ab", 0, "ab", 0, "ab", "ab"},
      {" - \tx y \t\n", "x y \t\n", 4, "- \tx y \t\n", 1, "- \tx y \t\n", " - \tx y"},
      {"\tab", "ab", 1, "ab", 1, "\tab", "\tab"},          // skipspa keeps a leading tab
      {"--x--", "x--", 2, "--x--", 0, "--x--", "--x--"},  // skipsp drops hyphens, the others keep them
      {"\r x\r", "\r x\r", 0, "\r x\r", 0, "\r x\r", "\r x\r"},  // a carriage return is no blank anywhere
      {"x \r \n", "x \r \n", 0, "x \r \n", 0, "x \r \n", "x \r"},
      {" \t\n\rx", "\rx", 3, "\rx", 3, "\t\n\rx", " \t\n\rx"},
  };
  for (const Case& c : cases) {
    Skipped s = skipsp(c.in);
    EXPECT_EQ(s.rest, c.skipsp_rest) << c.in;
    EXPECT_EQ(s.count, c.skipsp_count) << c.in;
    Skipped w = skipspaces(c.in);
    EXPECT_EQ(w.rest, c.skipspaces_rest) << c.in;
    EXPECT_EQ(w.count, c.skipspaces_count) << c.in;
    EXPECT_EQ(skipspa(c.in), c.skipspa) << c.in;
    EXPECT_EQ(cutspaces(c.in), c.cutspaces) << c.in;
  }
}

// Start and result are both positions in the whole text, and the start itself is searched too: 'a'
// in "abcabc" from 2 is found at 4, not at 3 as a distance from the start would give, and 'c' from
// 6 is found at 6.
TEST(StringHelpers, CharacterSearches) {
  struct Case {
    std::string direction, text;
    char ch;
    int start;
    // An empty optional stands for a failed search, so no position has to serve as a "not found"
    // mark.
    std::optional<int> found;
  };
  const std::vector<Case> cases = {
      {"front", "abcabc", 'a', 1, 1},
      {"front", "abcabc", 'a', 2, 4},
      {"front", "abcabc", 'c', 6, 6},
      {"front", "abc", 'a', 7, std::nullopt},  // start beyond the end
      {"front", "abc", 'x', 1, std::nullopt},
      {"back", "abc", 'a', 7, 1},              // a start beyond the end begins at the last
      {"back", "abcabc", 'a', 6, 4},
      {"back", "abcabc", 'a', 3, 1},
      {"back", "abc", 'c', 3, 3},
      {"back", "abc", 'x', 3, std::nullopt},
      {"back", "", 'a', 1, std::nullopt},
      {"here", "abc", 'b', 2, 2},              // any other direction: start only
      {"here", "abc", 'b', 1, std::nullopt},
      {"Front", "abc", 'c', 1, std::nullopt},  // directions are exact texts
      {"front", "abc", 'a', 0, std::nullopt},  // below 1: a failed search
  };
  for (const Case& c : cases)
    EXPECT_EQ(vsearchchar(c.direction, c.text, c.ch, c.start), c.found)
        << c.direction << " '" << c.text << "' " << c.ch << " " << c.start;

  // This search has no direction and runs forward from the start. In "a#b#" a start of 3 passes
  // over the match at 2 and finds the one at 4, and a start of 5 lies past the end and fails.
  EXPECT_EQ(v_searchch("a#b#", '#', 1), 2);
  EXPECT_EQ(v_searchch("a#b#", '#', 3), 4);
  EXPECT_EQ(v_searchch("a#b#", '#', 5), std::nullopt);
  EXPECT_EQ(v_searchch("aAb", 'B', 1), std::nullopt);  // case-sensitive
  // The two bytes are the upper and lower case of one letter for the case helpers below, yet the
  // search must pass the first and stop at the second.
  EXPECT_EQ(v_searchch("\xC0\xE0", '\xE0', 1), 2);
}

// A match must lie wholly inside the text. Unlike the character search, "back" does not pull a
// start that is too far right to the last possible place: "bc" from 6 in "abcabc" fails although
// it stands at 5 and 2. The empty text is found before the start is looked at, so even 9 or -3
// comes back unchanged.
TEST(StringHelpers, SubstringSearches) {
  struct Case {
    std::string direction, text, sub;
    int start;
    std::optional<int> found;
  };
  const std::vector<Case> cases = {
      {"front", "abcabc", "bc", 3, 5},
      {"front", "abcabc", "bc", 1, 2},
      {"front", "abcabc", "abc", 4, 4},
      {"front", "abcabc", "bc", 6, std::nullopt},    // would run past the end
      {"front", "abcabc", "x", 1, std::nullopt},
      {"front", "abc", "", 9, 9},                    // empty: start at once
      {"back", "abc", "", -3, -3},
      {"back", "abcabc", "bc", 5, 5},
      {"back", "abcabc", "bc", 4, 2},
      {"back", "abcabc", "bc", 1, std::nullopt},
      {"back", "abcabc", "bc", 6, std::nullopt},     // does not fit at 6: fails at once
      {"back", "abcabc", "abc", 9, std::nullopt},
      {"back", "abcabc", "ab", 5, 4},
      {"other", "abcabc", "ca", 3, 3},
      {"other", "abcabc", "ca", 2, std::nullopt},
      {"front", "abc", "abcd", 1, std::nullopt},
      {"front", "abc", "a", 0, std::nullopt},
      {"front", "aBc", "bc", 1, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(vsearchstr(c.direction, c.text, c.sub, c.start), c.found)
        << c.direction << " '" << c.text << "' '" << c.sub << "' " << c.start;
}

// The end is the position of the last character that belongs to the value, counted from 1. In "#a:
// x\n#b: y" the next "#" is at 7 and the line feed before it at 6, so the end is 5; with a space
// in that place the space is kept and the end is 6.
TEST(StringHelpers, PropertyEnd) {
  struct Case {
    std::string text;
    int start, end;
  };
  const std::vector<Case> cases = {
      {"#a: x\n#b: y", 3, 5},  // the line feed before "#" is left out
      {"#a: x #b: y", 3, 6},
      {"#a: x\n#b: y", 9, 11},  // no "#" follows: the length
      {"#a:#b", 3, 3},
      {"#a: x", 10, 5},
      {"", 1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(search_prop_end(c.text, c.start), c.end) << c.text << " " << c.start;
}

TEST(StringHelpers, CaseConversion) {
  // The literals are split because a hex escape takes in the hex digits that follow it: "\xC0BC"
  // would be read as one character out of range.
  EXPECT_EQ(upper_lower_r_lower("\xC0" "BC"), "\xE0" "bc");
  EXPECT_EQ(upper_lower_r_upper("\xE0" "bc"), "\xC0" "BC");
  // These two bytes are a letter pair in Windows-1251 as well, but they lie outside the range the
  // helpers convert and stay as they are in both directions.
  EXPECT_EQ(upper_lower_r_lower("\xA8\xB8"), "\xA8\xB8");
  EXPECT_EQ(upper_lower_r_upper("\xA8\xB8"), "\xA8\xB8");
  EXPECT_EQ(upper_lower_r_lower("\xDF\xFF Q-1"), "\xFF\xFF q-1");

  // Only the exact modes "low" and "up" convert. Another mode, also "LOW" or "lower", is no error
  // and gives the text back unchanged.
  struct Case {
    std::string mode, in, out;
  };
  for (const Case& c : std::vector<Case>{{"low", "AbC\xC0", "abc\xE0"},
                                         {"up", "AbC\xE0", "ABC\xC0"},
                                         {"LOW", "AbC", "AbC"},
                                         {"", "AbC", "AbC"},
                                         {"lower", "AbC", "AbC"}})
    EXPECT_EQ(conv_str_case(c.mode, c.in), c.out) << c.mode;
}

// The first argument means different things: addzeros and addspaces add that many characters,
// while frontzeros and endspaces fill up to that width and never shorten. A negative count acts as
// zero. The zeros go in front of a minus sign too, so -5 at width 4 is "00-5".
TEST(StringHelpers, PaddingAndCutting) {
  EXPECT_EQ(addzeros(3, "7"), "0007");
  EXPECT_EQ(addzeros(0, "7"), "7");
  EXPECT_EQ(addzeros(-2, "7"), "7");
  EXPECT_EQ(frontzeros(4, -5), "00-5");
  EXPECT_EQ(frontzeros(4, 42), "0042");
  EXPECT_EQ(frontzeros(2, 123), "123");
  EXPECT_EQ(frontzeros(3, 123), "123");
  EXPECT_EQ(frontzeros(0, 0), "0");
  EXPECT_EQ(addspaces(2, "a"), "a  ");
  EXPECT_EQ(addspaces(-1, "a"), "a");
  EXPECT_EQ(endspaces(3, "abcd"), "abcd");
  EXPECT_EQ(endspaces(5, "ab"), "ab   ");
  EXPECT_EQ(endspaces(2, "ab"), "ab");
  EXPECT_EQ(cut_lin(3, "abcd"), "abc");
  EXPECT_EQ(cut_lin(4, "abcd"), "abcd");
  EXPECT_EQ(cut_lin(0, "abcd"), "");
  EXPECT_EQ(cut_lin(-1, "abcd"), "");
}

// The two letter helpers leave the character that stopped them in the rest, whereas frontline
// drops the line feed it splits at. For "one\ntwo\n" the rest is therefore "\ntwo\n" with the
// first two and "two\n" with frontline.
TEST(StringHelpers, PrefixesAndLines) {
  struct Case {
    std::string in;
    Split lower, lower1, line;
  };
  const std::vector<Case> cases = {
      {"ab1c D", {"ab", "1c D"}, {"ab1c", " D"}, {"ab1c D", ""}},
      {"Abc", {"", "Abc"}, {"", "Abc"}, {"Abc", ""}},
      {"one\ntwo\n", {"one", "\ntwo\n"}, {"one", "\ntwo\n"}, {"one", "two\n"}},
      {"\n", {"", "\n"}, {"", "\n"}, {"", ""}},
      {"a\r\nb", {"a", "\r\nb"}, {"a", "\r\nb"}, {"a\r", "b"}},
      {"\xE0z", {"", "\xE0z"}, {"", "\xE0z"}, {"\xE0z", ""}},  // Cyrillic is not is_lower
      {"", {"", ""}, {"", ""}, {"", ""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(frontlower(c.in), c.lower) << c.in;
    EXPECT_EQ(frontlower_1(c.in), c.lower1) << c.in;
    EXPECT_EQ(frontline(c.in), c.line) << c.in;
  }
  EXPECT_TRUE(is_lower('q'));
  EXPECT_FALSE(is_lower('5'));
  EXPECT_TRUE(is_lower1('5'));
  EXPECT_FALSE(is_lower1('_'));
}

// An empty member between separators counts, but a separator at the very end opens no further
// member: "a;;b" has three members, "a;b;" two and ";" a single empty one. Text of blanks alone
// has none.
TEST(StringHelpers, SeparatedLists) {
  struct Case {
    std::string text, sep;
    Strings members;  // as str_strlist gives them
  };
  const std::vector<Case> cases = {
      {"a;b ; c", ";", {"c", "b", "a"}},
      {"a;;b", ";", {"b", "", "a"}},
      {"a;b;", ";", {"b", "a"}},
      {" \t\n ", ";", {}},
      {"", ";", {}},
      {"single", ";", {"single"}},
      {"\n a \n;\tb\t", ";", {"b", "a"}},
      {"a//b", "//", {"b", "a"}},
      {"a/b//c", "//", {"c", "a/b"}},
      {"a;b", "//", {"a;b"}},
      {";", ";", {""}},
      {" x \r;y", ";", {"y", "x \r"}},  // a carriage return is not trimmed
  };
  for (const Case& c : cases) EXPECT_EQ(str_strlist(c.text, {}, c.sep), c.members) << c.text;

  // The members go in front of the given list.
  EXPECT_EQ(str_strlist("a;b", {"z"}), (Strings{"b", "a", "z"}));

  // Only the blanks at the end of the member are cut here; the leading one stays, and the rest
  // starts right after the separator.
  auto m = frontmember(" a  ;b;c");
  ASSERT_TRUE(m);
  EXPECT_EQ(*m, (Split{" a", "b;c"}));
  auto last = frontmember("c \t");
  ASSERT_TRUE(last);
  EXPECT_EQ(*last, (Split{"c", ""}));
  // An empty member in front of a separator is still a member. No result is given only when the
  // text is empty or blank, which is how a caller can tell the end of the list.
  EXPECT_EQ(frontmember(";x"), (Split{"", "x"}));
  EXPECT_FALSE(frontmember(" \n"));
  EXPECT_FALSE(frontmember(""));
  EXPECT_EQ(frontmember("a;b", ""), (Split{"a;b", ""}));  // an empty separator separates nothing

  struct Join {
    Strings list;
    std::string text, joined;
  };
  // Members are put in front of the text one after the other, with "; " between only if the text
  // so far is not empty. So {"", "x"} gives "x", since the empty member leaves nothing to separate
  // from, while {"a", ""} gives "; a".
  for (const Join& j : std::vector<Join>{{{"c", "b", "a"}, "", "a; b; c"},
                                         {{"", "x"}, "", "x"},
                                         {{"a", ""}, "", "; a"},
                                         {{}, "", ""},
                                         {{}, "t", "t"},
                                         {{"b"}, "t", "b; t"},
                                         {{"", ""}, "", ""}})
    EXPECT_EQ(strlist_str(j.list, j.text), j.joined) << j.joined;
}

// The kind "list" gives an sl term with the members reversed, and the other kinds an s term with
// the text untouched, blanks included. Going back evens out the spacing: "a;b ; c" returns as "a;
// b; c".
TEST(StringHelpers, PropertyValues) {
  Term list = str_val_value("list", "a;b ; c");
  EXPECT_EQ(list, t::f("sl", {t::l({t::s("c"), t::s("b"), t::s("a")})}));
  EXPECT_EQ(str_val_text("list", list), "a; b; c");
  EXPECT_EQ(str_val_value("list", "a//b", "//"), t::f("sl", {t::l({t::s("b"), t::s("a")})}));
  EXPECT_EQ(str_val_value("list", "  "), t::f("sl", {t::l({})}));

  EXPECT_EQ(str_val_value("string", "a;b"), t::f("s", {t::s("a;b")}));
  EXPECT_EQ(str_val_value("", " x "), t::f("s", {t::s(" x ")}));

  EXPECT_EQ(str_val_text("text", t::f("s", {t::s("x")})), "x");
  EXPECT_EQ(str_val_text("list", t::f("s", {t::s("x")})), "x");
  // A list is turned into text only for the kind "list", while an s term is accepted for either
  // kind. An empty list is a valid value and gives "", not a missing result.
  EXPECT_EQ(str_val_text("text", t::f("sl", {t::l({t::s("x")})})), std::nullopt);
  EXPECT_EQ(str_val_text("list", t::f("rf", {Term::ref(7)})), std::nullopt);
  EXPECT_EQ(str_val_text("list", t::f("sl", {t::l({})})), "");
}

TEST(StringHelpers, CharacterConversion) {
  FactDb table("test_conv_table", "wd(char, char)");
  EXPECT_EQ(conv_str("abc", table), "abc");  // an empty table changes nothing
  table.add("wd", {Term::chr('a'), Term::chr('\xE0')});
  table.add("wd", {Term::chr('b'), Term::chr('B')});
  table.add("wd", {Term::chr('a'), Term::chr('z')});  // a later fact for "a" is not used
  table.add("wd", {Term::chr('\xC0'), Term::chr('A')});
  // Characters without a fact, here "c", pass through unchanged, and of the two facts for "a" the
  // first one added decides.
  EXPECT_EQ(conv_str("abca\xC0", table), "\xE0" "Bc\xE0" "A");
  EXPECT_EQ(conv_str("", table), "");
  // Each character is converted once: "b" -> "B" is not converted again.
  table.add("wd", {Term::chr('B'), Term::chr('Q')});
  EXPECT_EQ(conv_str("bB", table), "BQ");
}
