#include "inference/engine.h"

#include "inference/convert.h"
#include "inference/env.h"
#include "inference/eval.h"
#include "terms/word_values.h"

namespace lumden::inference {

namespace {

// A formula's value for its text: the engine's evaluation of it, made live
// with the empty environment.
class EngineFormulaValues final : public FormulaValues {
 public:
  std::optional<double> value(const Term& formula) override {
    Mark m = mark();
    std::optional<double> value;
    try {
      if (auto live = unify_term1(formula, closed_env())) value = eval_real(*live);
    } catch (const RunError&) {
      // A display is no run to stop: the word is written as an expression.
      value.reset();
    }
    undo(m);
    return value;
  }
};

}  // namespace

void install_engine() {
  static EngineFormulaValues values;
  set_formula_values(&values);
}

}  // namespace lumden::inference
