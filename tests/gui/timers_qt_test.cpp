// The timers of the built-in functions on the Qt desktop: a real timer's
// tick reaches the user's "ehandler" rule, also while a wait lets events run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include "functions/args.h"
#include "functions/install.h"
#include "functions/table.h"
#include "inference/builtin_calls.h"
#include "inference/convert.h"
#include "inference/env.h"
#include "inference/prove.h"
#include "kb/kb_file.h"
#include "kb/store.h"
#include "shell/gui/qt_ui.h"
#include "support/fresh_state.h"
#include "terms/shared_state.h"

namespace lumden::gui {
namespace {

using functions::Arg;
using inference::Live;

// Lets real Qt timers run and checks that their ticks arrive as proved ehandler goals. SetUp
// stores a rule that turns ehandler("timer", Id) into a call of the test function seen, which
// appends Id to ticks_. The tests start a timer by name through call, let events run and then look
// at ticks_.
Term ss(std::string_view s) { return t::f(alt::s, {t::s(s)}); }
Term call_goal(std::string_view name, Terms args) {
  return t::f(alt::c, {t::s("fun"), t::l({t::f(alt::fun, {t::s(name), t::l(std::move(args))})})});
}

class TimersQt : public lumden::testing::FreshState {
 protected:
  void SetUp() override {
    FreshState::SetUp();
    set_ui(&ui_);
    functions::install_functions();
    kb::open_kb(DbSelector::kb, cwd() + "t.kbo", Place::in_file);
    // ehandler("timer", Id) :- #seen(Id).
    Term rule = t::f(alt::c, {call_goal("ehandler", {ss("timer"), t::f(alt::v, {t::s("Id")})}),
                              call_goal("seen", {t::f(alt::v, {t::s("Id")})})});
    kb::insert_kb(1, "general", rule);
    // An argument list that is not one integer makes seen fail and leaves ticks_ alone. The lambda
    // captures this, so TearDown clears the function table before the fixture goes.
    functions::register_func("seen", [this](Live args) -> std::optional<Live> {
      auto a = functions::match(args, {Arg::integer()});
      if (!a) return std::nullopt;
      ticks_.push_back(functions::int_value((*a)[0]));
      return functions::empty_result();
    });
    app_state().replace_all(t::f(fact::commdlg_flag, {t::i(1)}));
  }
  void TearDown() override {
    // Has to come before clear_functions, because timer_off is itself looked up by name in that
    // table.
    functions::call_func("timer_off", inference::live_nil());
    functions::clear_functions();
    inference::set_builtin_calls(nullptr);
    FreshState::TearDown();
  }
  // Gives "fails" when the function fails, which keeps a failure apart from the "" of a function
  // that succeeds with an empty result.
  std::string call(const std::string& name, Terms args) {
    auto r = functions::call_func(name, *inference::unify_terml1(t::l(std::move(args)), inference::new_env()));
    if (!r) return "fails";
    return functions::str_value(*r);
  }

  QtUi ui_;
  std::vector<int> ticks_;
};

TEST_F(TimersQt, ATickOfARealTimerProvesEhandler) {
  const std::string id = call("timer_on", {t::f(alt::i, {t::i(5)})});
  ASSERT_NE(id, "fails");
  QElapsedTimer waited;
  // The clock bounds the loop: without a tick it ends after 10000 ms and the assertion below fails
  // instead of the test hanging.
  waited.start();
  while (ticks_.empty() && waited.elapsed() < 10000) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  ASSERT_FALSE(ticks_.empty());
  EXPECT_EQ(std::to_string(ticks_.front()), id);
  EXPECT_EQ(call("timer_off", {}), "");
}

TEST_F(TimersQt, TicksArriveDuringAWait) {
  call("timer_on", {t::f(alt::i, {t::i(5)})});
  call("wait_t", {t::f(alt::r, {t::r(0.3)})});
  EXPECT_EQ(call("wait", {}), "");
  // The test never calls processEvents itself, so a tick found here was handled inside the calls
  // above.
  EXPECT_FALSE(ticks_.empty());
  EXPECT_FALSE(dialogue_state().exists(fact::wait_flag1));
}

}  // namespace
}  // namespace lumden::gui
