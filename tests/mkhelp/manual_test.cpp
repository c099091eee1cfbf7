// The manual's generator: what it makes of a good manual, and the breaches
// of the manual's rules that stop the build.
#include <gtest/gtest.h>

#include <string>

#include "manual.h"

namespace lumden::mkhelp {
namespace {

// Checks a manual reader by feeding it this small valid manual and one-place variations of it. The
// text goes through read_manual, which either returns ids, a help file and examples or throws a
// ManualError, and splice_examples writes changed example texts back. The expected errors and the
// example's file name carry line numbers counted in this string, so a line added or removed here
// shifts them. A last group tests the UTF-8 check on its own.
const std::string kGood =
    "# lumden\n"
    "\n"
    "Intro.\n"
    "\n"
    "## <a id=\"contents\"></a>Contents\n"
    "\n"
    "- [Starting](#start)\n"
    "- [Keys](#keys)\n"
    "\n"
    "## <a id=\"start\"></a>Starting the program\n"
    "\n"
    "A \xE2\x80\x9Cquote\xE2\x80\x9D, see [Keys](#keys) and [the web](https://example.org/).\n"
    "![A picture](main-window.png)\n"
    "\n"
    "```transcript\n"
    "John is a teacher.\n"
    "=== expected\n"
    "--- messages\n"
    "|Accepted.\n"
    "```\n"
    "\n"
    "## <a id=\"keys\"></a>Keys\n"
    "\n"
    "| key | does |\n"
    "|---|---|\n"
    "| F7 | New database |\n";

// Replaces the first occurrence only, so the pattern must be long enough to pick its place:
// "[Keys](#keys)" alone would hit the contents list, while "[Keys](#keys) and" hits the paragraph.
// If the pattern is missing, the expectation reports it and replace then throws out_of_range.
std::string with(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

TEST(Manual, AGoodManualGivesTheHelpFileAndItsExamples) {
  const Manual m = read_manual(kGood, "manual.md");
  EXPECT_EQ(m.ids, (std::vector<std::string>{"contents", "start", "keys"}));
  const std::string& h = m.help_file;
  EXPECT_NE(h.find("<h2 id=\"start\">Starting the program</h2>"), std::string::npos) << h;
  EXPECT_NE(h.find("<a href=\"#keys\">Keys</a>"), std::string::npos);
  EXPECT_NE(h.find("A &#8220;quote&#8221;"), std::string::npos);  // ASCII, for a reader of cp1251
  EXPECT_NE(h.find("<td>F7</td>"), std::string::npos);           // tables are rendered
  EXPECT_EQ(h.find("main-window.png"), std::string::npos);       // pictures are left out
  EXPECT_EQ(h.find("<a id="), std::string::npos);                // the anchors became the ids
  // The unsigned type matters: where plain char is signed, a byte such as 0xE2 would be negative
  // and pass the comparison.
  for (unsigned char c : h) EXPECT_LT(c, 0x80);
  ASSERT_EQ(m.examples.size(), 1u);
  EXPECT_EQ(m.examples[0].section, "start");
  EXPECT_EQ(example_file_name(m.examples[0]), "start-15.txt");
  EXPECT_EQ(m.examples[0].text, "John is a teacher.\n=== expected\n--- messages\n|Accepted.\n");
}

TEST(Manual, EachBreachOfTheRulesIsAnErrorNamingItsLine) {
  const struct {
    std::string manual;
    std::string error;
  } cases[] = {
      {with(kGood, "## <a id=\"keys\"></a>Keys", "## Keys"), "manual.md:22: a section without its anchor"},
      {with(kGood, "<a id=\"keys\">", "<a id=\"start\">"), "manual.md:22: the section id \"start\" is taken"},
      {with(kGood, "[Keys](#keys) and", "[Keys](#key) and"), "manual.md:12: a link to the section \"key\""},
      {with(kGood, "(https://example.org/)", "(benchmarks.md)"), "manual.md:12: a link to \"benchmarks.md\""},
      {with(kGood, "- [Keys](#keys)\n", ""), "manual.md:5: the contents must list every other section"},
      {with(kGood, "Intro.", "Intro <b>bold</b>."), "manual.md:3: HTML in the manual"},
      {with(kGood, "## <a id=\"keys\">", "- an item\n\n  ```transcript\n  a.\n  === expected\n  ```\n\n## <a id=\"keys\">"),
       "manual.md:24: an example inside a list"},
      {with(kGood, "=== expected\n", ""), "manual.md:15: an example without its \"=== expected\" part"},
      {with(kGood, "Intro.", "Intro \xB5."), "manual.md:3: a byte that is not UTF-8"},
  };
  for (const auto& c : cases) {
    try {
      read_manual(c.manual, "manual.md");
      ADD_FAILURE() << "no error, expected: " << c.error;
    } catch (const ManualError& e) {
      // Only the start of the message is compared, so its wording may go on after the expected
      // part.
      EXPECT_EQ(std::string(e.what()).substr(0, c.error.size()), c.error) << e.what();
    }
  }
}

TEST(Manual, SplicingPutsAFixtureBackIntoItsExampleOnly) {
  const std::string two = kGood + "\n```transcript\nMary sleeps.\n=== expected\n```\n";
  const Manual m = read_manual(two, "manual.md");
  ASSERT_EQ(m.examples.size(), 2u);
  // One line longer than the text it replaces, so the splice must also cope with the second
  // example moving down.
  const std::string fresh = "John is a teacher.\n=== expected\n--- messages\n|\n|Accepted.\n";
  const std::string spliced = splice_examples(two, m, {{example_file_name(m.examples[0]), fresh}});
  // Comparing the whole manual shows that the second example, which has no entry in the map, and
  // the surrounding text stay as they were.
  EXPECT_EQ(spliced, with(two, "John is a teacher.\n=== expected\n--- messages\n|Accepted.\n", fresh));
  EXPECT_EQ(read_manual(spliced, "manual.md").examples[0].text, fresh);
}

TEST(Manual, InvalidUtf8IsFoundAtItsFirstByte) {
  const struct {
    std::string text;
    std::size_t at;
  } cases[] = {
      {"plain \xC2\xB5s \xE2\x80\x93 \xF0\x9F\x98\x80", std::string::npos},
      {"a \xB5", 2},                  // a continuation byte alone (the cp1251 micro sign)
      {"a \xC0\xAF", 2},              // an overlong form
      {"a \xED\xA0\x80", 2},          // a surrogate
      {"a \xF4\x90\x80\x80", 2},      // past the last code point
      {"a \xE2\x80", 2},              // cut off at the end
      {"a \xE2\x80z", 2},             // cut off by an ASCII byte
  };
  // Offsets count bytes from 0 and point to the start of the bad sequence: in the last row the "z"
  // stands at 4, yet the answer is 2.
  for (const auto& c : cases) EXPECT_EQ(invalid_utf8_at(c.text), c.at) << c.text;
}

}  // namespace
}  // namespace lumden::mkhelp
