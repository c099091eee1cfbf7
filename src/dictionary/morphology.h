// Word forms: generation (check_forms), their names (restore_chars) and the
// reverse morphology that proposes a base for a form (rmorpho).
//
// Form numbers:
//   v    1 base, 2 past tense, 3 present participle, 4 past participle,
//        5 third person singular; for "be" also 6 am, 7 are, 8 was, 9 were
//   n    1 singular, 2 plural
//   adj, adv  1 base, 2 comparative, 3 superlative
//   art, pro, pre, c, pt  1 the word itself; unknown: no forms
//
// The dictionary stores only what is irregular about a word: the form-code
// list of its part (dic_types.h) and a record per irregular form. Every other
// form comes from the spelling rules over the last letters of the base and
// the letter table (alphabet.h):
//
//   check_forms("stop", v([512]), yield)  ->  1 stop, 2 stopped, 3 stopping, 4 stopped, 5 stops
//   check_forms("go", v([258, 260]), 4)   ->  "gone" (from its record)
//
// Each generation works on a flag table of its own, so a generation started
// from inside another one's callback does not disturb it. The table of the
// latest call is also kept as the global flag table, for the dictionary
// dialogs, which decode form-code lists with get_an and read it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dictionary/alphabet.h"
#include "dictionary/dic_types.h"
#include "runtime/function_ref.h"
#include "runtime/term.h"

namespace lumden {

// ---- Flag table an(flag, form number) -----------------------------------------

struct FormFlag {
  int flag = 0;
  int number = 0;
  friend bool operator==(const FormFlag& a, const FormFlag& b) { return a.flag == b.flag && a.number == b.number; }
};
using FlagTable = std::vector<FormFlag>;

// One entry per code: (code div 256, code mod 256), in list order.
FlagTable decode_codes(const std::vector<int>& codes);

const FlagTable& flag_table();
void clear_flag_table();
// Appends one entry per code of the list, in order; never empties the table.
void get_an(const std::vector<int>& codes);
// Removes the first entry of the form number and gives its flag; -1 when none.
int del_an(int number);
// For a flag other than -1, puts (flag, number) at the front of the table.
void restore_an(int flag, int number);

// ---- Generation -------------------------------------------------------------------

// Enumerate mode: delivers (number, form) in ascending number, skipping the
// forms the word lacks.
bool check_forms(std::string_view base, const Term& part, Yield<int, const std::string&> yield);
// Select mode: the form with that number; nullopt when the word lacks it or
// the part has no such number.
std::optional<std::string> check_forms(std::string_view base, const Term& part, int number);

// The forms check_forms gives in enumerate mode, for a word whose records
// are given (the generator of the dictionary files has no "andic1" yet),
// with the given letter table; the flag table is left alone.
std::vector<std::pair<int, std::string>> forms_with_records(std::string_view base, const Term& part,
                                                            const std::vector<Anom>& records,
                                                            const Letters& letters);

// The name of a form: v_chars(name), n_chars(name), adj_chars(name),
// adv_chars(name) or n; nullopt for a number the part does not have.
std::optional<Term> restore_chars(const Term& part, int number, std::string_view base);
// One line of the form listings, "number  form  name" with the name as term
// text (2  went  v_chars("past_indefinite")); nullopt where restore_chars has
// no name.
std::optional<std::string> form_line(const Term& part, int number, const std::string& form, std::string_view base);

// The regular spelling rule for form `number` (2 and up) of a base of the
// part kind (v, n, adj or adv): what the word gets when no flag or record
// says otherwise. Verb form 4 is the regular past. nullopt when the rules
// give no form (an adverb in "ly" or of one letter) or the number does not
// exist for the kind.
std::optional<std::string> regular_form(PartKind kind, std::string_view base, int number, bool doubling,
                                        const Letters& letters);

// Delivers 2, then 4: an "ed" ending stands for either.
bool forms_2_4(Yield<int> yield);
// True for "sh" and "ch".
bool check_letts(std::string_view ending);

// ---- Reverse morphology ---------------------------------------------------------------

// A guess at the base of a word form: base, kind (v, n, adj or adv with an
// empty form-code list; only the alternative matters) and form number.
struct Candidate {
  std::string base;
  Term kind;
  int form = 0;
  friend bool operator==(const Candidate& a, const Candidate& b) {
    return a.form == b.form && a.base == b.base && a.kind == b.kind;
  }
};

// Delivers the candidates of a word in the order of the ending table: plural
// "es" and "s", past "ed" (each base as 2, then 4), "ing", third person "es"
// and "s", adjective "er" and "est", adverb "er" and "est".
bool rmorpho(std::string_view word, Yield<const Candidate&> yield);
// Both n, both v, both adj or both adv (form-code lists ignored); otherwise
// equal as a whole.
bool eq_parts(const Term& kind, const Term& part);

}  // namespace lumden
