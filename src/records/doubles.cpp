#include "records/doubles.h"

#include "records/record_file.h"
#include "records/record_state.h"
#include "records/storage.h"
#include "runtime/errors.h"
#include "runtime/extdb.h"
#include "runtime/format.h"
#include "runtime/text.h"
#include "runtime/ui_port.h"
#include "terms/shared_state.h"

namespace lumden::records {

namespace {

enum Answer { kSkip = 0, kAdd = 1, kBreakImport = 2 };

int ask_double(const std::string& message) {
  if (setting_flag(fact::imp_nonstop_flag)) return kSkip;
  return ui().ask_buttons("Doubles", message, {"Skip", "Add", "Break"});
}

}  // namespace

bool chk_double() {
  if (!setting_flag(fact::imp_chk_double_flag)) return true;
  auto ident = db_settings().first(fact::ident);
  if (!ident) return true;
  const std::string& field = ident->arg(0).as_str();
  return chk_double_val(field, get_val(field));
}

bool chk_double_val(std::string_view field, std::string_view value) {
  // An empty value (or one of blanks only) identifies nothing: the records
  // that lack the field are no doubles of each other.
  if (text::trim_blanks(value).empty()) return true;
  // Value dictionaries are named in small letters and hold their keys in the
  // case of their dic_case setting: the lookup follows both.
  std::string tree = text::to_lower(field);
  auto bt = record_tree(tree);
  if (!bt) return true;
  std::string cut(value.substr(0, kValueKeyLen));
  if (!extdb::key_search(DbSelector::bib, *bt, value_key(tree, cut))) return true;
  std::string message = format("This %s already exists: %s", {std::string(field), cut});
  out_log(message);
  switch (ask_double(message)) {
    case kAdd:
      out_log("Add.");
      return true;
    case kBreakImport:
      out_log("Break.");
      throw RunError(err::kBreak);
    default:
      // Skip, and a box closed without an answer: nothing is added unasked.
      out_log("Skip.");
      return false;
  }
}

}  // namespace lumden::records
