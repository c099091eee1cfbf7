// The text and the value of one word term (`words1`), and the tests over
// the word semantics that the user defines: synonyms (eq0) and kinds (is0).
//
//   word_str(w("went", "go", v(...), 2))   "go": the text words are compared by
//   wform_str(w("went", "go", v(...), 2))  "went": the text words are written by
//   wform_str(s("abc"))                    "\"abc\""
//   wform_str(p(["YORK", "NEW"]))          "NEW YORK"
//   is_a("dog", "animal")                  with is0(dog, animal)
//
// The value of a formula e(...) in wform_str comes from the inference
// engine through FormulaValues; a formula that is no arithmetic is written
// "_Expression".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/term.h"

namespace lumden {

// The numeric value: r and i as reals; e(...) as 0.0, not evaluated.
std::optional<double> is_num(const Term& word);

// The text words are compared by: w its base, s its string, v its name, p
// the name in sentence order; nothing for the others.
std::optional<std::string> word_str(const Term& word);
bool word_str(const Term& word, std::string_view text);
// As word_str, with "" for the empty words n and n1.
std::optional<std::string> word_str1(const Term& word);

// The text a word is written by: w as typed, i and r as numbers ("%lg"), s
// in double quotes, f its name ("" while write_q_flag stands), v the
// script variable's value, p the name, e the formula's value. Nothing for
// n, n1, fun, pred and no.
std::optional<std::string> wform_str(const Term& word);

// A proper name held last name first as the one text in sentence order, each
// name with its first letter in upper case; nothing for an empty list or an
// empty name.
std::optional<std::string> prop_str(const Term& names);
bool prop_str(const Term& names, std::string_view text);

// The text of a script variable's value (i, r, s); nothing for other values.
std::optional<std::string> proc_var_str(const Term& value);
// The value of the script variable as text, looked for in each open block's
// scope and then at the top level; the name itself when it has none.
std::string chk_proc_var_str(std::string_view name);

// Synonyms: eq0(x, y) or eq0(y, x).
bool equal0(std::string_view x, std::string_view y);
// The one synonym of x: the second word of the first eq0(x, _), else the
// first word of the first eq0(_, x).
std::optional<std::string> equal0(std::string_view x);

// x is a y: equal words, or the one path that prefers the synonym to the
// first parent and never steps straight back reaches y. A path that comes
// back to where it has been ends the test with failure.
bool is_a(std::string_view x, std::string_view y);

// What the word texts ask of the inference engine, which stands above the
// terms: the value of a stored formula. The engine installs it when the
// program starts (inference/engine.h); a test installs a stand-in.
class FormulaValues {
 public:
  virtual ~FormulaValues() = default;
  // The formula made live with the empty environment and evaluated;
  // nullopt when it is no arithmetic.
  virtual std::optional<double> value(const Term& formula) = 0;
};
FormulaValues& formula_values();
void set_formula_values(FormulaValues* values);

}  // namespace lumden
