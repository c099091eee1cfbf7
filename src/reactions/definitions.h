// Word definitions: a statement that ends in "!" and whose verb is "be",
// "mean" or "equal" defines a word instead of stating a fact. It adds one
// fact to the semantics table, which the analyser and the unification
// consult:
//
//   Dogs are animals!          is0("dog", "animal")      the base forms
//   Car equals automobile!     eq0("car", "automobile")
//   Cars mean automobiles!     means("cars", "automobiles")  as written
//
// A definition already there is not added again, but still counts as taken.
#pragma once

#include <optional>
#include <string>

#include "runtime/term.h"

namespace lumden::reactions {

// Stores the definition the sentence makes; false, with nothing stored,
// when it is none. Writes nothing.
bool select_sem(const Term& sent);

// "be", "mean" or "equal" for a dictionary verb of that base; else nothing.
std::optional<std::string> sem_pred(const Term& verb);
// One pair of a subject element and an object element (`nounp1`): "mean"
// with two written texts gives means, else two bare nouns give is0/eq0.
bool assert_sem(const std::string& kind, const Term& subj, const Term& obj);
// Two bare noun elements with word strings.
bool assert_is(const std::string& kind, const Term& subj, const Term& obj);
// is0 for "be", eq0 for "equal" (added at the end unless there); false for
// any other kind.
bool assert_str_is(const std::string& kind, const std::string& word, const std::string& word2);
// means, added at the end unless there.
bool assert_sem1(const std::string& text, const std::string& text2);

}  // namespace lumden::reactions
