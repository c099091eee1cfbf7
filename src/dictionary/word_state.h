// The working tables of the word adding and the dictionary commands.
//
//   sentence_state    tw(string, string, part, integer): readings of words,
//                     (word, base, part, form number); Show word forms lists
//                     them. w_an(string, integer, string): the corrected
//                     forms of the word being added, (word, number, form).
//   check_forms_data  chkfrmdlg_data(string, part): the word and part whose
//                     forms the "Check forms" dialog lists.
//
// The sentence analyser owns sentence_state in the program and points the
// dictionary at its table once (use_sentence_state); until then the
// dictionary keeps a table of its own with the same kinds.
//
// Two facts live in the shell's tables (store.h, use_dic_state_tables): the
// stop request edit_flag of dialogue_state and the part names still to be
// taken, tmp_str(string) of app_state. While the table handed over does not
// declare the kind (tests, tools), the dictionary keeps the fact itself.
#pragma once

#include <string>
#include <string_view>

#include "runtime/factdb.h"

namespace lumden {

FactDb& dic_sentence_state();
void use_sentence_state(FactDb* table);
FactDb& check_forms_data();

// The stop request of the dialogue loop.
void set_edit_flag();
bool edit_flag();
void clear_edit_flag();

// tmp_str: "" when there is none.
std::string get_tmp_str();
void set_tmp_str(std::string_view text);

// Empties the working facts (w_an, tw, chkfrmdlg_data, tmp_str, edit_flag of
// the dictionary's own tables): a fresh start for tests.
void clear_word_state();

}  // namespace lumden
