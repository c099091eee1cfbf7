/*
 * Creates the fact table behind the forms dialog on first use, after declaring the dictionary
 * types, and has a state reset empty it.
 */
#include "dictionary/word_state.h"

#include "dictionary/dic_types.h"
#include "terms/shared_state.h"

namespace lumden {

namespace {

FactDb& check_forms_table() {
  static FactDb* db = [] {
    declare_dictionary_types();
    on_reset_state([] { check_forms_data().clear_all(); });
    return new FactDb("check_forms_data", {check_forms_data_fact::chkfrmdlg_data});  // never destroyed
  }();
  return *db;
}

}  // namespace

FactDb& check_forms_data() { return check_forms_table(); }

}  // namespace lumden
