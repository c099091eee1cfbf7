// Conversion between the record on the form (value(name, text) facts) and the
// record terms of the record file and of the templates.
//
//   rec    = r(type, prop**, object) ; r2(type, recobj, object)
//   recobj = ob(prop*) ; obrf(ref, propval*)       obrf: names in "templates", values by position
//   prop   = pr(name, propval, proptype) ; prr(ref, propval)
//   propval = s(text) ; sl(items, last item first) ; rf(ref)
//   tmpl   = tmpl(type, prop**)
//
// A field of type "list" holds sl(items) with its items last item first: the
// text "a; b; c" gives sl(["c","b","a"]) and back. Every other type holds
// s(text). Reading the form never changes it: the same facts in the same
// order afterwards.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/term.h"

namespace lumden::records {

// A field's text as its value under the type (never fails).
Term str_val(std::string_view proptype, std::string_view text);
// A value as its text under the type: s(text) under any type, sl(items)
// under "list"; nullopt for any other combination.
std::optional<std::string> val_str(std::string_view proptype, const Term& value);

// The record term of the form: r2 under storage format 2 (its name list
// looked up, or appended, in chain "templates" of the open record file), else
// r with one object.
Term get_rec();

// The fields of the form as one record object: as typed, normalised
// (lower-cased names and values) or emptied (lower-cased names, empty values).
enum class FieldVariant { typed, normalised, empty };
Terms form_fields(FieldVariant variant);

// Replaces the form's values by the fields of the first object; false (the
// form untouched) for an empty object list. A field without a text form
// beeps and is skipped.
bool put_objs5(const Terms& objects);
void put_obj5(const Terms& fields);
// Replaces the form's values by an obrf content (its names read from chain
// "templates"); false for ob, and false after writing what matched when the
// values outnumber the names.
bool put_obj5a(const Term& content);

// ---- A stored record as the form would hold it ------------------------------------
//
// What read_value puts on the form, read from the record's stored bytes
// without building the record term or the form: the type, each field's name
// and text in the record's order (a list's items joined as val_str joins
// them), and the attached object. For the reports, which only write them out.
struct StoredFields {
  std::string_view type;
  std::vector<std::pair<std::string_view, std::string_view>> fields;
  std::vector<std::size_t> places;  // with `only`: each field's name's first place in it
  std::string_view object;

 private:
  friend bool read_stored(std::string_view, bool, StoredFields&, const std::vector<std::string>*);
  std::string joined_;  // the texts of list values, one after the other
};
// Reads the stored bytes of a record (of storage format 2 when format2,
// else of the others). False when read_value would not load the record as
// it stands: bytes of the other format's alternative or of no record, a
// field without a text form (which read_value beeps for), a format 2 record
// whose names are not there or fewer than its values. The caller then loads
// the record onto the form instead. With `only`, the fields of other names
// are left out of `fields` (and still checked).
bool read_stored(std::string_view bytes, bool format2, StoredFields& out,
                 const std::vector<std::string>* only = nullptr);

// ---- Templates ----------------------------------------------------------------
//
// The search template (template fact of templates) and the entry template
// (r_template), built from the form and put back on it.

// tmpl(lower-cased type, [normalised fields]).
Term get_templ();
// tmpl(lower-cased type, [emptied fields]).
Term get_templ_empty();
// Puts the stored template on the form (type and values); without one the
// form's type and values are removed. Mark, object, prevtype stay.
void restore_templ();
void restore_r_templ();
// r_template := the emptied template of the form.
void save_r_templ();

// ---- The description text ------------------------------------------------------
//
// One field per line as "#" name ": " value; a value runs to the next "#".

// Adds one value fact per field of the text, after the existing ones.
void parse_descr(std::string_view text);
// The text followed by a line "#%s: %s\n" per value of the form; removes
// those value facts.
std::string values_txt(std::string text);

}  // namespace lumden::records
