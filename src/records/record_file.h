// The record file: one external database opened under bib, with
//
//   chains   "general"   one rec term per record, in the order of adding
//            "templates" format 2: each distinct list of prn(name, type) once
//            "refnums"   format 3: per key a head rf2(first, last) and rf1 entries
//            "ordnums"   the sort numbers of records marked one by one
//   B+trees  "type" (key length 200), one value dictionary per indexed
//            property (200, named by the property in small letters),
//            "selection" (10: the reference text of a marked record),
//            "sorting" (10: a mark's sort number as "%10", data the record)
//            and "objects" (72), all of node order 4.
//
// The file is never held open between commands: every command opens it with
// open_db and closes it with close_db around its own work; each open creates
// the scratch file "temp.dba" (in the program directory) and each close
// deletes it. Opens nest: an open inside an open only counts, and the file is
// closed by the close that matches the first open. Every open tree is in the
// runtime's registry of open trees (runtime/bt_registry.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/extdb.h"
#include "runtime/term.h"
#include "runtime/types.h"

namespace lumden::records {

inline constexpr const char* kGeneral = "general";
inline constexpr const char* kTemplatesChain = "templates";
inline constexpr const char* kRefnums = "refnums";
inline constexpr const char* kOrdnums = "ordnums";
inline constexpr const char* kTypeTree = "type";
inline constexpr const char* kSelection = "selection";
inline constexpr const char* kSorting = "sorting";
inline constexpr const char* kObjects = "objects";
inline constexpr const char* kTempFile = "temp.dba";
inline constexpr int kValueKeyLen = 200;
inline constexpr int kMarkKeyLen = 10;
inline constexpr int kObjectsKeyLen = 72;
inline constexpr int kNodeOrder = 4;

// The data reference of keys that point at no term.
inline constexpr Ref kNoTerm = 1;

// Raised when a file opened as the record file is not a record database.
inline constexpr int kNotRecordDb = 1340;

const TypeRef& rec_type();
const TypeRef& refnum_type();
const TypeRef& prnams_type();

// Opens the record file named by db_name with its trees registered, or
// creates it with the trees "type", "selection", "sorting" and "objects";
// then creates "temp.dba". A file that is not a record database is
// RunError(kNotRecordDb), a damaged one RunError(err::kDbCorrupt); either
// way nothing is left open and the file is not changed.
void open_db();
// Deletes the file named by db_name when it exists, then opens it afresh.
void new_db();
// Closes and unregisters the trees of bib, commits and closes bib, closes
// the scratch file and deletes "temp.dba". Does nothing when the file is not
// open. When the commit fails (RunError(err::kDiskFull) on a full disk) the
// file is closed and "temp.dba" deleted all the same, the changes since the
// last flush are gone, and the error is thrown after.
void close_db();
// As close_db, without committing: the changes since the last flush go.
// Never fails. An inner opening only counts down, as in close_db.
void discard_db() noexcept;
bool db_is_open();
// Commits what was stored in the open record file so far: it survives a
// killed process from now on. Work that tells the user how many records it
// stored (an import's progress) calls it before telling.
void commit_db();

// Opens around a block. close() ends the block's opening on the normal path
// and throws when the changes cannot be stored; a block left by an exception
// (or without close()) gives the opening back quietly, and the outermost one
// keeps nothing that was not flushed.
class OpenRecordFile {
 public:
  OpenRecordFile() { open_db(); }
  ~OpenRecordFile() {
    if (open_) discard_db();
  }
  void close() {
    open_ = false;
    close_db();
  }
  OpenRecordFile(const OpenRecordFile&) = delete;
  OpenRecordFile& operator=(const OpenRecordFile&) = delete;

 private:
  bool open_ = true;
};

// The second record file bib1: false when the file does not exist, or when
// a tree is named and the file has none of that name (the file then stays
// open). With an empty tree name every tree is opened and registered.
bool open_db1(std::string_view file, std::string_view tree);
// Closes bib1 with its registered trees; nothing when it is not open.
void close_db1();

// The registered tree of the record file; nullopt when it is not open.
std::optional<BtSelector> record_tree(std::string_view name);

// The text form of a reference: "~" and upper-case hex ("~1A").
std::string ref_key(Ref ref);
// A sort number as a "sorting" key: right-aligned in ten characters.
std::string sort_key(int number);
// The number in the tree's last key; 1 for an empty tree.
int get_sort_num(BtSelector tree);

// Marks one record: the next sort number goes into "ordnums" and
// "sorting", and the record's reference text into "selection" with the
// reference of that "ordnums" term. False (nothing changed) when the file
// has no "sorting" tree (after Generate database dictionaries).
bool mark_record(Ref ref);
// Removes every mark of the record: its "selection" key, each "sorting" key
// that points at it, and its "ordnums" term when it has one (marks made by
// Mark all records and by a marking search have none: they carry the
// reference 1). False when the record was not marked.
bool unmark_record(Ref ref);

// With the file open: "selection" and "sorting" made anew, empty.
void clear_sel();
// Mark all records: every record of "general" in chain order gets a
// "selection" key and the next sort number in "sorting".
void set_selection();
// Unmark all records.
void clear_selection();
// With the file open: every tree but "selection", "objects" and "codes" is
// deleted (and the groups of "refnums" with them), "type" is created again
// and every record is indexed anew. Errors of the file reach the caller.
void gen_dics();

// The record at the reference of "general"; nullopt when it was deleted.
// Value keys (and the groups of "refnums") keep the references of deleted
// records, since dictionaries only grow: whoever follows one asks here first.
std::optional<Term> live_record(Ref ref);

}  // namespace lumden::records
