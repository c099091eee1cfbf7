// Forecasting: a step writes the future-tense conclusions in the present
// tense, remembers them in the future chain, and swaps the work chains;
// modelling repeats steps until it is switched off or the user breaks.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "kb/chains.h"
#include "kb/store.h"
#include "reaction_fixture.h"
#include "reactions/forecast.h"
#include "runtime/errors.h"
#include "terms/shared_state.h"

namespace lumden::reactions::testing {
namespace {

class Forecast : public ReactionTest {
 protected:
  void SetUp() override {
    ReactionTest::SetUp();
    ASSERT_EQ(say("John will be rich if John works."), "\nRule accepted.");
    ASSERT_EQ(say("John works."), "\nAccepted.");
  }
  std::string step() {
    ui_.clear_messages();
    EXPECT_EQ(forecast(run_), "");
    return ui_.messages();
  }
  Term statement(const char* text) { return t::f(alt::c, {head_of(text), t::f(alt::a, {t::s("true")})}); }
};

TEST_F(Forecast, AStepWritesTheConclusionInThePresentTense) {
  EXPECT_EQ(say("forecast:."), "\n JOHN is rich.\n");
  // Remember forecast off: nothing stored; the roles swapped.
  EXPECT_TRUE(chain("work2").empty());
  EXPECT_EQ(kb::get_work_chain("present"), "work2");
  EXPECT_FALSE(dialogue_state().exists(fact::unify_tense_flag));
}

TEST_F(Forecast, RememberedConclusionsBecomeTheNextPresent) {
  dialogue_state().add(fact::remem_forec_flag);
  EXPECT_EQ(step(), "\n JOHN is rich.");
  EXPECT_EQ(chain("work2"), std::vector<Term>{statement("John is rich.")});
  // The second step derives from the other chains again; the first step's
  // conclusions, now the present, are deleted.
  EXPECT_EQ(step(), "\n JOHN is rich.");
  EXPECT_TRUE(chain("work2").empty());
  EXPECT_EQ(chain("work1"), std::vector<Term>{statement("John is rich.")});
  EXPECT_EQ(kb::get_work_chain("present"), "work1");
}

TEST_F(Forecast, AStepWhileAProblemIsOpenIsRefusedAndKeepsItsChain) {
  dialogue_state().add(fact::remem_forec_flag);
  dialogue_state().add(fact::probl_id0, {t::s("p"), t::s("1")});
  kb::insert_kb(0, "pr_sp_p", statement("Mary works."));
  EXPECT_EQ(step(), std::string("\n") + kForecastInProblem);
  EXPECT_EQ(chain("pr_sp_p"), std::vector<Term>{statement("Mary works.")});
  EXPECT_FALSE(dialogue_state().exists(fact::work_chain));
  EXPECT_EQ(forecast(run_, "on", 0.0), "");
  EXPECT_FALSE(dialogue_state().exists(fact::modell_flag));
}

TEST_F(Forecast, ABreakDuringTheInferenceIsReportedAndTheStepEnds) {
  dialogue_state().add(fact::break_flag);
  EXPECT_EQ(step(), "\nBreak.");
  EXPECT_EQ(kb::get_work_chain("present"), "work2");
}

TEST_F(Forecast, AnErrorDuringTheInferenceIsReportedByItsCode) {
  builtins_.on_func = [](const std::string&, inference::Live) -> std::optional<inference::Live> {
    throw RunError(1033);
  };
  ASSERT_EQ(say("Mary will dance if #ln(0)."), "\nRule accepted.");
  // The conclusions before the error are handled; the step ends normally.
  EXPECT_EQ(step(), "\n JOHN is rich.\nError code = 1033");
  EXPECT_EQ(kb::get_work_chain("present"), "work2");
  EXPECT_FALSE(dialogue_state().exists(fact::unify_tense_flag));
}

// A failure that is no run error leaves the step, but tense matching ends
// with it: later proofs match tenses as before.
TEST_F(Forecast, AFailureOutsideTheRunErrorsEndsTenseMatchingToo) {
  builtins_.on_func = [](const std::string&, inference::Live) -> std::optional<inference::Live> {
    throw std::runtime_error("out of order");
  };
  ASSERT_EQ(say("Mary will dance if #ln(0)."), "\nRule accepted.");
  EXPECT_THROW(forecast(run_), std::runtime_error);
  EXPECT_FALSE(dialogue_state().exists(fact::unify_tense_flag));
}

TEST_F(Forecast, TheArgumentsOfForecast) {
  auto s = [](const char* text) { return t::f(alt::s, {t::s(text)}); };
  struct Case {
    Terms tokens;
    bool accepted;
  } cases[] = {
      {{s("off")}, true},
      {{s("off"), t::f(alt::i, {t::i(3)}), s("x")}, true},  // "off" with anything after it
      {{s("on"), s("x")}, false},
      {{s("fast"), t::f(alt::i, {t::i(1)})}, false},  // no such mode
      {{s("on"), t::f(alt::i, {t::i(1)}), t::f(alt::i, {t::i(2)})}, false},
      {{}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tokens.size());
    EXPECT_EQ(sel_forec_args(run_, t::l(c.tokens)).has_value(), c.accepted);
  }
  EXPECT_EQ(say("forecast: \"on\", 1, 2."), "\n No reaction for this sentence.");
}

// A user interface whose event handling runs what the test gives it.
class EventUi : public lumden::testing::ScriptedUi {
 public:
  void process_events() override {
    ScriptedUi::process_events();
    ++calls;
    if (on_events) on_events(calls);
  }
  std::function<void(int)> on_events;
  int calls = 0;
};

TEST_F(Forecast, ModellingRepeatsStepsUntilSwitchedOffFromAnEvent) {
  EventUi ui;
  // "off" is typed while the second step's events are handled.
  ui.on_events = [this, &ui](int) {
    const std::string& m = ui.messages();
    if (m == "\n JOHN is rich.\n JOHN is rich.") sel_forec_args(run_, t::l({t::f(alt::s, {t::s("off")})}));
  };
  EXPECT_EQ(sel_forec_args(run_, t::l({t::f(alt::s, {t::s("on")}), t::f(alt::r, {t::r(0.0)})})), "");
  EXPECT_EQ(ui.messages(), "\n JOHN is rich.\n JOHN is rich.");
  EXPECT_FALSE(dialogue_state().exists(fact::modell_flag));
}

TEST_F(Forecast, ABreakWhileModellingWaitsEndsModelling) {
  EventUi ui;
  ui.on_events = [](int calls) {
    if (calls == 2) dialogue_state().add(fact::break_flag);
  };
  int code = -1;
  try {
    forecast(run_, "on", 0.01);
  } catch (const RunError& e) {
    code = e.code();
  }
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(dialogue_state().exists(fact::modell_flag));
}

}  // namespace
}  // namespace lumden::reactions::testing
