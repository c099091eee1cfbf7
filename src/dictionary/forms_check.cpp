/*
 * Lets the user confirm the generated forms of a word and correct them one at a time. show_w_forms
 * lists the forms and asks; correct_form takes one correction, puts its code into the part and
 * calls show_w_forms again with the new part. The corrected texts are kept as w_an facts in the
 * sentence state, while the part carries only the codes.
 */
#include "dictionary/forms_check.h"
#include "terms/shared_state.h"

#include <algorithm>
#include <vector>

#include "dictionary/dic_types.h"
#include "dictionary/morphology.h"
#include "dictionary/word_dialogs.h"
#include "dictionary/word_state.h"
#include "runtime/output.h"
#include "runtime/term_text.h"
#include "runtime/text.h"

namespace lumden {

namespace {

Term w_an_pattern(std::string_view word, int number) {
  return t::f(fact::w_an, {t::s(word), t::i(number), t::any()});
}

// Asks the number of the wrong form until it names a form of the part.
int ask_wrong_number(const std::string& word, const Term& part) {
  for (;;) {
    std::string answer = dlg_myinpline_Create("Correct form", " Input the number of wrong form >>  ", "");
    if (auto k = text::str_to_int(answer))
      if (restore_chars(part, *k, word)) return *k;
  }
}

}  // namespace

// A part without form codes comes back at once, with no question. Otherwise the result is the part
// as finally accepted, or nullopt when the dialogue is given up.
std::optional<Term> show_w_forms(const std::string& word, const Term& part) {
  if (!has_codes(part_kind(part))) return part;

  std::string listing = "\n" + word + "  " + term_text(part);
  ch_forms(word, part, [&](const std::string& form, int number) {
    if (auto line = form_line(part, number, form, word)) listing += "\n" + *line;
    return kNext;
  });
  out(listing);
  out("\n                                Are all forms correct ?");

  check_forms_data().replace_all(t::f(check_forms_data_fact::chkfrmdlg_data, {t::s(word), part}));
  return correct_form(dlg_check_forms_Create(), word, part);
}

bool ch_forms(std::string_view word, const Term& part, Yield<const std::string&, int> yield) {
  // The forms are collected first, so the callback runs only after check_forms has returned. Each
  // text is looked up just before delivery.
  std::vector<std::pair<int, std::string>> forms;
  check_forms(word, part, [&](int number, const std::string& form) {
    forms.emplace_back(number, form);
    return kNext;
  });
  for (const auto& [number, generated] : forms)
    if (yield(look_an(word, number, generated), number)) return true;
  return false;
}

std::string look_an(std::string_view word, int number, const std::string& generated) {
  // A stored correction wins over the generated form: with w_an("go", 2, "went"), form 2 is "went"
  // whatever was generated.
  if (auto f = sentence_state().first(w_an_pattern(word, number))) return f->arg(2).as_str();
  return generated;
}

std::optional<Term> correct_form(int answer, const std::string& word, const Term& part) {
  if (answer == kFirstButton) return part;
  if (answer != kSecondButton) return std::nullopt;
  out("        No");

  const int number = ask_wrong_number(word, part);
  auto generated = check_forms(word, part, number);
  if (!generated) return std::nullopt;

  out("\n Input empty string if word has no form with this number.");
  // Forms are looked up in lower case: a correction is kept so.
  std::string form = text::to_lower(text::trim_blanks(dlg_myinpline_Create("Correct form", "Edit word>> ", *generated)));
  // The earlier correction must go first, since look_an takes the first matching fact. After an
  // empty input none remains.
  sentence_state().retract_all(w_an_pattern(word, number));
  auto corrected = modify_anom(part, process_an(word, number, form));
  if (!corrected) return std::nullopt;
  return show_w_forms(word, *corrected);
}

int process_an(const std::string& word, int number, const std::string& form) {
  // For number 2, an empty form gives code 2 and stores nothing; "went" gives 258 and stores the
  // text.
  if (form.empty()) return number;
  sentence_state().assertz(t::f(fact::w_an, {t::s(word), t::i(number), t::s(form)}));
  return 256 + number;
}

std::optional<Term> modify_anom(const Term& part, int code) {
  const PartKind kind = part_kind(part);
  if (!has_codes(kind)) return std::nullopt;
  std::vector<int> codes = part_codes(part);
  // A code already listed is not added twice. A new one goes in front: 260 added to {258} gives
  // {260, 258}.
  if (std::find(codes.begin(), codes.end(), code) != codes.end()) return part;
  codes.insert(codes.begin(), code);
  return part_term(kind, codes);
}

}  // namespace lumden
