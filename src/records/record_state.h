// The record on the form and the record side's state: small accessors of the
// rec_form facts, of the settings the record side reads (db_settings) and of
// the file names of the record database.
//
// The form (rec_form, terms/shared_state.h) holds, in this order, type,
// prevtype, mark ("1" or "0"), value(name, text) one per field in field
// order, tmptxt and obj (the attached object: the stored form of a string
// term; the empty object is the stored empty string, one byte holding 0).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/factdb.h"

namespace lumden::records {

// ---- The form ----------------------------------------------------------------

// The form's type, else "".
std::string get_type();
// Makes the type the form's only type.
void put_type(std::string_view type);
// Empties the form of its record: the object, the values, the type and the
// mark (prevtype and tmptxt stay).
void clear_form();
// The stored form of a string term, and back (nullopt for bytes that are no
// stored string).
std::string text_object(std::string_view text);
std::optional<std::string> object_text(std::string_view binary);
// The empty object: the stored empty string.
std::string empty_object();
// The form's object, else the empty object.
std::string get_obj();
// The kind of object a record type has: its inftype_objtype setting, else the
// type itself.
std::string conv_inftype_objtype(std::string_view inftype);
// The form's object kind, lower-cased; "text" when the form has no type.
std::string get_objtype();
// prevtype := the form's type, or "" without one.
void put_prevtype();
// The object kind of the form's prevtype (not lower-cased); "" without one.
std::string get_prevtype();
// The first value of the field, else "".
std::string get_val(std::string_view name);
// The same without its trailing blanks.
std::string get_str_value(std::string_view name);

// ---- Old values ------------------------------------------------------------------
//
// The value each field had when the record was last shown or stored, one per
// name, in a table of the record module's own.

// For every value(Name, Value) of the form in order: Value becomes Name's
// only old value (so the later of two fields of one name is remembered).
void update_oldvals();
// The form's values become the only old values: those of an earlier record
// are dropped first.
void replace_oldvals();
void put_oldval(std::string_view name, std::string_view value);
std::optional<std::string> get_oldval(std::string_view name);
// Every old value (name, value), in the order they were remembered.
std::vector<std::pair<std::string, std::string>> all_oldvals();

// ---- Settings read by the record side -------------------------------------------

// The storage format in force: db_format(F), or 1 without a db_format setting.
bool get_db_format(int format);
// The type of the first prop_type(Name, Type) whose name is exactly the
// given one; "string" without one.
std::string get_prop_type(std::string_view name);
bool has_dic(std::string_view tree);
// The case the keys of a value dictionary are kept in: "lower" when it has a
// dic_case setting "lower", else "upper" when it has one of that; nullopt:
// as typed.
std::optional<std::string> get_dic_case(std::string_view tree);
bool setting_flag(const FactKind& kind);

// ---- Files --------------------------------------------------------------------

// The record file's name: db_name, else "ovra.dba" (the current directory).
std::string get_db_name();
void put_db_name(std::string_view name);
// The record file's name without its extension (directory kept): the base
// of the settings (".cfg") and templates (".tml") files.
std::string get_db_name0();
// The program directory (exe_dir, ending in "/"), else "".
std::string get_exe_dir();
// tmp_dir, else the program directory.
std::string get_tmp_dir();
std::string add_exe_path(std::string_view name);
std::string add_tmp_path(std::string_view name);

// The text without its trailing blanks, tabs and line feeds.
std::string cutspaces(std::string_view text);
// The text without its leading blanks, tabs and line feeds.
std::string skipspaces(std::string_view text);

}  // namespace lumden::records
