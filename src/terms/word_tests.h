// Tests of fixed words and of a word term's marks that the grammar, the
// writer and the proof all ask.
//
//   is_modal("can")        1: "can", "may" and "must" are the modal verbs
//   is_and("but")          true: "but" joins as "and" does
//   chk_pred_form1(w("written", "write", v([]), 0x8004))   true: a passive verb
#pragma once

#include <initializer_list>
#include <string_view>

#include "runtime/term.h"

namespace lumden {

// The word is one of the words.
bool one_of(std::string_view word, std::initializer_list<std::string_view> words);

// 1 for "have" and "be", else 0.
int is_have_be1(std::string_view word);
// 1 for "can", "may" and "must", else 0.
int is_modal(std::string_view word);
// 1 for "can", "may", "must" and "ought", else 0.
int is_modal_q(std::string_view word);
// "=", ">", ">=", "<", "<=".
bool is_compar(std::string_view op);
// The separators that join as "and": "" (a comma), "but", "and".
bool is_and(std::string_view separator);

// A verb word with the passive mark (bit 0x8000 of its form code).
bool chk_pred_form1(const Term& word);

}  // namespace lumden
