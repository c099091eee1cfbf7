// The working facts of the word adding and the dictionary commands.
//
// The readings of words, tw(string, string, part, integer), and the corrected
// forms of the word being added, w_an(string, integer, string), are facts of
// the shared sentence_state (terms/shared_state.h). Only the dictionary uses
// check_forms_data: chkfrmdlg_data(string, part), the word and part whose
// forms the "Check forms" dialog lists.
#pragma once

#include <string>

#include "runtime/factdb.h"

namespace lumden {

FactDb& check_forms_data();
namespace check_forms_data_fact {
LUMDEN_FACT_KIND(chkfrmdlg_data, "string, part")
}  // namespace check_forms_data_fact

}  // namespace lumden
