// Storing records in the open record file and indexing their values.
//
// Storage format, the db_format setting's number (1 without one):
//   db_format(1)  r(type, [fields], object); value keys carry the data
//                 reference 1
//   db_format(2)  r2(type, obrf(names, values), object); the name list shared
//                 in chain "templates"; these records are not indexed at all
//   db_format(3)  as the first, but each value key points at its group in
//                 chain "refnums": a head rf2(first record, last element)
//                 followed by one rf1(record) per further record, in the
//                 order of indexing
//
// A value key is the value cut to 200 characters, then converted by the
// tree's dic_case setting ("lower" or "upper"). Value dictionaries are the
// trees named by the property in small letters, for every property with a
// has_dic setting; they only grow.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/extdb.h"
#include "runtime/function_ref.h"
#include "runtime/term.h"

namespace lumden::records {

// Stores the record on the form at the end of "general" and indexes it,
// unless the doubles check refuses it; gives its reference, nullopt when it
// was refused. The answer Break of the doubles check is RunError(err::kBreak).
// Does not flush.
std::optional<Ref> add_rec();
// Indexes a record: its type into "type", each indexed field of its first
// object into its value dictionary. False for an r2 record (and for an r
// record without objects, after its type).
bool add_dics(const Term& rec, Ref ref);
// Adds one key to the named tree of the record file, opening or creating the
// tree (key length 200) when it is not registered: a record's value, which
// under the indexed format joins the value's group of records, or a plain
// key (a mark). Otherwise a key is stored once, pointing at no term.
enum class KeyKind { plain, value };
void add_str_todic(std::string_view tree, std::string_view value, KeyKind kind, Ref ref);
// The key of a value for the tree: cut to 200, case by dic_case.
std::string value_key(std::string_view tree, std::string_view value);

// Replaces the record at the reference by the form's record, indexes it and
// flushes the file.
void update_rec(Ref ref);
// Deletes the record at the reference and its marks (its "selection" key,
// its "sorting" keys and its "ordnums" term), then flushes.
void delete_rec(Ref ref);

// The reference of a name list equal to the given one in "templates",
// appended when there is none.
Ref find_tml(const Term& names);
// The name list stored at the reference.
Term find_tml(Ref ref);
// The same for a walk over many records, which share a few lists: the list
// last read is kept while the open trees (so the open record file) stay the
// same. nullopt when there is no name list at the reference.
std::optional<Term> kept_name_list(Ref ref);
bool compare_tml(const Term& a, const Term& b);

// The keys of a tree with their data, in key order, one at a time; false at
// once for an empty tree.
bool bt_keys(DbSelector db, BtSelector bt, Yield<const std::string&, Ref> yield);
// Moves the tree's cursor by to - from keys (the smallest whole number of
// moves not below the distance); false when the tree ends first.
bool shift_keys1(DbSelector db, BtSelector bt, double from, double to);

// Writes the line to the import log (logfil) when imp_out_log_flag is set,
// opening "ovra.log" in the program directory when no log is open; false
// (nothing written) without the setting.
bool out_log(std::string_view line);

}  // namespace lumden::records
