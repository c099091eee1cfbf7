// stop, tell, beep, note, goto and trace.
#include <optional>

#include "functions/state.h"
#include "functions_fixture.h"
#include "kb/store.h"
#include "support/sentence_reactions.h"
#include "terms/shared_state.h"

namespace lumden::functions::testing {
namespace {

// The functions act on the dialogue run in progress: the proof that calls
// them does not hand it on.
class Control : public FunctionsTest {
 protected:
  void notebook(const std::string& text) { run_ = DialogueRun{text}; }
  int pos() { return run_.jumped ? run_.pos : -1; }

  DialogueRun run_;
  std::optional<RunInProgress> in_progress_{std::in_place, run_};
};

TEST_F(Control, StopAsksTheRunToEndAndBeepBeepsWhateverItsArguments) {
  EXPECT_EQ(call("stop", {}), "s(\"\")");
  EXPECT_TRUE(run_.halted);
  in_progress_.reset();
  EXPECT_EQ(call("stop", {}), "s(\"\")");  // between runs there is nothing to stop
  EXPECT_EQ(call("beep", {si(1), ss("x")}), "s(\"\")");
  ASSERT_EQ(ui_.events().size(), 1u);
  EXPECT_EQ(ui_.events()[0].kind, "beep");
}

TEST_F(Control, TellTellsTheChainThroughTheScripts) {
  // A telling carries out the function sentences of the chain: through the
  // reactions, which stand above the scripts and record them here.
  open_kb();
  const Term beep = t::f(alt::fun, {t::s("beep"), t::l({})});
  kb::insert_kb(0, "story", t::f(alt::s, {beep}));
  std::vector<Term> carried_out;
  {
    lumden::testing::StandInReactions reactions;
    reactions.on_execute = [&](DialogueRun&, const Term& sent) { carried_out.push_back(sent); };
    EXPECT_EQ(call("tell", {ss("story")}), "s(\"\")");
  }
  EXPECT_EQ(carried_out, std::vector<Term>{beep});
  EXPECT_FALSE(dialogue_state().exists(fact::tell_flag));  // the telling has ended
  EXPECT_EQ(call("tell", {si(1)}), "fails");
  EXPECT_EQ(error_of("tell", {sv("C")}), err::kFreeValue);
}

TEST_F(Control, NoteShowsBothValuesAsEnglish) {
  EXPECT_EQ(call("note", {ss("Result"), si(42)}), "s(\"\")");
  ASSERT_EQ(ui_.events().size(), 1u);
  EXPECT_EQ(ui_.events()[0].kind, "note");
  EXPECT_EQ(ui_.events()[0].title, " Result");
  EXPECT_EQ(ui_.events()[0].text, " 42");
  EXPECT_EQ(call("note", {ss("one")}), "fails");
  EXPECT_EQ(call("note", {ss("a"), ss("b"), ss("c")}), "fails");
  EXPECT_EQ(ui_.events().size(), 1u);
}

TEST_F(Control, GotoFindsTheFirstProperLabel) {
  struct Row {
    const char* text;
    const char* label;
    int pos;  // -1: goto fails
  };
  const Row rows[] = {
      {"%start. A. B. #goto(\"start\").", "start", 7},            // at the very beginning: length + 2
      {"A start. B. %start. C.", "start", 19},                    // the characters before a proper label
      {"start. %start. C.", "start", 14},                         // at the very start without "%"
      {"A. %start C. %start;", "start", -1},                      // not followed by "."
      {"A. %start C. %start. D.", "start", 20},                   // the later one is taken
      {"A. %Start. B.", "start", -1},                             // case counts
      {"A. %stastart. %start.", "start", 21},                     // overlapping characters are skipped
      {"A. B.", "", -1},                                          // the empty label is none
  };
  for (const Row& r : rows) {
    notebook(r.text);
    EXPECT_EQ(call("goto", {ss(r.label)}), r.pos < 0 ? "fails" : "s(\"\")") << r.text;
    EXPECT_EQ(pos(), r.pos) << r.text;
  }
}

TEST_F(Control, GotoNeedsTheNotebookOfALocalRun) {
  notebook("%here. A.");
  run_.routing = "inet";
  EXPECT_EQ(call("goto", {ss("here")}), "fails");
  run_.routing = "ansfile";
  EXPECT_EQ(call("goto", {ss("here")}), "s(\"\")");
  EXPECT_EQ(pos(), 6);
  // Between runs there is no notebook run to move.
  in_progress_.reset();
  EXPECT_EQ(call("goto", {ss("here")}), "fails");
  EXPECT_EQ(error_of("goto", {sv("L")}), err::kFreeValue);
}

TEST_F(Control, TraceSwitchesTheStepTrace) {
  EXPECT_EQ(call("trace", {ss("on")}), "s(\"\")");
  EXPECT_EQ(call("trace", {ss("on")}), "s(\"\")");
  EXPECT_EQ(dialogue_state().count(fact::trace_flag), 1u);
  EXPECT_EQ(call("trace", {ss("ON")}), "fails");
  EXPECT_EQ(call("trace", {ss("off")}), "s(\"\")");
  EXPECT_FALSE(dialogue_state().exists(fact::trace_flag));
  EXPECT_EQ(error_of("trace", {sv("X")}), err::kFreeValue);
}

}  // namespace
}  // namespace lumden::functions::testing
