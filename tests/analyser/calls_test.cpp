// The readers of calls, variables and proper names, with the counts they
// give the tokenizer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyser/calls.h"
#include "runtime/term_text.h"
#include "support/scripted_ui.h"
#include "terms/shared_state.h"

namespace lumden {
namespace {

// Checks three readers of raw text: sel_f splits a variable's name from its tag, scan_pr gathers
// proper names, and scan_fun reads a call after its "#"; the last two also return a count. For
// sel_f the lower-case start is the tag and the name begins at the first capital or underscore, so
// spWho gives WHO tagged sp, while x is all tag and leaves only "@".
TEST(SelF, TaggedAndPlainVariables) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"spWho", R"(f("@WHO","sp"))"}, {"np1Cat", R"(f("@CAT","np1"))"}, {"x", R"(f("@","x"))"},
      {"do1_x", R"(f("@_X","do1"))"}, {"Who", R"(v("@WHO"))"},           {"_x", R"(v("@_X"))"},
  };
  for (const auto& [name, token] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(term_text(sel_f(name)), token);
  }
}

TEST(ScanPr, TakesTheCapitalisedNamesThatFollowLastNameFirst) {
  struct Case {
    std::string text;
    std::string names;
    int count;
  };
  // Each name found goes in front of those given, and the count takes in the white space before
  // it: " Smith Jones" is 6 + 6 = 12, and the comma ends the run.
  const std::vector<Case> cases = {
      {" Smith met", R"(["SMITH","JOHN"])", 6},
      {" smith", R"(["JOHN"])", 0},
      {" Smith Jones, yes", R"(["JONES","SMITH","JOHN"])", 12},
      {"\r\n  Smith\r\nJones.", R"(["JONES","SMITH","JOHN"])", 16},
      {" Smith 3", R"(["SMITH","JOHN"])", 6},
      {"", R"(["JOHN"])", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ProperNames r = scan_pr(c.text, {t::s("JOHN")}, 0);
    EXPECT_EQ(term_text(t::l(r.names)), c.names);
    EXPECT_EQ(r.count, c.count);
  }
}

TEST(ScanFun, ArgumentsAndTheCountOfWhatWasRead) {
  testing::ScriptedUi ui;
  struct Case {
    std::string text;  // after "#"
    std::string token;
    std::string rest;
    int count;
  };
  // f(1, 2) counts its 7 characters and the "#", so 8. Length plus one is no general rule, though:
  // the row with "- 7" expects 14 for 14 characters, and num( stops after its bracket with 4.
  const std::vector<Case> cases = {
      {"f(1, 2) x", R"(fun("f",[i(1),i(2)]))", " x", 8},
      {"f(1,,2)", R"(fun("f",[i(1),i(2)]))", "", 8},
      {"Beep()", R"(fun("beep",[]))", "", 7},
      {"g( @Ab , \"a\\\"b\" )", R"(fun("g",[v("@AB"),s("a\"b")]))", "", 18},
      {"f(-2 -0.5 - 7)", R"(fun("f",[i(-2),r(-0.5),i(-7)]))", "", 14},
      {"num(5)", R"(fun("num",[]))", "5)", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DialogueRun run;
    ErrorReport report(run);
    auto r = scan_fun(0, c.text, report);
    ASSERT_TRUE(r);
    EXPECT_EQ(term_text(r->token), c.token);
    EXPECT_EQ(r->rest, c.rest);
    EXPECT_EQ(r->count, c.count);
  }
  EXPECT_EQ(ui.transcript(), "");
  // A plain TEST has no fixture to clear the state, so it is done here.
  reset_all_state();
}

}  // namespace
}  // namespace lumden
