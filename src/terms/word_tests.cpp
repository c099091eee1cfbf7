/*
 * Matches words against short fixed lists by exact, case-sensitive text, and reads the passive
 * mark from a word term's form code.
 */
#include "terms/word_tests.h"

#include "terms/sentence_types.h"

namespace lumden {

bool one_of(std::string_view word, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words)
    if (word == w) return true;
  return false;
}

int is_have_be1(std::string_view word) { return one_of(word, {"have", "be"}) ? 1 : 0; }
int is_modal(std::string_view word) { return one_of(word, {"can", "may", "must"}) ? 1 : 0; }
int is_modal_q(std::string_view word) { return one_of(word, {"can", "may", "must", "ought"}) ? 1 : 0; }
bool is_compar(std::string_view op) { return one_of(op, {"=", ">", ">=", "<", "<="}); }
bool is_and(std::string_view separator) { return one_of(separator, {"", "but", "and"}); }

// The shape tests come first so that as_int is reached only on an integer. 0x8004 & 0x8000 gives
// 0x8000, hence true; 0x0004 gives 0, hence false.
bool chk_pred_form1(const Term& word) {
  return word.is(alt::w, 4) && word.arg(2).is(alt::v, 1) && word.arg(3).is_int() &&
         (word.arg(3).as_int() & 0x8000) != 0;
}

}  // namespace lumden
