// The external database: files of chains and B+trees, stored with SQLite.
//
// A database is opened under one of eight selectors (DbSelector) from a file
// or from a named memory database. It holds
//   - chains: named ordered lists of stored terms, each term addressed by a
//     reference (Ref) that is unique within the database across all its
//     chains and never reused; the first reference handed out is 2 (0 means
//     "none", 1 is the data reference the program uses for "no term");
//   - B+trees: named indexes of keys (byte strings cut to the tree's key
//     length, ordered by unsigned bytes, duplicates kept in insertion order),
//     each pointing at a reference. An open tree is addressed by a BtSelector
//     and has one cursor.
//
// Writes go into one open transaction per database that flush() and close()
// commit: a flushed change survives a killed process, an unflushed one is
// rolled back the next time the file is opened. Each call that changes the
// database is one step of its own inside that transaction: when it fails it
// undoes itself, and the changes before it (flushed or not) stay. Only when
// the engine gives up the whole transaction (a full disk, an I/O error) are
// the unflushed changes lost, and the error text says so. Files use a rollback journal,
// so a closed database is one self-contained file. Terms are stored in the
// compact form of term_codec.h with the resolved name of their type; reading
// a term by another type is RunError(err::kTermType).
//
// Memory databases (place in_memory; in_ems is the same) are named and live
// in a registry until delete_db() removes them: closing a selector opened on
// one keeps it. Creating a memory database whose name exists is
// RunError(err::kDbExists); copy() onto an existing memory name replaces it.
// Creating a file that exists replaces it. One database (a memory name, or a
// file by its canonical path) opened under two selectors is shared by them.
//
// A chain whose links do not agree (a loop, a link to no term or into
// another chain: a damaged file) ends every walk along it with
// RunError(kDbDamaged), as does a file whose tables are not as this program
// made them. A read-only file, or one in a read-only directory, is refused
// when opened (RunError(kDbReadOnly)).
//
// Files are opened through SQLite's default file system (its VFS): a test
// may put a file system of its own in front of it, as the tests' disk that
// fills up or fails does.
//
// Errors are RunError with the err:: codes of errors.h; ordinary failure
// (no such entry, end of a chain, cursor at an end) is an empty optional or
// false. File names are used as given (directory separators "/").
//
// The functions live in namespace extdb; since DbSelector is declared there
// too, an unqualified call such as key_search(DbSelector::kb, bt, key) finds
// them as well as extdb::key_search(...).
//
// Everything runs in one thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/function_ref.h"
#include "runtime/term.h"
#include "runtime/types.h"

namespace lumden {
namespace extdb {

enum class DbSelector { bib, bib1, tempdba, bincfg, cdba, tdba, kb, tmp };
enum class Place { in_memory, in_ems, in_file };

// An open B+tree. A plain value: copy it, compare it, keep it in a struct.
// The id is unique for the life of the process (never handed out twice), so a
// selector kept after its tree or database was closed is recognised as stale
// (RunError(err::kBadTree)). id 0 is never an open tree.
struct BtSelector {
  std::uint32_t id = 0;
  friend bool operator==(BtSelector a, BtSelector b) { return a.id == b.id; }
  friend bool operator!=(BtSelector a, BtSelector b) { return a.id != b.id; }
};

// ---- Databases ----------------------------------------------------------

// Creates an empty database under the selector. A file that exists is
// replaced; a memory name that exists is RunError(kDbExists). The selector
// must be closed (else RunError(kDbOpen)). A file in a directory that does
// not exist is RunError(kDbOpen), in a read-only one RunError(kDbReadOnly).
void create(DbSelector sel, std::string_view name, Place place);
// Creates a scratch file as create() does: a file that is deleted when it is
// closed, so it is never synced to the disk and its journal is kept in
// memory; a crash may leave it damaged, and nothing needs it then.
void create_scratch(DbSelector sel, std::string_view name);
// Opens an existing database. A missing file is RunError(kDbOpen), a file
// that is no database of this program RunError(kDbCorrupt), an unknown
// memory name RunError(kNoSuchMemDb); the messages name the file.
void open(DbSelector sel, std::string_view name, Place place);
// Commits and closes; the selector's trees are closed with it. A memory
// database stays in the registry. RunError(kDbNotOpen) when not open. When
// the commit fails the selector is closed all the same, and the changes
// since the last flush are gone.
void close(DbSelector sel);
bool is_open(DbSelector sel);
// Closes without committing: what was not flushed goes (when no other
// selector shares the database) and the file keeps its last committed state.
// Never fails; nothing when the selector is not open. For the ways out of
// work that ended in an error, and for destructors.
void discard(DbSelector sel) noexcept;
// Commits the open transaction.
void flush(DbSelector sel);
// Removes the named file (with its journal) or memory database; false when
// there was none. A database that is open under a selector is not removed:
// RunError(kDbOpen).
bool delete_db(std::string_view name, Place place);
// Writes a copy of the open database (after committing it) to the named file
// or memory database, replacing it. The target must not be open under
// another selector (RunError(kDbOpen)); copying a database onto itself only
// commits it. A file copy is written beside the target and renamed over it,
// so the target is never left half written.
void copy(DbSelector sel, std::string_view name, Place place);
// Opens under the selector the memory database `memory_name` as a copy of
// the database file, as open(file), copy(memory_name), close and
// open(memory_name) would, with their errors: the file is read in one
// block and left closed. The selector must be closed.
void open_copy(DbSelector sel, std::string_view file, std::string_view memory_name);
// Where the selector's database lives (the name as given to create/open).
std::optional<std::pair<std::string, Place>> db_source(DbSelector sel);

// Closes every selector (committing) and removes every memory database.
void close_all();
// The names of the memory databases, in byte order.
std::vector<std::string> memory_names();

// ---- Chains -------------------------------------------------------------

// Appends the term to the chain (created by its first term); gives its reference.
Ref chain_insertz(DbSelector sel, std::string_view chain, const TypeRef& type, const Term& term);
// The same, giving in `stored` the bytes the term is stored as (those
// ref_bytes reads), for a caller that keys the term by them without
// encoding it again.
Ref chain_insertz(DbSelector sel, std::string_view chain, const TypeRef& type, const Term& term, std::string& stored);
// Appends the term `make` gives for the reference it is to get (a term that
// points at itself, written once rather than written and rewritten).
Ref chain_insertz_own(DbSelector sel, std::string_view chain, const TypeRef& type, FunctionRef<Term(Ref)> make);
// Puts the term in front of the chain.
Ref chain_inserta(DbSelector sel, std::string_view chain, const TypeRef& type, const Term& term);
// Puts the term right behind the term `after` of the chain (RunError(kBadRef)
// when `after` is not a term of that chain).
Ref chain_insertafter(DbSelector sel, std::string_view chain, const TypeRef& type, Ref after, const Term& term);
// The term at the reference: RunError(kBadRef) when there is none,
// RunError(kTermType) when it was stored with another type.
Term ref_term(DbSelector sel, Ref ref, const TypeRef& type);
// The stored bytes of the term at the reference, for reading in place
// (TermReader, term_codec.h); valid until the next call on the database.
// Errors as ref_term.
std::string_view ref_bytes(DbSelector sel, Ref ref, const TypeRef& type);
// Terms stored or replaced from now on, while the database stays open, are
// kept packed where that makes them shorter, with LZ4 blocks that may copy
// from the dictionary, bytes that the terms to be stored have in common. Every read
// gives what it gave before (ref_bytes the term's encoded bytes). The
// dictionary is kept in the file, which holds one for good: the first given
// is the one (later ones are not looked at), and a file of an earlier format
// is brought to the format of packed terms then, in one step that is undone
// whole when it fails. Refused inside a ChangeScope that only adds.
void pack_terms(DbSelector sel, std::string_view dictionary);
// Replaces the term at the reference; it keeps its place and reference.
void term_replace(DbSelector sel, Ref ref, const TypeRef& type, const Term& term);
// Removes the term from its chain (RunError(kBadRef) when the reference is
// no term of that chain). The chain itself remains, empty or not.
void term_delete(DbSelector sel, std::string_view chain, Ref ref);
std::optional<Ref> chain_first(DbSelector sel, std::string_view chain);
std::optional<Ref> chain_last(DbSelector sel, std::string_view chain);
// The neighbour in the chain of the term at the reference (RunError(kBadRef)
// when there is no term there, RunError(kDbDamaged) when the neighbour does
// not link back or a walk from term to term goes round in a loop).
std::optional<Ref> chain_next(DbSelector sel, Ref ref);
std::optional<Ref> chain_prev(DbSelector sel, Ref ref);
// Delivers the chain's terms in order, reading one at a time. The callback
// may change the chain, by the walk rule of docs/architecture.md: a term
// added during the walk (anywhere) is not delivered, a term deleted before
// the walk reaches it is skipped, the term just delivered may be deleted.
// Returns true when the callback stopped, false at the end; a chain that
// does not exist gives false at once.
bool chain_terms(DbSelector sel, std::string_view chain, const TypeRef& type, Yield<const Term&, Ref> yield);
// The terms that follow the term `from` in its chain, downwards (towards
// the last) or upwards, as stored bytes for reading in place, read in one
// pass over the file instead of one lookup each. Each is delivered with its
// reference and its bytes, or nullopt when it was stored with another type;
// the bytes are valid while the callback runs, and the callback must not
// change the database. The scan stops at the end of the chain and at the
// first term that it cannot reach this way or whose links do not agree
// (chain_next and chain_prev then say what is wrong): a caller goes on from
// the last term delivered with those. True when the callback stopped it.
// RunError(kBadRef) when there is no term at `from`.
bool chain_scan(DbSelector sel, Ref from, bool down, const TypeRef& type,
                Yield<Ref, std::optional<std::string_view>> yield);
// Removes the chain with all its terms (nothing when there is no such chain).
void chain_delete(DbSelector sel, std::string_view chain);
// The chains of the database, in the order they were created.
std::vector<std::string> chain_names(DbSelector sel);
// A number that changes whenever any term of the database's chains is
// added, replaced or deleted, a chain is deleted, or the database is
// opened, closed or replaced; no other state of any database has had it.
// 0 when the selector is closed. A copy of what the chains hold, kept
// beside the number it was taken at, is still true while the number is.
std::uint64_t chain_version(DbSelector sel);

// ---- Changes made as one -----------------------------------------------
//
// The mutating calls made while a ChangeScope lives are one step instead of
// one each (by default the step is a savepoint inside the open transaction,
// taken once):
// cheaper for work that changes the database many times over (a record and
// its index keys), and all or nothing. commit() ends the step and keeps its
// changes for the next flush; a scope that ends without commit() (an
// exception left it) undoes every change made in it, and so does commit()
// when a call inside failed and its error was caught there (the step would
// keep half of that call): commit() then throws the run error kDbIo.
//
//   extdb::ChangeScope change(DbSelector::bib);
//   Ref r = chain_insertz(DbSelector::bib, "general", type, rec);
//   key_insert(DbSelector::bib, tree, key, r);
//   change.commit();
class ChangeScope {
 public:
  // How the step is undone when a call inside it fails: by SQLite's
  // savepoint, whatever it writes; or, for a step that only adds (terms into
  // chains, keys into trees: a new record and its keys), by taking out again
  // what it added, with no copy of each page it touches kept aside, which is
  // a good part of what such a step costs. An adding step may also replace
  // a term or delete a key (an index group's head rewritten): what it took
  // away is kept and put back. Any other write (a term's or a chain's
  // deletion, a new tree) is refused with an error; an
  // adding step flushed half-way and then failed cannot be taken out, and
  // the database is refused until closed, as after a failed savepoint.
  enum class Undo { savepoint, additions };
  explicit ChangeScope(DbSelector sel, Undo undo = Undo::savepoint);
  ~ChangeScope();
  ChangeScope(const ChangeScope&) = delete;
  ChangeScope& operator=(const ChangeScope&) = delete;
  void commit();

 private:
  DbSelector sel_;
  bool open_ = false;
};

// ---- Reads over the whole file --------------------------------------------
//
// While a OnePass lives the database keeps a small page cache: for a pass
// that reads each page of a large file once (a report over every record),
// where the usual large cache would only be filled page by page with fresh
// memory from the system and given back at the close. What the pass reads
// and writes is the same either way.
class OnePass {
 public:
  explicit OnePass(DbSelector sel);
  ~OnePass();
  OnePass(const OnePass&) = delete;
  OnePass& operator=(const OnePass&) = delete;

 private:
  DbSelector sel_;
};

// ---- B+trees ------------------------------------------------------------

// Creates an empty tree and opens it. keylen (bytes) and order must be at
// least 1; the order is recorded, SQLite does the storing.
// RunError(kTreeExists) when the name is taken.
BtSelector bt_create(DbSelector sel, std::string_view name, int keylen, int order);
// Opens a stored tree (RunError(kNoSuchTree) when absent). Each call gives a
// new selector with a cursor of its own, placed nowhere.
BtSelector bt_open(DbSelector sel, std::string_view name);
// Closes the tree; its selector is stale afterwards.
void bt_close(DbSelector sel, BtSelector bt);
// Removes the tree and its keys from the database (RunError(kNoSuchTree)
// when absent); selectors open on it become stale.
void bt_delete(DbSelector sel, std::string_view name);
// Whether the tree keeps a second index of its entries, by key and
// reference, which finds a pair (key_search_ref, key_delete,
// key_ref_positions) at once among many entries of one key. A tree whose
// keys are nearly all different (each key holds its reference) needs none:
// a pair search walks the few entries of the key, and the file is smaller
// and quicker to write. Every read gives the same either way, and the
// cursors keep their places. A tree keeps the index until told otherwise;
// the choice is kept in the file. Refused inside a ChangeScope that only adds.
void bt_index_refs(DbSelector sel, BtSelector bt, bool keep);
// The tree keeps its keys packed from now on: each run of spaces (the
// padding of fixed-width fields) stored as two bytes, in an order-keeping
// form. Every read gives what it gives for a tree that does not (keys,
// their order, prefix searches, cursors). Only for a tree without entries
// and keys of at most 127 bytes (RunError(kBadTree) otherwise); the choice
// is kept in the file, which is brought to the format of packed terms and
// keys for it. Refused inside a ChangeScope that only adds.
void bt_pack_keys(DbSelector sel, BtSelector bt);
// The trees of the database, in the order they were created.
std::vector<std::string> bt_names(DbSelector sel);
int bt_keylen(DbSelector sel, BtSelector bt);
int bt_order(DbSelector sel, BtSelector bt);
// The number of entries of the tree (from the index, without walking it).
std::int64_t bt_key_count(DbSelector sel, BtSelector bt);

// Keys are cut to the tree's key length on insert, search and delete alike.
// Any insert or delete leaves every cursor of the tree with no current entry:
// key_current fails, key_next gives the first entry, key_prev fails.
void key_insert(DbSelector sel, BtSelector bt, std::string_view key, Ref ref);
// From now on, a key_insert of the database made outside a ChangeScope
// may wait in memory and go into the file with others, sorted, at the next
// read or delete of a tree with keys waiting, the next ChangeScope or
// bt_delete, the flush or the close, or when many wait: a bulk of inserts
// costs much less so. So may a chain_insertz (or chain_insertz_own) made
// outside a ChangeScope, until the next call that reads or writes terms
// otherwise, the flush, the close, or when many wait. Every read gives what
// it would have given. What differs is a failure: a waiting key or term
// that cannot be written fails the call that writes it, and the transaction
// is given up (the changes since the last flush are lost, and the error
// says so), as a failed commit would. For the knowledge base, whose every
// store is flushed before it is reported. Holds while the database stays
// open (a memory database: until it is deleted).
void hold_inserts(DbSelector sel);
// An index group: terms of a chain, a head and then one entry for each
// reference filed under a key of a tree, in the order they were filed; the
// key's first entry points at the head, and the head names the first
// reference filed and the group's last term.
struct GroupForm {
  // The first reference and the last term a stored head names; nullopt for
  // bytes that are no head (a key stored another way).
  FunctionRef<std::optional<std::pair<Ref, Ref>>(std::string_view)> read_head;
  FunctionRef<Term(Ref first, Ref last)> head;
  FunctionRef<Term(Ref ref)> entry;
};
// Files the reference in the group of the key: its entry goes after the
// group's last term and the head is rewritten to name it. A key without a
// group (not in the tree, or pointing at no head of that type, when that
// entry is taken out) gets a new group at the end of the chain (created by
// it), whose head names the reference and itself. What is stored, and where
// the tree's cursor is left, are as after key_search, chain_insertafter and
// term_replace (or key_delete, chain_insertz_own and key_insert) would leave
// them. The terms it writes wait in memory and go into the file together:
// before any other call reads or writes the database's terms, at the
// flush, or when many wait; a group met again is known without a look-up.
// One step, undone whole when it fails; a waiting term that cannot be
// written fails the call that writes it and gives up the transaction (the
// changes since the last flush are lost, and the error says so).
void group_add(DbSelector sel, BtSelector bt, std::string_view key, std::string_view chain, const TypeRef& type,
               Ref ref, const GroupForm& form);
// Inserts the entry only when the tree holds no entry with the key (cut as
// for key_insert); true when it did. An insert leaves the cursors as
// key_insert does; when the key is there nothing changes, the cursors keep
// their places. One look-up and insert instead of key_search and key_insert.
bool key_insert_new(DbSelector sel, BtSelector bt, std::string_view key, Ref ref);
// Removes the first entry (key, ref); RunError(kKeyNotFound) when the tree
// holds no such pair.
void key_delete(DbSelector sel, BtSelector bt, std::string_view key, Ref ref);
// Places the cursor on the first entry with exactly this key and gives its
// reference. When there is none it fails, leaving the cursor on the first
// entry with a greater key, or past the end.
std::optional<Ref> key_search(DbSelector sel, BtSelector bt, std::string_view key);
// Places the cursor on the first entry (key, ref); when there is none it
// fails and leaves the cursor with no current entry.
bool key_search_ref(DbSelector sel, BtSelector bt, std::string_view key, Ref ref);
// The first or last entry; fail on an empty tree (cursor with no entry).
std::optional<Ref> key_first(DbSelector sel, BtSelector bt);
std::optional<Ref> key_last(DbSelector sel, BtSelector bt);
// One step. key_next after the last entry fails and leaves the cursor past
// the end, from where key_prev gives the last entry; key_prev before the
// first fails and leaves it before the start, from where key_next gives the
// first.
std::optional<Ref> key_next(DbSelector sel, BtSelector bt);
std::optional<Ref> key_prev(DbSelector sel, BtSelector bt);
// Key and reference of the entry under the cursor.
std::optional<std::pair<std::string, Ref>> key_current(DbSelector sel, BtSelector bt);

// Reads that leave every cursor where it is, each one query:
// The first `limit` entries with exactly this key, in tree order, each with
// its position (a number that grows in tree order among equal keys).
struct KeyEntry {
  std::int64_t position;
  Ref ref;
};
std::vector<KeyEntry> key_entries(DbSelector sel, BtSelector bt, std::string_view key, std::size_t limit);
// A number that grows with every write to any tree of the database (and
// every commit): a list read from a tree is still true while it stands.
std::uint64_t keys_generation(DbSelector sel);
// The positions of the entries (key, ref), in tree order: one for each time
// the pair was inserted.
std::vector<std::int64_t> key_ref_positions(DbSelector sel, BtSelector bt, std::string_view key, Ref ref);
// The references of the first `limit` entries whose key begins with
// `prefix` (a byte greater than every byte of a key's rest), in tree order.
std::vector<Ref> key_prefix_refs(DbSelector sel, BtSelector bt, std::string_view prefix, std::size_t limit);
// The references of every entry, in tree order.
std::vector<Ref> key_refs(DbSelector sel, BtSelector bt);

}  // namespace extdb

// The three types are lumden's; declared in extdb so that calls find the
// functions by their arguments: key_search(DbSelector::tdba, bt, word).
using extdb::BtSelector;
using extdb::DbSelector;
using extdb::Place;

}  // namespace lumden
