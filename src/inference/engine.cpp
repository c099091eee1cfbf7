#include "inference/engine.h"

#include "inference/convert.h"
#include "inference/env.h"
#include "inference/eval.h"
#include "terms/word_values.h"

namespace lumden::inference {

void install_engine() {
  set_formula_value([](const Term& formula) -> std::optional<double> {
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
  });
}

}  // namespace lumden::inference
