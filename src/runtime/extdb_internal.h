// The inside of the external database (extdb.h): the structures that its
// parts share, and nothing any other code may include.
//
// One open database is one Store: an SQLite connection, its prepared
// statements, and what it keeps in memory while a transaction is open. The
// Store's work is in parts, each a file of its own:
//
//   extdb.cpp          the databases: the registry of open and memory
//                      databases, opening, closing, copying, and the
//                      transaction every change goes into
//   extdb_format.cpp   the file: its tables, its format number and the
//                      upgrades from earlier formats, and reading the state
//                      of a database (counters, chains, types, trees) when
//                      it is opened, checked against what it stores
//   extdb_terms.cpp    the term table and its chains: terms stored, read,
//                      replaced and deleted, the links between them, and the
//                      calls of extdb.h on chains
//   extdb_scan.cpp     reading a chain in one pass over the term table
//   extdb_keys.cpp     the key table: trees, their entries and cursors, and
//                      what is known of keys found; the calls on B+trees
//   extdb_held.cpp     the rows and keys held back in memory and written
//                      together (hold_inserts, group_add)
//   extdb_undo.cpp     the undo of a failed step: the log of what a step that
//                      only adds wrote, and ChangeScope
//   extdb_packing.cpp  the packed forms of terms (LZ4 with a dictionary) and
//                      of keys (runs of spaces)
//
// Each fact is kept in one place. A term's links are in the file, or, while
// its row is held, in the held row (HeldRows); the ends of a chain are in its
// ChainInfo while a transaction is open; where a tree's entries are stored,
// and whether its keys are packed, is in its TreeInfo, which its open
// selectors point at; a group's first and last terms are in its head.
#pragma once

#include <sqlite3.h>
#include <lz4.h>

#include <array>
#include <cassert>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "runtime/errors.h"
#include "runtime/extdb.h"

namespace lumden::extdb::internal {

// ---- Numbers -----------------------------------------------------------------

constexpr std::uint64_t kFirstRef = 2;  // 0 is "none", 1 is reserved for the program
// The largest values the counters of a file may hold (next_ref, next_seq):
// a file that holds more is damaged. A number is handed out only while its
// counter stays within them, so no file is ever written that its next
// opening would refuse.
constexpr std::uint64_t kMaxNextRef = 0xFFFFFFFFu;
constexpr std::int64_t kMaxNextSeq = std::numeric_limits<std::int64_t>::max() - 1;

// The direction of one step along a chain or through a tree's keys.
enum class Step { forward, backward };

const char* selector_name(DbSelector sel);

// ---- The file (extdb_format.cpp) ----------------------------------------------

// Makes the tables of a new database (`page_size` 0 keeps SQLite's).
void init_schema(sqlite3* db, const std::string& label, int page_size = 0);
// Checks that the connection holds a database of this program.
void check_ours(sqlite3* db, const std::string& label);

// ---- SQLite --------------------------------------------------------------------

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DbHandle = std::unique_ptr<sqlite3, DbCloser>;

// The run error for an SQLite result: a file that is no database at all is
// not ours, a damaged one is damaged, a read-only one says so.
int error_code(int rc);
[[noreturn]] void throw_sqlite(sqlite3* db, int rc, const std::string& what);
void exec(sqlite3* db, const char* sql, const std::string& what);
// Resets every statement of the connection: none may be running while the
// schema changes or a step is undone.
void reset_all_statements(sqlite3* db);

// A statement prepared once per database and reused.
class Stmt {
 public:
  Stmt() = default;
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  ~Stmt() { sqlite3_finalize(s_); }

  // Our statements are fixed texts: one that does not compile meets tables
  // or columns that are not as this program made them, a damaged file.
  void prepare(const std::string& label, sqlite3* db, const char* sql);
  sqlite3_stmt* get() const { return s_; }

 private:
  sqlite3_stmt* s_ = nullptr;
};

// The resolved type name a term is stored under: declared list aliases are
// followed, symbols and strings are one.
void append_type_sig(std::string& out, const TypeRef& type);

// ---- Packed forms (extdb_packing.cpp) ------------------------------------------

// A tree that packs its keys keeps each run of spaces as a space and a count
// that sorts the packed keys as the keys themselves sort (see pack_key).
constexpr std::size_t kMaxPackedRun = 127;
void pack_key(std::string_view key, std::string& out);
std::string unpack_key(std::string_view packed);

// Stored terms packed with the file's dictionary (see extdb_packing.cpp).
class TermPacker {
 public:
  explicit TermPacker(std::string dictionary);
  TermPacker(const TermPacker&) = delete;
  TermPacker& operator=(const TermPacker&) = delete;

  const std::string& dictionary() const { return dict_; }
  // The bytes packed into out; false when packing would not make them shorter.
  bool pack(std::string_view in, std::string& out);
  // The packed bytes unpacked into out; RunError(kDbDamaged) when they are
  // not a whole packed term.
  void unpack(std::string_view in, std::string& out, const std::string& label);

 private:
  std::string dict_;  // where primed_ points: never changed
  LZ4_stream_t primed_, work_;
};

// ---- What the Store keeps of its chains and trees -----------------------------

struct ChainInfo {
  std::int64_t id = 0;
  std::string name;
  Ref first = 0;
  Ref last = 0;
  bool dirty = false;  // ends changed since the last commit
};

struct TreeInfo {
  std::int64_t id = 0;
  int keylen = 0;
  int order = 0;
  std::int64_t keys = 0;  // the number its entries are stored under: id, or -id without the index by reference
  bool packed = false;    // its keys are stored packed (pack_key)
};

// A term's place: its chain and its neighbours (0 for none).
struct TermRow {
  std::int64_t chain = 0;
  Ref prev = 0;
  Ref next = 0;
  friend bool operator==(const TermRow&, const TermRow&) = default;
};

struct Cursor {
  enum class State { none, before_start, on_entry, past_end };
  State state = State::none;
  std::string key;
  std::int64_t seq = 0;
  Ref ref = 0;
};

// A statement stepping through a tree from the cursor on, kept running from
// one key_next (or key_prev) to the next while nothing else moves the cursor
// and no tree of the database is written.
struct Walk {
  std::unique_ptr<Stmt> st;
  bool live = false;
  std::uint64_t gen = 0;  // Store's key generation when it started
};

// An open tree selector: its tree (kept in the Store, which points it at the
// tree again whenever it reads its trees anew) and its cursor.
struct OpenTree {
  DbSelector owner;
  const TreeInfo* tree;
  Cursor cur;
  Walk forward;
  Walk backward;
  std::int64_t keys() const { return tree->keys; }
};

// ---- The undo log (extdb_undo.cpp) ---------------------------------------------

// One write of a step that only adds, as its undoing needs it.
struct LoggedWrite {
  enum class Kind {
    term,         // a new term: `id` its reference, `prev` and `next` its neighbours then
    key,          // a new entry: `id` its tree, `key`, `seq`
    chain,        // a new chain: `id`
    type,         // a new type: `id`
    replaced,     // a term's bytes rewritten: `id` its reference, `type` and `bytes` as they were
    key_removed,  // an entry taken out: `id` its tree, `key`, `seq`, `ref`
    restored,     // a held row written: `id` its reference, `prev`, `next`, `type`, `bytes` as they were
  };
  Kind kind;
  std::int64_t id = 0;
  Ref prev = 0, next = 0;
  std::int64_t seq = 0;
  Ref ref = 0;
  std::int64_t type = 0;
  std::string key = {};    // of `key` and `key_removed`
  std::string bytes = {};  // of `replaced` and `restored`
};

// What a mutating call changed in memory, to put back when it fails.
struct UndoLog {
  std::uint64_t next_ref = 0;
  std::int64_t next_seq = 0;
  std::int64_t stored_seq_below = 0;
  bool meta_dirty = false;
  std::vector<ChainInfo> chains_before;
  std::vector<std::int64_t> chains_created;
  std::vector<std::int64_t> types_created;
  bool trees_changed = false;
  bool savepoint = false;        // taken in SQLite
  bool additions = false;        // undone by taking out what it added
  bool cannot_take_out = false;  // flushed half-way, or a write not logged
  std::vector<LoggedWrite> written;
};

// ---- Rows and keys held in memory (extdb_held.cpp) ----------------------------

// A term row as the file is to have it: a new row whole, or the fields of a
// stored row that changed.
struct HeldRow {
  bool fresh = false;  // not in the file yet: every field is set
  bool has_prev = false, has_next = false, has_data = false;
  std::int64_t chain = 0;
  Ref prev = 0, next = 0;
  std::int64_t type = 0;
  std::string data;
  std::uint64_t step = 0;  // the step that last noted it in the journal
};

// Where a group met by group_add is: its head and the number of the key's
// entry that points at it. What the head names (the group's first and last
// terms) is read from the head.
struct GroupAt {
  Ref head;
  std::int64_t seq;
};

// The term rows held back (see extdb_held.cpp), with the journal that lets a
// failed step give back what it changed among them, and the groups met.
class HeldRows {
 public:
  static constexpr std::size_t kMaxRows = std::size_t{1} << 16;
  // Terms appended wait in fewer numbers: each holds its bytes, and 64 of
  // them go into the file with one statement.
  static constexpr std::size_t kMaxAppends = std::size_t{1} << 12;
  static constexpr std::size_t kMaxData = std::size_t{1} << 24;
  static constexpr std::size_t kMaxGroups = std::size_t{1} << 16;

  bool empty() const { return rows_.empty(); }
  bool holds_anything() const { return !rows_.empty() || !groups_.empty(); }
  std::size_t size() const { return rows_.size(); }
  bool full(std::size_t max_rows) const { return rows_.size() >= max_rows || data_bytes_ >= kMaxData; }
  const HeldRow* find(Ref ref) const {
    auto it = rows_.find(ref);
    return it == rows_.end() ? nullptr : &it->second;
  }
  const std::unordered_map<Ref, HeldRow>& rows() const { return rows_; }

  // The row to change, noted in the journal as it was before the open step
  // (`step`) first changed it.
  HeldRow& hold(Ref ref, std::uint64_t step);
  void hold_new(Ref ref, std::uint64_t step, std::int64_t chain, Ref prev, Ref next, std::int64_t type,
                std::string_view data);
  void hold_prev(Ref ref, std::uint64_t step, Ref prev);
  void hold_next(Ref ref, std::uint64_t step, Ref next);
  void hold_data(Ref ref, std::uint64_t step, std::int64_t type, std::string_view data);

  // The chains that have rows held or groups met.
  bool holds_chain(std::int64_t chain) const;
  bool holds_any_chain() const { return !chains_.empty(); }
  void note_chain(std::int64_t chain);

  // A row as it was held before the open step first changed it.
  struct Before {
    Ref ref;
    std::optional<HeldRow> row;  // nullopt: not held
  };
  const std::vector<Before>& journal() const { return journal_; }
  // The step is kept: its changes stay.
  void keep_step() noexcept { journal_.clear(); }
  // A failed step: the rows it changed are as they were before it.
  void restore_step();
  // The rows are written: none is held any more.
  void rows_written() noexcept;
  void drop() noexcept;

  std::optional<GroupAt> group(const std::string& probe) const;
  void note_group(const std::string& probe, GroupAt at);
  void forget_groups() noexcept;

 private:
  std::unordered_map<Ref, HeldRow> rows_;
  std::size_t data_bytes_ = 0;  // bytes held, roughly
  std::vector<Before> journal_;
  std::unordered_map<std::string, GroupAt> groups_;
  std::vector<std::int64_t> chains_;
};

// The key inserts held back (see extdb_held.cpp).
class HeldKeys {
 public:
  static constexpr std::size_t kMaxKeys = std::size_t{1} << 18;
  static constexpr std::size_t kMaxBytes = std::size_t{1} << 24;

  struct Key {
    std::uint64_t head[2];  // the key's first sixteen bytes as numbers (see key_head)
    std::int64_t seq;
    Ref ref;
    std::uint32_t at;  // in bytes_
    std::uint32_t len;
    std::uint32_t slot;  // the tree's place in trees_
  };

  bool empty() const { return keys_.empty(); }
  bool full() const { return keys_.size() >= kMaxKeys || bytes_.size() >= kMaxBytes; }
  bool holds_tree(std::int64_t tree) const;
  void hold(std::int64_t tree, std::string_view key, std::int64_t seq, Ref ref);
  void drop() noexcept;

  const Key& key_at(std::size_t i) const { return keys_[i]; }
  std::string_view bytes_of(const Key& k) const { return std::string_view(bytes_).substr(k.at, k.len); }
  std::int64_t tree_of(const Key& k) const { return trees_[k.slot]; }
  std::int64_t last_seq() const { return keys_.back().seq; }
  // A held key as it is sorted: its heads, its length and its place among
  // the held keys, which is the order of the keys' numbers.
  struct SortKey {
    std::uint64_t head[2];
    std::uint32_t len;
    std::uint32_t at;
  };
  // The held keys in the order of tree, key bytes and number.
  std::vector<SortKey> in_order() const;

 private:
  std::vector<Key> keys_;  // in the order of their numbers
  std::string bytes_;
  std::vector<std::int64_t> trees_;  // the trees with keys waiting, as first met (a key's slot)
};

// ---- What is known of keys (extdb_keys.cpp) -------------------------------------

// Entries of keys found before, the last few of them: inserts give greater
// numbers, so a key's first entry stays its first, and a pair's entry its
// entry, until a key is taken out.
class FoundEntries {
 public:
  struct Entry {
    bool valid = false;
    std::int64_t tree = 0;
    std::string key;
    Ref ref = 0;
    std::int64_t seq = 0;
  };
  // The entry of the key, with that reference where one is given.
  const Entry* find(std::int64_t tree, std::string_view key, std::optional<Ref> ref = std::nullopt) const;
  void note(std::int64_t tree, std::string_view key, Ref ref, std::int64_t seq);
  void forget();

 private:
  std::array<Entry, 4> slots_;
  std::size_t next_ = 0;
};

// What searches found out about keys, true while no key has been taken out
// since (a delete, a step undone, a transaction lost, the file read again, a
// tree moved), and, of the key found missing, while no key has been written:
//   - keys found in their trees by key_insert_new: a value met again (a
//     record's type, an author of many records) is not looked up again;
//   - the key a search found missing last: storing it when new needs no
//     second look-up (a record's identifying value, checked for a double and
//     then entered into its tree);
//   - the pairs (key, reference) found: the cursors kept through a store are
//     found again at every statement;
//   - the first entries of the keys an exact search found: the key of a
//     chain's name at every store.
class KnownKeys {
 public:
  static constexpr std::size_t kMaxPresent = 1 << 14;

  bool present(std::int64_t tree, std::string_view key);
  // Of the key present() looked for last.
  void note_present();
  void note_missing(std::int64_t tree, std::string_view key, std::uint64_t key_gen);
  bool missing(std::int64_t tree, std::string_view key, std::uint64_t key_gen) const {
    return missing_.gen == key_gen && missing_.tree == tree && missing_.key == key;
  }
  FoundEntries pairs, firsts;
  // A key may be gone.
  void forget();

 private:
  std::unordered_set<std::string> present_;
  std::string probe_;  // the entry present() looked for last
  struct Missing {
    std::int64_t tree = -1;
    std::string key;
    std::uint64_t gen = 0;
  } missing_;
};

// ---- The statements of the tables -----------------------------------------------

// Of the term table, the chains and the types (prepared in extdb_terms.cpp).
struct TermStatements {
  Stmt chain_new, chain_set, chain_del, type_new, type_del;
  Stmt term_new, term_rows, term_links, term_fields, term_update, term_set, term_del, set_next, set_prev;
  Stmt term_new_many;  // prepared when first needed (extdb_held.cpp)
  Stmt scan_down, scan_up;  // prepared in extdb_scan.cpp
  void prepare(const std::string& label, sqlite3* db);
};

// Of the trees and the key table (prepared in extdb_keys.cpp).
struct KeyStatements {
  Stmt tree_new, tree_del, keys_del_tree;
  Stmt key_new, key_exists, key_find_ref, key_find_ref_walk, key_del;
  Stmt key_entries, key_ref_seqs, key_ref_seqs_walk, key_range_refs, key_all_refs;
  Stmt key_first, key_last, key_at_or_after;
  Stmt key_new_many;  // prepared when first needed (extdb_held.cpp)
  void prepare(const std::string& label, sqlite3* db);
};

struct Scan;
class Use;

// The numbers of chain_version(): one counter for every store of the
// program, so that no two states of any database share a number.
std::uint64_t next_content_version();

// ---- One open database ---------------------------------------------------------

// One open SQLite database with its prepared statements and the in-memory
// state that goes with it. Shared by the selectors that have it open.
class Store {
 public:
  // `conn` holds a database of this program (checked or just created);
  // `file` is its file's canonical path, empty for a memory database.
  Store(DbHandle conn, std::string label, std::string file = {});
  // What was not committed goes: a close that commits is the caller's, where
  // its failure can be reported.
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  sqlite3* db() const { return db_; }
  const std::string& label() const { return label_; }
  int users = 0;  // selectors that have this database open
  std::unordered_map<std::uint32_t, OpenTree> open_trees;
  bool holds_inserts = false;  // hold_inserts() was called for the database

  // ---- the transaction (extdb.cpp)
  // Begins the transaction unless one is open: every call that reads or
  // writes comes through here first.
  void begin() {
    if (in_txn_ && !broken_) return;
    begin_transaction();
  }
  void commit();
  // Gives up the open transaction: the file keeps its last committed state
  // and the in-memory state is read back from it.
  void rollback() noexcept;
  // An SQLite error. A failed read changes nothing; a failed change is
  // undone by its step (begin_change). Only when SQLite has given up the
  // whole transaction itself (a full disk, an I/O error) are the changes
  // since the last flush gone, and the text says so.
  [[noreturn]] void fail(int rc, const std::string& what);
  // In a catch: writing what was held failed, and the transaction is given up.
  [[noreturn]] void give_up_transaction();
  // The transaction is gone: the in-memory state is read back from the file.
  void lose_transaction() noexcept;

  // ---- the counters (extdb_format.cpp reads them, commit writes them)
  // A number is handed out only while its counter stays within what the
  // next opening accepts.
  Ref new_ref() {
    if (next_ref_ >= kMaxNextRef) no_numbers_left("references");
    meta_dirty_ = true;
    return static_cast<Ref>(next_ref_++);
  }
  // The reference the next inserted term gets (nothing else takes one).
  Ref coming_ref() const { return static_cast<Ref>(next_ref_); }
  // The next reference to be handed out: every term stored so far has a smaller one.
  std::uint64_t next_ref() const { return next_ref_; }
  std::int64_t new_seq() {
    if (next_seq_ >= kMaxNextSeq) no_numbers_left("key numbers");
    if (seq_check_due_) check_seq_counter();
    // Every key number handed out is above the numbers of the stored keys:
    // the held keys' order and the pair search rely on it.
    assert(next_seq_ >= stored_seq_below_);
    meta_dirty_ = true;
    return next_seq_++;
  }

  // ---- the file (extdb_format.cpp)
  void load();
  void load_trees();
  void upgrade_format();
  void upgrade_to_packing();
  void pack_terms(std::string_view dictionary);

  // ---- one mutating call, a step of its own (extdb_undo.cpp)
  //
  // A call that fails undoes what it did and nothing else: the savepoint is
  // rolled back (or what it added taken out), and the in-memory state it
  // changed (chain ends, counters, new chains and types, trees) is put back
  // as it was before the call.
  //
  // `one_statement`: the call writes with a single statement, which SQLite
  // undoes by itself when it fails, so no savepoint is needed (a savepoint
  // costs a copy of every page the call touches). `additions`: a step that
  // only adds (terms into chains, keys into trees, new chains and types) is
  // undone by taking out again what it added, each write logged as it is
  // made, without a savepoint; any other write inside it is refused.
  enum class Guard { savepoint, one_statement, additions };
  void begin_change(Guard guard);
  void end_change();
  void undo_change() noexcept;
  // The end of a ChangeScope: its changes kept, unless a call inside failed
  // or the transaction went meanwhile.
  void end_scope();
  int change_depth() const { return change_depth_; }
  bool in_adding_step() const { return change_depth_ > 0 && undo_.additions; }
  // A chain about to change: keeps how it was for undo_change.
  void touch(const ChainInfo& c);
  // A write of a step that adds, logged so that a failure can take it out.
  void log_write(LoggedWrite w);
  // Writes other than additions have no place in a step that adds.
  void only_additions(const char* what) const;

  // ---- the term table and its chains (extdb_terms.cpp)
  ChainInfo* find_chain(std::string_view name);
  ChainInfo& chain_for_insert(std::string_view name);
  std::vector<std::string> chain_names() const;
  // The place of the term as the file has it.
  std::optional<TermRow> row(Ref ref);
  TermRow row_or_throw(Ref ref);
  std::int64_t type_id(const TypeRef& type);
  // Known types are stored without a write of their own.
  bool knows_type(const TypeRef& type);
  // The stored id of a known type; -1 for one never stored.
  std::int64_t known_type_id(const TypeRef& type);
  Ref insert_term(ChainInfo& c, Ref prev, Ref next, const TypeRef& type, const Term& term, bool may_hold = false,
                  std::string* stored = nullptr);
  void replace_term(Ref ref, const TypeRef& type, const Term& term);
  void delete_term(ChainInfo& c, Ref ref, const TermRow& r);
  void delete_chain(ChainInfo& c);
  Term read_term(Ref ref, const TypeRef& type, TermRow* links = nullptr);
  std::string_view read_bytes(Ref ref, const TypeRef& type);
  std::optional<Ref> neighbour(Ref ref, Step step);
  [[noreturn]] void damaged_chain(const std::string& chain, Ref at) const;
  std::string chain_name(std::int64_t id) const;
  // Where an enumeration goes on after `ref`, which it has just delivered.
  Ref successor(Ref ref);
  // The chain's ends as kept agree with the links held of its end terms:
  // empty at both ends or at neither, nothing before its first term or
  // after its last (the file's links are not read: for assertions).
  bool ends_agree(const ChainInfo& c) const;
  void stop_term_read();
  void content_changed() noexcept;
  ChainInfo& add_chain(std::int64_t id, std::string name, Ref first, Ref last);

  std::uint64_t chain_changes = 0;  // any change to chain links
  // Any change to the chains' terms: a number no other store has had, taken
  // again at each change (chain_version()).
  std::uint64_t content_version = next_content_version();
  int enumerations = 0;                     // chain enumerations in progress
  std::unordered_map<Ref, Ref> tombstones;  // deleted while enumerating -> its next then

  // ---- the chain scan (extdb_scan.cpp)
  bool scan(Ref from, bool forward, const TypeRef& type, Yield<Ref, std::optional<std::string_view>> yield);

  // ---- rows and keys held back (extdb_held.cpp)
  // Before a call that reads or writes terms other than by group_add: the
  // file is made current, and the groups met are forgotten (the call may
  // change a head or a key).
  void settle_terms() {
    if (held_rows_.holds_anything()) write_held_terms();
  }
  void settle_terms_of(std::string_view chain);
  void write_held();
  void drop_held() noexcept;
  void hold_new(Ref ref, std::int64_t chain, Ref prev, Ref next, std::int64_t type, std::string_view data);
  void hold_prev(Ref ref, Ref prev);
  void hold_next(Ref ref, Ref next);
  void hold_data(Ref ref, std::int64_t type, std::string_view data);
  void make_room_to_hold(const ChainInfo& c, std::size_t max_rows);
  // The links and the bytes of the term as the file is to have them.
  std::optional<TermRow> current_links(Ref ref);
  // `type_id` is the type's stored id.
  std::optional<std::string_view> current_bytes(Ref ref, const TypeRef& type, std::int64_t type_id);
  void add_to_group(OpenTree& t, std::string_view key, ChainInfo& c, const TypeRef& type, Ref ref,
                    const GroupForm& form);
  void hold_key(std::int64_t tree, std::string_view key, std::int64_t seq, Ref ref);
  bool holds_keys_of(std::int64_t tree) const { return held_keys_.holds_tree(tree); }
  void settle_keys_of(std::int64_t tree) {
    if (holds_keys_of(tree)) settle_keys();
  }
  void settle_keys();
  void drop_held_keys() noexcept { held_keys_.drop(); }

  // ---- the key table (extdb_keys.cpp)
  const TreeInfo* find_tree(std::string_view name) const;
  TreeInfo* tree_of(const OpenTree& t);
  void create_tree(std::string_view name, int keylen, int order);
  void delete_tree(std::string_view name);
  void index_tree_by_ref(TreeInfo& t, bool keep);
  void pack_tree_keys(TreeInfo& t);
  std::vector<std::string> tree_names() const;
  void tree_written(std::int64_t tree);
  static void stop_walk(Walk& w);
  static void stop_walks(OpenTree& t);
  void stop_all_walks();
  std::int64_t insert_key(std::int64_t tree, std::string_view key, Ref ref, bool may_hold = false);
  bool insert_new_key(std::int64_t tree, std::string_view key, Ref ref);
  void note_missing(std::int64_t tree, std::string_view key) { known_keys_.note_missing(tree, key, key_gen_); }
  void keys_taken_out();
  bool take_first_found(OpenTree& t, std::string_view key);
  void note_first_found(const OpenTree& t) { known_keys_.firsts.note(t.keys(), t.cur.key, t.cur.ref, t.cur.seq); }
  std::optional<std::int64_t> find_key_ref(std::int64_t tree, std::string_view key, Ref ref);
  std::vector<KeyEntry> key_entries(std::int64_t tree, std::string_view key, std::size_t limit);
  std::vector<std::int64_t> key_ref_seqs(std::int64_t tree, std::string_view key, Ref ref);
  std::vector<Ref> key_range_refs(std::int64_t tree, std::string_view from, std::string_view below, std::size_t limit);
  std::vector<Ref> all_key_refs(std::int64_t tree);
  std::int64_t count_keys(std::int64_t tree);
  void delete_key(std::int64_t tree, std::string_view key, std::int64_t seq, Ref ref);
  enum class Seek { first, last, at_or_after };
  bool seek(OpenTree& t, Seek how, std::string_view key = {});
  bool walk(OpenTree& t, Step step);
  std::uint64_t key_generation() const { return key_gen_; }

  // Runs the statement text, prepared for this once, calling `each` for every row.
  template <class F>
  void query(const char* sql, F&& each);
  // Runs a statement text once with the values bound by `bind`.
  template <class Bind>
  void run_once(const char* sql, Bind&& bind);

 private:
  friend class Use;

  // extdb_format.cpp
  [[noreturn]] void no_numbers_left(const char* what) const;
  std::int64_t stored_counter(Use& u, std::string_view key, std::int64_t limit);
  [[noreturn]] void damaged_counter(std::string_view key, std::string_view why) const;
  void set_meta(const char* key, std::int64_t value);
  void check_counters();
  void check_seq_counter();
  // extdb_terms.cpp
  template <class F>
  auto with_term(Ref ref, const TypeRef& type, TermRow* links, F&& f);
  sqlite3_stmt* term_row(Ref ref);
  std::int64_t packed_type_id(const TypeRef& type);
  void set_next(Ref ref, Ref next);
  void set_prev(Ref ref, Ref prev);
  // extdb_scan.cpp
  void prepare_scan();
  // extdb.cpp
  void begin_transaction();
  // Whether the file is as it was when its counters were last found above
  // what it stores (checked when it was opened, or kept so by this store's
  // commits); a file that is not is checked again when it is read.
  bool counters_known_good() const;
  void note_counters_good() const;
  // extdb_held.cpp
  void write_held_terms();
  void log_held_for_undo();
  template <class Row, class Bind>
  void insert_many(Stmt& many, Stmt& one, std::string_view insert, std::string_view values, int columns,
                   const std::vector<Row>& rows, Bind&& bind);
  // extdb_undo.cpp
  bool take_out_written() noexcept;
  // extdb_keys.cpp
  Stmt& pair_statement(std::int64_t tree, Stmt& indexed, Stmt& walked) { return tree > 0 ? indexed : walked; }
  std::optional<std::int64_t> find_key_ref_stored(std::int64_t tree, std::string_view key, Ref ref);
  static void take_entry(Cursor& c, sqlite3_stmt* s);

  // Declared first: closed last, after every statement is finalized.
  DbHandle conn_;
  sqlite3* db_ = nullptr;
  std::string label_;
  std::string file_;  // canonical path; empty for a memory database
  bool in_txn_ = false;
  bool broken_ = false;
  bool recovering_ = false;

  // The counters, kept in memory while a transaction is open and written
  // just before it commits.
  bool meta_dirty_ = false;
  std::uint64_t next_ref_ = kFirstRef;
  std::int64_t next_seq_ = 1;
  // No stored key has this number or a higher one (the counter's check
  // when the file was read, and every key written since).
  std::int64_t stored_seq_below_ = 1;
  // A memory database's key counter is checked before its first number is
  // handed out, not as it is read (see check_counters).
  bool seq_check_due_ = false;
  std::int64_t format_ = 0;  // the file's, read with the trees

  UndoLog undo_;
  int change_depth_ = 0;
  bool nested_failed_ = false;

  // The term table.
  std::map<std::string, ChainInfo, std::less<>> chains_by_name_;
  std::unordered_map<std::int64_t, ChainInfo*> chains_by_id_;
  std::map<std::string, std::int64_t, std::less<>> ids_by_sig_;
  std::unordered_map<std::int64_t, std::string> sigs_by_id_;
  std::string sig_buf_;
  std::string data_buf_;
  std::string read_buf_;
  // The term whose stored bytes (and type id) read_buf_ holds as they are
  // now, or 0: a rewrite in a step that adds keeps them without a read.
  Ref read_buf_of_ = 0;
  std::int64_t read_buf_type_ = 0;
  std::unique_ptr<TermPacker> packer_;  // the file's dictionary, from format 3 on
  bool pack_ = false;                   // new terms are packed (pack_terms)
  std::string pack_buf_, unpacked_buf_;
  Scan* scan_ = nullptr;  // the pass under way
  struct TermRead {
    bool live = false;  // the term_rows statement stands on the row of `at`
    Ref at = 0;
  } term_read_;
  struct LastRead {
    std::int64_t id = -1;  // a type's stored id, checked
    std::string name;      // the declared type's name
  } last_read_;
  // The last step of a walk by chain_next or chain_prev: where the walk
  // stands, with the row of that term as read then.
  struct Probe {
    Ref at = 0;
    bool forward = true;
    std::uint64_t steps = 0;
    TermRow row;                // of `at`
    std::uint64_t changes = 0;  // chain_changes when it was read
  } probe_;

  // Held back.
  HeldRows held_rows_;
  std::uint64_t step_no_ = 0;  // counts the outermost steps
  std::string group_probe_;
  HeldKeys held_keys_;

  // The key table.
  std::map<std::string, TreeInfo, std::less<>> trees_;
  std::uint64_t key_gen_ = 0;  // grows with every write to a tree and every commit
  KnownKeys known_keys_;

  Stmt savepoint_, release_, rollback_to_, meta_set_;
  TermStatements terms_sql_;
  KeyStatements keys_sql_;
};

// Binds, steps and resets one use of a statement.
class Use {
 public:
  Use(Store& store, Stmt& st) : store_(store), s_(st.get()) {}
  ~Use() { sqlite3_reset(s_); }
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;

  Use& int64(int col, std::int64_t v) {
    sqlite3_bind_int64(s_, col, v);
    return *this;
  }
  Use& null(int col) {
    sqlite3_bind_null(s_, col);
    return *this;
  }
  Use& blob(int col, std::string_view v) {
    static const char empty = 0;
    sqlite3_bind_blob64(s_, col, v.empty() ? &empty : v.data(), v.size(), SQLITE_STATIC);
    return *this;
  }
  Use& text(int col, const char* v) {
    sqlite3_bind_text(s_, col, v, -1, SQLITE_STATIC);
    return *this;
  }
  bool step() {
    int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    store_.fail(rc, std::string("\"") + sqlite3_sql(s_) + "\" failed");
  }
  void run() { step(); }
  std::int64_t column_int64(int c) const { return sqlite3_column_int64(s_, c); }
  bool column_is_int(int c) const { return sqlite3_column_type(s_, c) == SQLITE_INTEGER; }
  Ref column_ref(int c) const { return static_cast<Ref>(sqlite3_column_int64(s_, c)); }
  std::string_view column_blob(int c) const {
    const void* p = sqlite3_column_blob(s_, c);
    int n = sqlite3_column_bytes(s_, c);
    return p ? std::string_view(static_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string_view();
  }

 private:
  Store& store_;
  sqlite3_stmt* s_;
};

template <class F>
void Store::query(const char* sql, F&& each) {
  Stmt s;
  s.prepare(label_, db_, sql);
  Use u(*this, s);
  while (u.step()) each(u);
}

template <class Bind>
void Store::run_once(const char* sql, Bind&& bind) {
  Stmt s;
  s.prepare(label_, db_, sql);
  Use u(*this, s);
  bind(u);
  u.run();
}

// ---- Sessions: the selectors (extdb.cpp) ------------------------------------------
//
// Every call finds its store here; the look-ups are inline, as a call of
// extdb.h costs little more than them when it reads a term or a key.

struct Session {
  std::shared_ptr<Store> store;
  std::string name;
  Place place;
  std::string path;  // canonical, for files
};

// What the system and the file's header say of a database file: it holds
// what it held while this is the same. SQLite counts every transaction that
// changes a file in its header (the file change counter); the file's times
// and size change with any other write.
struct FileState {
  std::uint64_t device = 0, inode = 0, size = 0;
  std::int64_t modified_s = 0, modified_ns = 0, changed_s = 0, changed_ns = 0;
  std::uint32_t change_counter = 0;
  friend bool operator==(const FileState&, const FileState&) = default;
};
std::optional<FileState> file_state(const std::string& path);

struct Registry {
  std::array<std::optional<Session>, 8> sessions;
  std::map<std::string, std::shared_ptr<Store>, std::less<>> memory;
  std::map<std::string, std::weak_ptr<Store>> files;  // open files by canonical path
  // Files whose counters were found good, by canonical path, as they were
  // then: the pass over a file's keys is made once while nothing else
  // writes it (a record file is opened for each command).
  std::map<std::string, FileState> counters_good;

  ~Registry();
  std::shared_ptr<Store> open_file_store(const std::string& path);
};

inline Registry& registry() {
  static Registry r;
  return r;
}

[[noreturn]] void no_such_selector();
[[noreturn]] void not_open(DbSelector sel);

inline std::optional<Session>& slot(DbSelector sel) {
  const auto i = static_cast<std::size_t>(sel);
  if (i >= 8) no_such_selector();
  return registry().sessions[i];
}

inline Store& store_of(DbSelector sel) {
  auto& s = slot(sel);
  if (!s) not_open(sel);
  return *s->store;
}

// The store of an open selector; nullptr when it is closed.
inline Store* open_store(DbSelector sel) {
  auto& s = slot(sel);
  return s ? s->store.get() : nullptr;
}

// The shared store of the selector, to keep it alive across a callback.
inline std::shared_ptr<Store> shared_store_of(DbSelector sel) {
  store_of(sel);
  return slot(sel)->store;
}

inline bool is_same_store(DbSelector sel, const std::shared_ptr<Store>& st) {
  auto& s = slot(sel);
  return s && s->store == st;
}

// The store with its transaction open, ready for reads and writes.
inline Store& active(DbSelector sel) {
  Store& st = store_of(sel);
  st.begin();
  return st;
}

// The store for a call that reads or writes the terms of chains: every such
// call but group_add takes its store here, so that what group_add holds in
// memory is in the file before the call meets it. Given a chain, only when
// that chain holds some (the records chain gets a record while the index
// groups are held).
inline Store& terms_store(DbSelector sel) {
  Store& st = active(sel);
  st.settle_terms();
  return st;
}

inline Store& terms_store(DbSelector sel, std::string_view chain) {
  Store& st = active(sel);
  st.settle_terms_of(chain);
  return st;
}

// The store of a tree call (extdb_keys.cpp): a selector whose database is
// closed is stale like any other. A call begins the database's transaction,
// or takes the store as it is (closing a tree, and the looks at its
// settings, its key count and its cursor, which change nothing).
enum class Txn { begin, as_is };
Store& tree_store(DbSelector sel, Txn txn = Txn::begin);
OpenTree& open_tree(Store& st, DbSelector sel, BtSelector bt);
// The key as the tree stores it: cut to its key length, and packed where
// the tree packs its keys (valid until the next call).
std::string_view cut(std::string_view key, const OpenTree& t);

// Runs one mutating call on the store as a step of its own: when it throws,
// what it did is undone and the rest of the transaction stays.
template <class F>
auto as_change(Store& st, F&& f, Store::Guard guard = Store::Guard::savepoint) {
  struct Undo {
    Store& st;
    bool done = false;
    ~Undo() {
      if (!done) st.undo_change();
    }
  };
  st.begin_change(guard);
  Undo undo{st};
  if constexpr (std::is_void_v<decltype(f())>) {
    f();
    st.end_change();
    undo.done = true;
  } else {
    auto result = f();
    st.end_change();
    undo.done = true;
    return result;
  }
}

}  // namespace lumden::extdb::internal
