#include "dictionary/word_state.h"

#include "dictionary/dic_types.h"
#include "dictionary/store.h"

namespace lumden {

namespace {

struct WordTables {
  FactDb sentence{"sentence_state", "tw(string, string, part, integer); w_an(string, integer, string)"};
  FactDb check_forms{"check_forms_data", "chkfrmdlg_data(string, part)"};
  // The facts whose shell table does not declare them yet.
  FactDb own{"word_adding", "edit_flag; tmp_str(string)"};
  FactDb* sentence_in_use = nullptr;
};

WordTables& tables() {
  static WordTables* t = [] {
    declare_dictionary_types();
    return new WordTables;  // never destroyed: usable from static destructors
  }();
  return *t;
}

FactDb& table_for(FactDb& shell, std::string_view kind) { return shell.declared(kind) ? shell : tables().own; }

}  // namespace

FactDb& dic_sentence_state() {
  WordTables& t = tables();
  return t.sentence_in_use ? *t.sentence_in_use : t.sentence;
}

void use_sentence_state(FactDb* table) { tables().sentence_in_use = table; }

FactDb& check_forms_data() { return tables().check_forms; }

void set_edit_flag() {
  FactDb& d = table_for(dic_dialogue_state(), "edit_flag");
  d.clear("edit_flag");
  d.add("edit_flag");
}

bool edit_flag() { return table_for(dic_dialogue_state(), "edit_flag").exists("edit_flag"); }

void clear_edit_flag() { table_for(dic_dialogue_state(), "edit_flag").clear("edit_flag"); }

std::string get_tmp_str() {
  auto f = table_for(dic_app_state(), "tmp_str").first("tmp_str");
  return f ? f->arg(0).as_str() : std::string();
}

void set_tmp_str(std::string_view text) {
  table_for(dic_app_state(), "tmp_str").replace_all(t::f("tmp_str", {t::s(text)}));
}

void clear_word_state() {
  WordTables& t = tables();
  t.sentence.clear_all();
  t.check_forms.clear_all();
  t.own.clear_all();
}

}  // namespace lumden
