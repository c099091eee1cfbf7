// The forms check of a word being added: the forms the spelling rules give
// for it are listed in the message window and in the "Check forms" dialog,
// and the user confirms them or corrects one at a time, until all are right.
//
// A correction changes the form-code list of the word's part (dic_types.h):
// a form corrected to nothing puts k in front of the list (the word lacks
// form k), a form corrected to a text puts 256 + k there (form k is
// irregular) and keeps the text in a w_an(word, k, form) fact until the word
// is stored (add_word.h). A code already in the list is not added again;
// nothing is ever taken out of the list.
//
//   show_w_forms("go", v([]))   lists 1 go .. 5 goes, asks; No, 2, "went"
//                               lists went as form 2, asks again; Yes gives v([258])
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/function_ref.h"
#include "runtime/term.h"

namespace lumden {

// The check of one part: gives the final part, or nullopt when a chosen
// number names no form the word has (the part is then dropped). Parts
// without a form-code list (pro, pre, c, pt, art, unknown) come back as they
// are, with nothing shown or asked.
std::optional<Term> show_w_forms(const std::string& word, const Term& part);

// Delivers (form, number) for each form the word has, in ascending number:
// the corrected form where a w_an fact holds one, else the generated form.
bool ch_forms(std::string_view word, const Term& part, Yield<const std::string&, int> yield);
// The corrected form of the number, else the generated one.
std::string look_an(std::string_view word, int number, const std::string& generated);
// The answer of "Check forms" applied: 1 gives the part; 2 runs one
// correction and the check again; any other answer fails.
std::optional<Term> correct_form(int answer, const std::string& word, const Term& part);
// The code of a correction of form `number` to `form` ("" for none); a text
// is kept as w_an(word, number, form), at the end of the table.
int process_an(const std::string& word, int number, const std::string& form);
// The part with the code in front of its list (unchanged when the list
// holds it); nullopt for the parts without a list.
std::optional<Term> modify_anom(const Term& part, int code);

}  // namespace lumden
