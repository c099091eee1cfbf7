// The doubles check of adding a record: with imp_chk_double_flag set, the
// form's value of the first ident(Field) setting is looked up in the field's
// value dictionary; a value found there is a double, reported to the import
// log and decided by the user in the box "Doubles" (Skip, Add, Break), or
// skipped without a question with imp_nonstop_flag. An empty value (blanks
// only, or no value of the field at all) is never a double.
#pragma once

#include <string>
#include <string_view>

namespace lumden::records {

// True when the record may be added. Break is RunError(err::kBreak).
bool chk_double();
// The check for one field and value.
bool chk_double_val(std::string_view field, std::string_view value);

}  // namespace lumden::records
