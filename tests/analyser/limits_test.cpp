// Deep and long sentences end in a reading or in a run error, never in a
// stack overflow.
#include <string>

#include "analyser/parse_session.h"
#include "analyser/sentences.h"
#include "phrase_fixture.h"
#include "runtime/errors.h"
#include "runtime/ui_port.h"
#include "support/scripted_ui.h"
#include "terms/shared_state.h"

namespace lumden::antest {
namespace {

class Limits : public PhraseTest {
 protected:
  void SetUp() override {
    PhraseTest::SetUp();
    auto w = kCommonWords;
    for (const char* s : {R"(who who pro("rel") 1)", "saw see v([]) 2", "sleeps sleep v([]) 5"}) w.push_back(s);
    words(w);
  }
};

std::string nested_clauses(int n) {
  std::string s = "the dog";
  for (int i = 0; i < n; ++i) s += i % 2 ? " who saw the dog" : " who saw the cat";
  return s;
}

std::string noun_list(int n) {
  std::string s = "dog";
  for (int i = 1; i < n; ++i) s += i % 2 ? " , cat" : " and dog";
  return s;
}

// The first reading's rest in short, or the run error.
std::string outcome(const std::string& tokens) {
  auto r = readings_of(nounp0, tokens, 1);
  if (r.empty()) return "none";
  if (r[0].rfind("error", 0) == 0) return r[0];
  return "rest:" + r[0].substr(r[0].find(" ~ ") + 3);
}

TEST_F(Limits, NestedClausesAndLongListsAreRead) {
  EXPECT_EQ(outcome(nested_clauses(20)), "rest:");
  EXPECT_EQ(outcome(noun_list(200)), "rest:");
}

TEST_F(Limits, AHundredNestedRelativeClausesAndAThousandNounsEndInAReadingOrTheDepthError) {
  // Read in the normal build; a build with large frames (the sanitizers)
  // reaches the stack bound first.
  for (const std::string& text : {nested_clauses(100), noun_list(1000)}) {
    const std::string got = outcome(text);
    EXPECT_TRUE(got == "rest:" || got == "error 1200") << got;
  }
}

TEST_F(Limits, DeeperOrLongerInputEndsInTheDepthError) {
  EXPECT_EQ(outcome(nested_clauses(2000)), "error 1200");
  EXPECT_EQ(outcome(noun_list(5000)), "error 1200");
  std::string nots;
  for (int i = 0; i < 20000; ++i) nots += "not ";
  const auto modifiers = readings_of(s_adv_m, nots + "to the dog", 1);
  EXPECT_EQ(modifiers, std::vector<std::string>{"error 1200"});
  std::string brackets;
  for (int i = 0; i < 10000; ++i) brackets += "pp1:P ( ";
  EXPECT_EQ(readings_of(s_predp, brackets, 1), std::vector<std::string>{"error 1200"});
  // The bound is counted afresh for the next parse.
  EXPECT_EQ(outcome(noun_list(10)), "rest:");
}

std::string coordinated_clauses(int n) {
  std::string s = "the dog who saw the cat";
  for (int i = 1; i < n; ++i) s += i % 2 ? " or who saw the dog" : " or who saw the cat";
  return s;
}

TEST_F(Limits, ASentenceOfTwentyCoordinatedClausesReadsWithinTheBounds) {
  // Each clause can end the list or the phrase inside the one before it,
  // so the subject has more readings than the bounds allow to enumerate:
  // no alternative of the sentence grammar may ask for all of them when
  // the first that fits will do (the imperative wants only the empty one).
  phrase::ParseSession session;
  const Terms tokens = toks(coordinated_clauses(20) + " sleeps .");
  std::string end = "none";
  try {
    if (auto s = clause::s_sentence(Tokens(tokens))) end = brief(s->first.arg(2)) + " ~ " + std::to_string(s->second.size());
  } catch (const RunError& e) {
    end = "error " + std::to_string(e.code());
  }
  EXPECT_EQ(end, "s('n') ~ 1");
}

// A Break asked for while the parse lets the events in, from the second
// time on: the first time only marks where the count of steps stands, which
// earlier tests have moved on by any amount.
class BreakingUi : public lumden::testing::ScriptedUi {
 public:
  void process_events() override {
    ScriptedUi::process_events();
    if (process_events_calls() > 1) dialogue_state().add(fact::break_flag);
  }
};

TEST_F(Limits, AParseLetsEventsInEverySoManyStepsAndStopsOnBreak) {
  BreakingUi breaking;
  UiPort* before = &ui();
  set_ui(&breaking);
  // The steps are counted across parses: one long parse and many short
  // ones let the events in alike.
  std::string end = "read";
  int parses = 0, first = -1;
  for (; parses < 100000 && end == "read"; ++parses) {
    end = outcome(noun_list(10));
    if (end == "rest:") end = "read";
    if (first < 0 && breaking.process_events_calls() == 1) first = parses;
  }
  set_ui(before);
  EXPECT_EQ(end, "error 0");
  ASSERT_GE(first, 0);
  EXPECT_GT(parses - first, 10);
  EXPECT_EQ(breaking.process_events_calls(), 2);
  // Without a Break the parse goes on.
  dialogue_state().clear(fact::break_flag);
  EXPECT_EQ(outcome(noun_list(10)), "rest:");
}

// Found by fuzzing: a run of ";" between names, whose clause lists the
// relaxed search builds in every combination. Every list built counts
// with the parse's steps, so the reading ends at the step bound at once
// instead of building lists for minutes.
TEST_F(Limits, ARunOfSemicolonsEndsWithinTheStepBound) {
  std::string text;
  for (int i = 0; i < 3; ++i) text += "; ; ; ; ; ; John ; ; John ; ; ; ; ; ; John ; ; ; ; ; ";
  EXPECT_EQ(parse(t::l(toks(text))), std::nullopt);
}

TEST_F(Limits, ACallerThatRefusesEveryReadingGetsAnEnd) {
  // Every reading is asked for and refused: the search ends, by running out
  // or at a bound, and the next parse starts afresh.
  for (int n : {5, 100}) {
    SCOPED_TRACE(n);
    const Terms tokens = toks(nested_clauses(n) + " xyzzy");
    std::string end = "ran out";
    try {
      s_nounp(0, Tokens(tokens), [](const Term&, Tokens) { return kNext; });
    } catch (const RunError& e) {
      end = "error " + std::to_string(e.code());
    }
    EXPECT_TRUE(end == "ran out" || end == "error 1201" || end == "error 1200") << end;
  }
  EXPECT_EQ(outcome(nested_clauses(3)), "rest:");
}

}  // namespace
}  // namespace lumden::antest

#include <fstream>

namespace lumden::antest {
namespace {

TEST(LimitErrors, TheShippedErrorFileExplainsBothBounds) {
  std::ifstream in(std::string(LUMDEN_SOURCE_DIR) + "/data/sarvel.err");
  ASSERT_TRUE(in);
  std::vector<std::string> heads;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("1200 ", 0) == 0 || line.rfind("1201 ", 0) == 0) heads.push_back(line);
  EXPECT_EQ(heads, (std::vector<std::string>{"1200 The sentence is nested too deeply",
                                             "1201 The sentence is too long to analyse"}));
  EXPECT_EQ(err::kPhraseTooDeep, 1200);
  EXPECT_EQ(err::kPhraseTooLong, 1201);
}

}  // namespace
}  // namespace lumden::antest
