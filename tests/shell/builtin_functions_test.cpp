// The built-in functions in the running program: a timer tick answered on
// the Command dialog by the user's "ehandler" rule, and goto moving the
// dialogue through the notebook.
#include "functions/table.h"
#include "inference/convert.h"
#include "inference/env.h"
#include "inference/prove.h"
#include "kb/store.h"
#include "shell_fixture.h"
#include "terms/convert.h"
#include "terms/sentence_types.h"

namespace lumden::testing {
namespace {

Term ss(std::string_view s) { return t::f(alt::s, {t::s(s)}); }
Term call_goal(std::string_view name, Terms args = {}) {
  return t::f(alt::c, {t::s("fun"), t::l({t::f(alt::fun, {t::s(name), t::l(std::move(args))})})});
}

class BuiltinFunctions : public StartedProgram {
 protected:
  std::string call(const std::string& name, Terms args) {
    auto list = inference::unify_terml1(t::l(std::move(args)), inference::new_env());
    auto r = functions::call_func(name, *list);
    return r ? "ok" : "fails";
  }
  std::vector<std::string> kinds() {
    std::vector<std::string> out;
    for (const UiEvent& e : ui_.events())
      if (e.kind != "message") out.push_back(e.kind + (e.text.empty() ? "" : ":" + e.text));
    return out;
  }
};

TEST_F(BuiltinFunctions, ATimerTickOnTheCommandDialogRunsTheEhandlerRule) {
  // ehandler("timer", Id) :- #beep().
  kb::insert_kb(1, "general",
                t::f(alt::c, {call_goal("ehandler", {ss("timer"), t::f(alt::v, {t::s("Id")})}), call_goal("beep")}));
  EXPECT_EQ(call("timer_on", {t::f(alt::i, {t::i(100)})}), "fails");  // no Command dialog yet
  run_notebook();
  ui_.forget();
  EXPECT_EQ(call("timer_on", {t::f(alt::i, {t::i(100)})}), "ok");
  ui_.fire_timers();
  ui_.fire_timers();
  EXPECT_EQ(kinds(), (std::vector<std::string>{"beep", "beep"}));
  // Closing the dialog ends its timers.
  command_dialog_closed();
  ui_.forget();
  ui_.fire_timers();
  EXPECT_TRUE(kinds().empty());
  EXPECT_EQ(call("timer_on", {t::f(alt::i, {t::i(100)})}), "fails");
}

// The same with the shipped dictionary, for sentences typed in the notebook.
class TypedBuiltinFunctions : public BuiltinFunctions {
 protected:
  void SetUp() override {
    BuiltinFunctions::SetUp();
    restart(ui_);
  }
};

TEST_F(TypedBuiltinFunctions, TheUsersRuleAnswersTheTicksOfATimerStartedInARule) {
  run_notebook();
  go("#ehandler(\"timer\", @Id) if #beep(). John starts if #timer_on(100). does John start?");
  ui_.forget();
  ui_.fire_timers();
  EXPECT_EQ(kinds(), std::vector<std::string>{"beep"});
}

TEST_F(BuiltinFunctions, GotoMovesTheRunBehindTheLabel) {
  // Function sentences proved as goals, as the reactions do.
  steps_.reaction = [](int, const std::string&, const Term& sent) {
    auto goal = terms::to_generic::sent_list(sent);
    return goal && inference::prove_first(*goal, inference::new_env());
  };
  run_notebook();
  ui_.forget();
  go("#note(\"a\", \"1\"). #goto(\"end\"). #beep(). %end. #note(\"b\", \"2\").");
  EXPECT_EQ(kinds(), (std::vector<std::string>{"note: 1", "note: 2"}));
}

}  // namespace
}  // namespace lumden::testing
