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

std::string get_tmp_str() {
  auto f = app_state().first(fact::tmp_str);
  return f ? f->arg(0).as_str() : std::string();
}

void set_tmp_str(std::string_view text) { app_state().replace_all(t::f(fact::tmp_str, {t::s(text)})); }

}  // namespace lumden
