// What the engine registers at its start.
#include "inference/engine.h"
#include "terms/word_values.h"

#include "engine_fixture.h"
#include "terms/shared_state.h"

namespace lumden::inference::testing {
namespace {

class EngineStart : public Engine {
 protected:
  // Registration comes after the base set-up. The tear-down takes the formula values out again
  // first, so later tests do not evaluate formulas through this engine.
  void SetUp() override {
    Engine::SetUp();
    install_engine();
  }
  void TearDown() override {
    set_formula_values(nullptr);
    Engine::TearDown();
  }
};

TEST_F(EngineStart, AFormulaWordIsShownByItsValue) {
  // Evaluating builds live cells; the count must be the same afterwards, since showing a word may
  // not use up the store.
  Mark m = mark();
  EXPECT_EQ(*wform_str(t::f(alt::e, {sc("+", {si(2), si(3)})})), "5");
  EXPECT_EQ(mark().cells, m.cells);  // nothing stays in the store
}

TEST_F(EngineStart, OnlyScriptVariablesHaveValuesInTheDisplay) {
  // N is free here, so the sum has no value and a placeholder is shown.
  EXPECT_EQ(*wform_str(t::f(alt::e, {sc("+", {sv("N"), si(1)})})), "_Expression");
  dialogue_state().add(fact::proc_var, {t::s(""), t::s("N"), si(4)});
  EXPECT_EQ(*wform_str(t::f(alt::e, {sc("+", {sv("N"), si(1)})})), "5");
}

TEST_F(EngineStart, AnArithmeticFaultIsShownAsAnExpression) {
  EXPECT_EQ(*wform_str(t::f(alt::e, {sc("/", {si(1), si(0)})})), "_Expression");
}

}  // namespace
}  // namespace lumden::inference::testing
