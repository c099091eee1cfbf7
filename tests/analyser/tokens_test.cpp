// The tokenizer over a dictionary of a few words: the tokens of each text,
// the readings it records, the reports and positions of what fails, and the
// unknown-word dialogue.
#include <string>
#include <vector>

#include "analyser/calls.h"
#include "analyser/tokens.h"
#include "analyser/word_class.h"
#include "analyser_fixture.h"
#include "dictionary/dic_types.h"
#include "dictionary/lookup.h"
#include "runtime/term_text.h"
#include "terms/shared_state.h"

namespace lumden::antest {
namespace {

using Lines = std::vector<std::string>;

Term Pt() { return part_term(PartKind::pt); }

class Tokenizer : public AnalyserTest {
 protected:
  void SetUp() override {
    AnalyserTest::SetUp();
    open_dictionary({
        {"the", Art("def")},
        {"a", Art("indef")},
        {"teacher", N()},
        {"here", Adv()},
        {"be", be_part(),
         {{2, "was"}, {3, "being"}, {4, "been"}, {5, "is"}, {6, "am"}, {7, "are"}, {8, "was"}, {9, "were"}}},
        {"walk", V()},
        {"walk", N()},
        {"go", V({258, 260}), {{2, "went"}, {4, "gone"}}},
        {"b", N()},
        {"say", V()},
        {"don", N()},
        {"'", Pt()},
        {"t", Pt()},
        {"tu", Pt()},
        {"nan", N()},
        {"inf", N()},
        {"twenty", N()},
        {"one", N()},
    });
  }

  // The run the sentences are read in, and the tokens of a text in it.
  DialogueRun run_;
  std::optional<Term> tokl(int position, std::string_view text) { return lumden::tokl(run_, position, text); }
};

struct TokenCase {
  std::string text;
  std::string tokens;
};

TEST_F(Tokenizer, GivesTheTokensOfEachText) {
  const std::vector<TokenCase> cases = {
      {"John is a teacher.", R"([p(["JOHN"]),t("is"),t("a"),t("teacher"),fullstop])"},
      {"John Smith is here.", R"([p(["SMITH","JOHN"]),t("is"),t("here"),fullstop])"},
      {"Who is a teacher?", R"([p(["WHO"]),t("is"),t("a"),t("teacher"),questionmark])"},
      {"I walk!", R"([p(["I"]),t("walk"),exclmmark])"},
      {"a >= b", R"([t("a"),ge,t("b")])"},
      {"a > = b", R"([t("a"),greater,equal,t("b")])"},
      {"a <= b < a <> b", R"([t("a"),le,t("b"),less,t("a"),less,greater,t("b")])"},
      {"( ) + - * / , ; :", "[lpar,rpar,plus,minus,mult,div,comma,semicolon,colon]"},
      {"3.5.", "[r(3.5),fullstop]"},
      {"3.", "[i(3),fullstop]"},
      {"1e5 2.5e-1 7e-2", "[r(1e+05),r(0.25),r(0.07)]"},
      {"0x1F 0o17 2147483647", "[i(31),i(15),i(2147483647)]"},
      {"12345678901", "[r(12345678901.0)]"},
      {"-5", "[minus,i(5)]"},
      {"0x1F.5", "[i(31),fullstop,i(5)]"},
      {"not Not nt |", R"([no,p(["NOT"]),nt,eol])"},
      // An apostrophe that makes no contraction is a word of its own.
      {"don' t", R"([t("don"),t("'"),t("t")])"},
      {"tu go", R"([t("tu"),t("go")])"},
      {R"(say "say\"hi")", R"([t("say"),s("say\"hi")])"},
      {R"("a\\b" "")", R"([s("a\\b"),s("")])"},
      {R"("a. b" walk)", R"([s("a. b"),t("walk")])"},
      {"@X := 5.", R"([v("@X"),colon,equal,i(5),fullstop])"},
      {"@ X", R"([v("@X")])"},
      {"@spWho @np1Cat @x @Who @_x", R"([f("@WHO","sp"),f("@CAT","np1"),f("@","x"),v("@WHO"),v("@_X")])"},
      {"#Beep()", R"([fun("beep",[])])"},
      {"_Likes(@X, 3)", R"([pred("likes",[v("@X"),i(3)])])"},
      {"#f(-2, -0.5, @Who)", R"([fun("f",[i(-2),r(-0.5),v("@WHO")])])"},
      {R"(#f("a b"))", R"([fun("f",[s("a b")])])"},
      {"#num(5)", R"([fun("num",[]),i(5),rpar])"},
      {"#f() #f(,) #f(1 2) #f(1,,2)", R"([fun("f",[]),fun("f",[]),fun("f",[i(1),i(2)]),fun("f",[i(1),i(2)])])"},
      {"# F ( @ y , - 3 )", R"([fun("f",[v("@Y"),i(-3)])])"},
      {"nan inf", R"([t("nan"),t("inf")])"},
      // A number spelt in two words or more is its number; one word alone,
      // a capitalised one and a minus with blanks are not.
      {"twenty-one walk", R"([i(21),t("walk")])"},
      {"twenty one hundred and five.", "[i(2105),fullstop]"},
      {"a thousand and one", R"([t("a"),i(1001)])"},
      {"twenty, one", R"([t("twenty"),comma,t("one")])"},
      {"twenty - one", R"([t("twenty"),minus,t("one")])"},
      {"Twenty-one", R"([p(["TWENTY"]),minus,t("one")])"},
      {"NAN Inf", R"([p(["INF","NAN"])])"},
      {"\v\f\r\x1A walk\r\n", R"([t("walk")])"},
      {"John\r\nSmith walk", R"([p(["SMITH","JOHN"]),t("walk")])"},
      {"WALK Walk", R"([p(["WALK","WALK"])])"},
      {"", "[]"},
      {"  \t\n", "[]"},
  };
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(c.text);
    forget_readings();
    EXPECT_EQ(token_text(tokl(0, c.text)), c.tokens);
    EXPECT_EQ(ui_.transcript(), "");
    EXPECT_FALSE(run_.halted);
  }
}

TEST_F(Tokenizer, RecordsEveryReadingOfEveryWordInDictionaryOrder) {
  EXPECT_EQ(token_text(tokl(0, "walk the walk, John went.")),
            R"([t("walk"),t("the"),t("walk"),comma,p(["JOHN"]),t("went"),fullstop])");
  // A word typed twice has its readings recorded twice; names are not looked up.
  EXPECT_EQ(recorded_readings(), (Lines{"walk walk v([]) 1", "walk walk n([]) 1", "the the art(\"def\") 1",
                                        "walk walk v([]) 1", "walk walk n([]) 1", "went go v([258,260]) 2"}));
  // Readings are added after those already there: the dialogue forgets them.
  tokl(0, "is");
  EXPECT_EQ(recorded_readings().size(), 7u);
  forget_readings();
  tokl(0, "is");
  EXPECT_EQ(recorded_readings(), (Lines{"is be v([258,259,260,261,262,263,264,265]) 5"}));
}

TEST_F(Tokenizer, WordTestsSeeTheReadingsItRecorded) {
  auto tokens = tokl(0, "the walk is walked");
  ASSERT_TRUE(tokens);
  const Terms& t = tokens->elements();
  EXPECT_EQ(token_text(is_art("the")), R"(w("the","the",art("def"),1))");
  EXPECT_EQ(token_text(is_noun(t[1])), R"(w("walk","walk",n([]),1))");
  EXPECT_EQ(token_text(is_verb("walk")), R"(w("walk","walk",v([]),1))");
  EXPECT_EQ(token_text(is_be("is")), R"(w("is","be",v([258,259,260,261,262,263,264,265]),5))");
  EXPECT_EQ(token_text(is_verb("walked")), R"(w("walked","walk",v([]),2))");
  EXPECT_FALSE(is_noun(t[3]));
  EXPECT_EQ(is_be(*is_be("is")), "is");
  forget_readings();
  EXPECT_FALSE(is_verb("walk"));
}

struct FailCase {
  std::string text;
  std::string messages;
  int pos;  // from 100
};

TEST_F(Tokenizer, ReportsWhatFailsAtItsPositionAndAsksForTheStop) {
  const std::string kQuote = "\n   Quotation marks not closed.";
  const std::string kFun = "\nSyntax error in function: #fun(...)";
  const std::string kPred = "\nSyntax error in predicate: _pred(...)";
  const std::vector<FailCase> cases = {
      {R"(say "hello)", kQuote, 103},
      {R"(say "ends in a backslash\")", kQuote, 103},
      {"#f(abc)", kFun, 100},
      {"walk #f(#g(1))", kFun, 104},
      {"#f((1))", kFun, 100},
      {"#f(1", kFun, 100},
      {"#f 1", kFun, 100},
      {"#", kFun, 100},
      {"#f(@5)", kFun, 100},
      {"#f(- x)", kFun, 100},
      {"#f(0xFFFFFFFFF)", kFun, 100},
      {"_p 1", kPred, 100},
      {"walk _p(x) walk", kPred, 104},
      // The name after "@" is missing: reported, not cut short silently.
      {"walk @ 5", "\nSyntax error in variable: @Name", 104},
      {"walk @", "\nSyntax error in variable: @Name", 104},
      {"twenty-one hundred walk @", "\nSyntax error in variable: @Name", 122},
      {"1e400", "\nNumber out of range: 1e400", 100},
      {"walk 0xFFFFFFFFF", "\nNumber out of range: 0xFFFFFFFFF", 104},
      // An unclosed quote inside a call gives two reports; pos moves once.
      {R"(walk #f("ab)", kQuote + kFun, 104},
      // Once a report has doomed the sentence nothing more is read: no
      // further report, no unknown word offered.
      {R"(_p(x) walk "x)", kPred, 100},
      // A failed rule ends the reading: the unknown word after it is not offered.
      {"#f(abc) blorf", kFun, 100},
      // A contraction is told how to write before any word is looked up, so
      // the unknown words before it are not offered; a quoted one is text.
      {"walk doesn't", "\nWrite \"does not\" for \"doesn't\".", 104},
      {"blorf Don't", "\nWrite \"Do not\" for \"Don't\".", 105},
      {"I'm here", "\nWrite \"I am\" for \"I'm\".", 100},
      {"WON'T", "\nWrite \"Will not\" for \"WON'T\".", 100},
      {"can't shan't", "\nWrite \"can not\" for \"can't\".", 100},
      {"we're they'd", "\nWrite \"we are\" for \"we're\".", 100},
      {"they'd", "\nWrite \"they would\" or \"they had\" for \"they'd\".", 100},
      {"John's", "\nWrite \"John is\" or \"John has\" for \"John's\".", 100},
      {"you'll we've let's", "\nWrite \"you will\" for \"you'll\".", 100},
      {"we've", "\nWrite \"we have\" for \"we've\".", 100},
      {"let's", "\nWrite \"let us\" for \"let's\".", 100},
      {R"(say "don't" walk's)", "\nWrite \"walk is\" or \"walk has\" for \"walk's\".", 110},
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.text);
    run_ = DialogueRun{"", 100};
    ui_.forget();
    EXPECT_EQ(token_text(tokl(0, c.text)), "none");
    EXPECT_EQ(ui_.transcript(), c.messages);
    EXPECT_EQ(run_.pos, c.pos);
    EXPECT_TRUE(run_.halted);
  }
}

TEST_F(Tokenizer, RunningPositionCountsEachTokenAndWhatItsRuleConsumed) {
  // The position of the unclosed quote at the end of each text, from the
  // caller's start 7; white space before a token is not counted.
  const std::vector<std::pair<std::string, int>> cases = {
      {R"(walk "x)", 7 + 4},
      {R"(John Smith  "x)", 7 + 4 + 6},  // the name run counts the blank before Smith
      {R"(a >= "x)", 7 + 1 + 2},
      {R"(@X "x)", 7 + 1 + 2},
      {R"(@ spWho "x)", 7 + 1 + 6},
      {R"("ab\"c" "x)", 7 + 1 + 6},
      {R"(#f(1, 2) "x)", 7 + 1 + 8},
      {R"(_p(@Ab) "x)", 7 + 2 + 7},
      {R"(#num(5) "x)", 7 + 1 + 4 + 1 + 1},
  };
  for (const auto& [text, at] : cases) {
    SCOPED_TRACE(text);
    run_ = DialogueRun{"", 100};
    EXPECT_FALSE(tokl(7, text));
    EXPECT_EQ(run_.pos, 100 + at);
  }
}

TEST_F(Tokenizer, EndOfTextWithoutAStopRequestGivesTheTokens) {
  // No lookup has been made yet, so nothing marks a word as found: the
  // sentence still gives its tokens and does not come back without end.
  clear_formflag();
  EXPECT_EQ(token_text(tokl(0, "@X := 5.")), R"([v("@X"),colon,equal,i(5),fullstop])");
  // A call token marks the lookup as satisfied.
  EXPECT_TRUE(tokl(0, "#f()"));
  EXPECT_TRUE(formflag());
  // A stop asked for before (by the sentence cutting) fails the sentence.
  run_.halted = true;
  EXPECT_EQ(token_text(tokl(0, "walk.")), "none");
  EXPECT_EQ(ui_.transcript(), "");
}

TEST_F(Tokenizer, UnknownWordContinueDialogueStopsTheSentence) {
  ui_.answer("#1");
  EXPECT_EQ(token_text(tokl(0, "the blorF walk")), "none");
  EXPECT_EQ(ui_.transcript(), "\n>> Unknown word: blorF\n[buttons] Unknown word -> #1\n");
  EXPECT_TRUE(run_.halted);
  EXPECT_EQ(recorded_readings(), (Lines{"the the art(\"def\") 1", "blorf blorf unknown 0"}));
}

TEST_F(Tokenizer, UnknownWordAddedIsReadAgainAfterItsUnknownReading) {
  answers({"#0", "blorf", "n", "#0"});
  EXPECT_EQ(token_text(tokl(0, "the blorF walk blorfs")), R"([t("the"),t("blorf"),t("walk"),t("blorfs")])");
  EXPECT_EQ(ui_.answers_left(), 0u);
  EXPECT_FALSE(run_.halted);
  EXPECT_EQ(recorded_readings(), (Lines{"the the art(\"def\") 1", "blorf blorf unknown 0", "blorf blorf n([]) 1",
                                        "walk walk v([]) 1", "walk walk n([]) 1", "blorfs blorf n([]) 2"}));
}

TEST_F(Tokenizer, UnknownWordAddedButNotStoredIsOfferedAgain) {
  // Add, then an empty word: nothing is stored, the word comes back.
  answers({"#0", "", "#1"});
  EXPECT_EQ(token_text(tokl(0, "blorf")), "none");
  EXPECT_EQ(ui_.answers_left(), 0u);
  EXPECT_EQ(recorded_readings(), (Lines{"blorf blorf unknown 0", "blorf blorf unknown 0"}));
  const std::string m = ui_.messages();
  EXPECT_EQ(m, "\n>> Unknown word: blorf\n>> Unknown word: blorf");
}

TEST(ErrorReports, MoveTheRunsPositionOnceAndHaltTheRun) {
  lumden::testing::ScriptedUi ui;
  DialogueRun run;
  ErrorReport first(run);
  first("Trouble.", 5);
  EXPECT_EQ(ui.messages(), "\nTrouble.");
  EXPECT_EQ(run.pos, 5);
  EXPECT_TRUE(run.halted);
  // Each report of its own moves the position; the reports of one sentence
  // move it once.
  ErrorReport second(run);
  second("One.", 3);
  second("Two.", 4);
  EXPECT_EQ(run.pos, 8);
  EXPECT_EQ(ui.messages(), "\nTrouble.\nOne.\nTwo.");
}

TEST(TokenReading, SkipsItsWhiteSpaceAndReadsNamesNumbersAndSigns) {
  struct Case {
    std::string text, token, rest;
  };
  const std::vector<Case> cases = {
      {"  walk on", "walk", " on"},
      {"\v\f\r\x1A" "x", "x", ""},
      {"_a_1b c", "_a_1b", " c"},
      {"_", "_", ""},
      {"3.5.", "3.5", "."},
      {"3.x", "3", ".x"},
      {"1e-5x", "1e-5", "x"},
      {"0x1Fg", "0x1F", "g"},
      {"0o78", "0o7", "8"},
      {"0x", "0", "x"},
      {">=", ">", "="},
      {"\"a", "\"", "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto t = read_token(c.text);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->text, c.token);
    EXPECT_EQ(t->rest, c.rest);
  }
  EXPECT_FALSE(read_token(" \t\r\n\x1A"));
}

TEST(NumberToken, ReadsIntegersThenRealsAndNoWords) {
  EXPECT_EQ(term_text(*number_token("12")), "i(12)");
  EXPECT_EQ(term_text(*number_token("1.5")), "r(1.5)");
  EXPECT_EQ(term_text(*number_token("0x7fffffff")), "i(2147483647)");
  EXPECT_EQ(term_text(*number_token("2147483648")), "r(2147483648.0)");
  for (const char* no : {"nan", "inf", "NAN", "x1", "0x1p3", "1e400", "0x100000000"}) {
    SCOPED_TRACE(no);
    EXPECT_FALSE(number_token(no));
  }
}

}  // namespace
}  // namespace lumden::antest
