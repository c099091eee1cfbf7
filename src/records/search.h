// Search by example: does a stored record match the search template?
//
//   template  tmpl(type pattern, [[pr(name, s(pattern) | sl(items), kind), ...]])
//             built from the form by get_templ: type, names and values already
//             in small letters, one property per field line in form order
//   record    r(type, [[pr(name, value, kind), ...]], object)   formats 1 and 3
//             r2(type, obrf(names ref, values), object)         format 2
//
// Patterns (compare_str, convert.h): an empty pattern matches anything, also
// a missing property; otherwise an empty value matches nothing; one leading
// and one trailing "*" stand for any text ("*" alone: any non-empty value);
// every other "*" is itself. A field with a setting
// comparison(name, kind, "interval") takes "low<high" patterns instead: kind
// "re" compares numbers, any other kind text byte by byte; a missing bound
// is open, both are inclusive. List properties match when every pattern item
// matches some item of the record's list.
//
// Case is folded only for the Latin capitals and the cp1251 capitals
// 0xC0..0xDF (text::to_lower); every other byte compares as it is stored.
//
// Properties of a kind other than "list" (the settings' "multiline" and
// "bib source" among them) match as strings, and a record's property is a
// partner by its value (text against text, list against list), so a record
// stored before the settings changed still matches on its text. Format 2
// records match list properties as formats 1 and 3 do; intervals apply to
// formats 1 and 3 only ("<" is itself in a format 2 search).
//
// A test never changes the record file; a match ends the walk's
// deleted-record state (del_flag).
#pragma once

#include <optional>
#include <string_view>

#include "runtime/term.h"

namespace lumden::records {

// The record matches the template; on a match del_flag is removed.
bool templ_m(const Term& tmpl, const Term& rec);
// The record at the reference of "general" matches; a reference whose
// record is gone matches nothing.
bool templ_rm(const Term& tmpl, Ref ref);

// Every template property is satisfied by the properties of a format 1 or 3
// record.
bool compare_obj5(const Terms& tmpl_props, const Terms& rec_props);
// The same against the object of a format 2 record (obrf only).
bool compare_obj5a(const Terms& tmpl_props, const Term& rec_object);
bool compare_obj5a1(const Terms& tmpl_props, const Terms& names, const Terms& values);
// One template property against a record's properties; against a format 2
// record's names and values.
bool member_prop(const Term& tmpl_prop, const Terms& rec_props);
bool member_prop2(const Term& tmpl_prop, const Terms& names, const Terms& values);

// The comparison of one string property: an interval when the field has an
// "interval" setting and the pattern holds "<", else compare_str.
bool compare_str1(std::string_view field, std::string_view pattern, std::string_view value);
// The value lies between the bounds (an empty bound is open): as numbers for
// the comparison kind "re", else as text. The value is lower-cased first.
bool compare_interval(std::string_view kind, std::string_view low, std::string_view high, std::string_view value);

}  // namespace lumden::records
