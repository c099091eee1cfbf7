// The record on the form as the record dialogs read and write it, beside
// the accessors of record_state.h: the description text that a record
// editor takes, the old values put back, and the key list's edit modes.
//
// While a record dialog shows a record its field values live in the
// description editor's text, not in value facts: get_descr moves them out
// of the form, and reading the dialog back (parse_descr) makes them again.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumden::records {

// The description text of the form's values ("#%s: %s\n" per value, in form
// order); the values are removed from the form. "" without values.
std::string get_descr();
// The form's values replaced by the old values, each name with its latest value.
void restore_value();
// The first value whose name, lower-cased, is the given lower-case name.
std::optional<std::string> get_value1(std::string_view lower_name);

// How the key list puts a chosen key into a field: "append" for the fields
// text, authors and keywords, "replace" for every other.
std::string mkval_mode(std::string_view name);
// The field's value after taking the new key in that mode: appended after
// ", " to the present value (its trailing blanks cut) unless that is empty.
std::string make_value(std::string_view mode, std::string_view name, std::string_view key);

}  // namespace lumden::records
