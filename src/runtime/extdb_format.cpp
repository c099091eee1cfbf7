// The file of a database: its tables, its format number and the upgrades from
// earlier formats, and the state of a database read from its tables when it
// is opened, checked against what it stores.
#include <algorithm>

#include "runtime/extdb_internal.h"

namespace lumden::extdb::internal {

namespace {

// The file layout. A database of this program carries kAppId in the SQLite
// header (PRAGMA application_id) and a meta table with its format number.
//
//   chains  one row per chain: its name and the references of its ends
//   terms   one row per stored term: reference, chain, neighbours (0 for
//           none), the type it was stored with, the encoded term
//   types   the resolved type names ("sterm", "string*") terms are stored with
//   trees   one row per B+tree: name, key length, node order, and whether
//           its entries are indexed by reference too (by_ref)
//   keys    the entries of every tree, ordered by (tree, key, seq); seq grows
//           with every insert, so equal keys stay in insertion order. A tree
//           indexed by reference has its entries under its id, and the index
//           keys_by_ref finds an entry by key and reference among many equal
//           keys; one without (a tree whose keys are nearly all different)
//           has them under the negative of its id, which that index leaves
//           out: a pair search walks the few entries of the key instead.
//   meta    the format number and the counters: next_ref, above every
//           stored term's reference, and next_seq, above every stored key's
//           number
//
//   term_dict  (format 3) the dictionary packed terms are packed with
//
// A term row whose type is the negative of a type id holds its encoded
// term packed (TermPacker): a database told to pack its terms
// (pack_terms) keeps so every term that packing makes shorter.
//
// Format 1 had no by_ref and indexed every entry by reference. Such a file
// is opened and worked on as it is (every statement that needs the index
// says "tree > 0", which a full index serves as well), and nothing is
// written to it for being opened: the program before format 2 can still
// open it. It becomes format 2 only when one of its trees is told to go
// without the index by reference, inside the step that makes that change
// (upgrade_format): all or nothing, and a file that cannot be written stays
// as it was.
//
// Format 2 had no term_dict and no packed terms; such a file becomes format
// 3 when it is told to pack its terms, in the same way (upgrade_to_packing).
//
// The chain ends and the counters in meta are kept in memory while a
// transaction is open and written just before it commits.
constexpr std::int64_t kAppId = 0x4C6D4462;  // "LmDb"
constexpr std::int64_t kFormat = 3;          // the latest this program reads; new files start at 2

constexpr const char* kSchema = R"(
CREATE TABLE meta(key TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID;
CREATE TABLE types(id INTEGER PRIMARY KEY, sig BLOB NOT NULL UNIQUE);
CREATE TABLE chains(id INTEGER PRIMARY KEY, name BLOB NOT NULL UNIQUE,
                    first INTEGER NOT NULL, last INTEGER NOT NULL);
CREATE TABLE terms(ref INTEGER PRIMARY KEY, chain INTEGER NOT NULL, prev INTEGER NOT NULL,
                   next INTEGER NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL);
CREATE TABLE trees(id INTEGER PRIMARY KEY, name BLOB NOT NULL UNIQUE,
                   keylen INTEGER NOT NULL, ord INTEGER NOT NULL, by_ref INTEGER NOT NULL DEFAULT 1);
CREATE TABLE keys(tree INTEGER NOT NULL, key BLOB NOT NULL, seq INTEGER NOT NULL, ref INTEGER NOT NULL,
                  PRIMARY KEY(tree, key, seq)) WITHOUT ROWID;
CREATE INDEX keys_by_ref ON keys(tree, key, ref) WHERE tree > 0;
INSERT INTO meta(key, value) VALUES('format', 2), ('next_ref', 2), ('next_seq', 1);
)";

// What a file of format 1 needs to be of format 2, where a tree may go
// without the index by reference: its trees keep the index, which leaves out
// the entries of trees without one. Run inside a transaction.
constexpr const char* kTreeIndexChoice = R"(
ALTER TABLE trees ADD COLUMN by_ref INTEGER NOT NULL DEFAULT 1;
DROP INDEX keys_by_ref;
CREATE INDEX keys_by_ref ON keys(tree, key, ref) WHERE tree > 0;
UPDATE meta SET value = 2 WHERE key = 'format';
)";

// What a file of format 2 needs to be of format 3, where terms and keys may
// be packed. Run inside a transaction, the dictionary inserted after it.
constexpr const char* kPackedForms = R"(
CREATE TABLE term_dict(id INTEGER PRIMARY KEY, bytes BLOB NOT NULL);
ALTER TABLE trees ADD COLUMN packed INTEGER NOT NULL DEFAULT 0;
UPDATE meta SET value = 3 WHERE key = 'format';
)";

}  // namespace

void init_schema(sqlite3* db, const std::string& label, int page_size) {
  std::string sql = page_size > 0 ? "PRAGMA page_size=" + std::to_string(page_size) + "; " : std::string();
  sql += "PRAGMA application_id=" + std::to_string(kAppId) + "; BEGIN; " + kSchema + " COMMIT;";
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw_sqlite(db, rc, "cannot create database " + label);
  }
}

void check_ours(sqlite3* db, const std::string& label) {
  auto no_db = [&](const std::string& why) -> RunError {
    return RunError(err::kDbCorrupt, label + " is no database of this program (" + why + ")");
  };
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA application_id", -1, &s, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(s);
  std::int64_t app = rc == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
  sqlite3_finalize(s);
  if (rc != SQLITE_ROW) {
    if ((rc & 0xFF) == SQLITE_NOTADB || (rc & 0xFF) == SQLITE_CORRUPT) throw no_db(sqlite3_errstr(rc));
    throw_sqlite(db, rc, "cannot read " + label);
  }
  if (app != kAppId) throw no_db("foreign file");
  s = nullptr;
  rc = sqlite3_prepare_v2(db, "SELECT value FROM meta WHERE key='format'", -1, &s, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(s);
    throw no_db("no format record");
  }
  rc = sqlite3_step(s);
  std::int64_t format = rc == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
  sqlite3_finalize(s);
  if (rc != SQLITE_ROW) throw no_db("no format record");
  if (format < 1 || format > kFormat) throw no_db("format " + std::to_string(format));
}

// ---- The counters

void Store::no_numbers_left(const char* what) const { throw RunError(err::kDbIo, label_ + ": no " + what + " left"); }

// A counter of meta as stored: a whole number from 1 up to `limit`; anything
// else is a damaged file.
std::int64_t Store::stored_counter(Use& u, std::string_view key, std::int64_t limit) {
  std::int64_t v = u.column_int64(1);
  if (!u.column_is_int(1) || v < 1 || v > limit) damaged_counter(key, "is no number it can hold");
  return v;
}

void Store::damaged_counter(std::string_view key, std::string_view why) const {
  throw RunError(err::kDbDamaged, label_ + " is damaged: its counter \"" + std::string(key) + "\" " + std::string(why));
}

void Store::set_meta(const char* key, std::int64_t value) {
  Use u(*this, meta_set_);
  u.text(1, key).int64(2, value).run();
}

// Every stored term has a reference below the next one, and every stored
// key a number below the next one: a counter behind them would hand out a
// reference or a number that is taken, and keys of one value would no
// longer come in the order they were stored. The terms are found by their
// reference, so the largest is read at once; the keys take a pass over the
// table (about a tenth of a second for a million entries), made again only
// when the file changed since it was last found good. A memory database
// (the dictionaries, copied into memory at every start) is mostly read and
// seldom given a key: its pass waits for the first key number it hands out.
void Store::check_counters() {
  query("SELECT max(ref) FROM terms", [&](Use& u) {
    if (u.column_int64(0) >= static_cast<std::int64_t>(next_ref_)) damaged_counter("next_ref", "is behind a stored term");
  });
  stored_seq_below_ = next_seq_;
  seq_check_due_ = false;
  if (file_.empty()) seq_check_due_ = true;
  else if (!counters_known_good()) check_seq_counter();
}

void Store::check_seq_counter() {
  Stmt s;
  s.prepare(label_, db_, "SELECT 1 FROM keys WHERE seq >= ?1 LIMIT 1");
  Use u(*this, s);
  u.int64(1, next_seq_);
  if (u.step()) damaged_counter("next_seq", "is behind a stored key");
  seq_check_due_ = false;
}

// ---- Reading the state of the database

// Reads the state of the database: counters, chains, trees, types. Cursors of
// open trees lose their place; trees that are gone lose their selectors.
void Store::load() {
  stop_term_read();
  last_read_ = {};
  chains_by_name_.clear();
  chains_by_id_.clear();
  ids_by_sig_.clear();
  sigs_by_id_.clear();
  if (enumerations == 0) tombstones.clear();
  content_changed();
  next_ref_ = kFirstRef;
  next_seq_ = 1;
  meta_dirty_ = false;
  query("SELECT key, value FROM meta", [&](Use& u) {
    std::string_view k = u.column_blob(0);
    if (k == "next_ref") next_ref_ = static_cast<std::uint64_t>(stored_counter(u, k, kMaxNextRef));
    if (k == "next_seq") next_seq_ = stored_counter(u, k, kMaxNextSeq);
  });
  if (next_ref_ < kFirstRef) next_ref_ = kFirstRef;
  check_counters();
  query("SELECT id, name, first, last FROM chains", [&](Use& u) {
    add_chain(u.column_int64(0), std::string(u.column_blob(1)), u.column_ref(2), u.column_ref(3));
  });
  query("SELECT id, sig FROM types", [&](Use& u) {
    std::string sig(u.column_blob(1));
    ids_by_sig_.emplace(sig, u.column_int64(0));
    sigs_by_id_.emplace(u.column_int64(0), sig);
  });
  load_trees();
}

// Reads the trees; trees that are gone lose their selectors, the cursors
// of the others their place.
void Store::load_trees() {
  keys_taken_out();
  query("SELECT value FROM meta WHERE key='format'", [&](Use& u) { format_ = u.column_int64(0); });
  std::optional<std::string> dict;
  if (format_ >= 3) query("SELECT bytes FROM term_dict WHERE id = 1", [&](Use& u) { dict = std::string(u.column_blob(0)); });
  if (!dict) packer_.reset();
  else if (!packer_ || packer_->dictionary() != *dict) packer_ = std::make_unique<TermPacker>(std::move(*dict));
  // Every tree of a format-1 file is indexed by reference.
  const char* sql = format_ < 2   ? "SELECT id, name, keylen, ord, 1, 0 FROM trees"
                    : format_ < 3 ? "SELECT id, name, keylen, ord, by_ref, 0 FROM trees"
                                  : "SELECT id, name, keylen, ord, by_ref, packed FROM trees";
  // Read whole before the open selectors are pointed at them: a read that
  // fails leaves them on the trees they had.
  std::map<std::string, TreeInfo, std::less<>> trees;
  query(sql, [&](Use& u) {
    const std::int64_t id = u.column_int64(0);
    trees.emplace(std::string(u.column_blob(1)), TreeInfo{id, static_cast<int>(u.column_int64(2)),
                                                          static_cast<int>(u.column_int64(3)),
                                                          u.column_int64(4) ? id : -id, u.column_int64(5) != 0});
  });
  trees_.swap(trees);
  // A selector follows its tree, wherever its entries are stored now.
  for (auto it = open_trees.begin(); it != open_trees.end();) {
    const std::int64_t id = it->second.tree->id;
    auto t = std::find_if(trees_.begin(), trees_.end(), [id](const auto& e) { return e.second.id == id; });
    if (t == trees_.end()) {
      it = open_trees.erase(it);
    } else {
      it->second.tree = &t->second;
      ++it;
    }
  }
  ++key_gen_;
  for (auto& [sel_id, t] : open_trees) {
    t.forward.live = t.backward.live = false;
    t.cur.state = Cursor::State::none;
  }
}

// ---- Upgrades

// Format 1 has no place for a tree without the index by reference: the
// file is brought to format 2 inside the caller's step, so that an undone
// step or a lost transaction takes the new format back with it.
void Store::upgrade_format() {
  if (format_ >= 2) return;
  reset_all_statements(db_);
  const int rc = sqlite3_exec(db_, kTreeIndexChoice, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK)
    throw RunError(error_code(rc), "cannot bring " + label_ + " to the format of a tree without the index by reference: " +
                                       sqlite3_errmsg(db_));
  format_ = 2;
}

// Formats 1 and 2 have no place for packed terms or keys: the file is
// brought to format 3 inside the caller's step, as by upgrade_format.
void Store::upgrade_to_packing() {
  if (change_depth_ > 0) undo_.trees_changed = true;  // an undone step reads the format back too
  if (format_ >= 3) return;
  stop_all_walks();
  stop_term_read();
  upgrade_format();
  reset_all_statements(db_);
  if (const int rc = sqlite3_exec(db_, kPackedForms, nullptr, nullptr, nullptr); rc != SQLITE_OK)
    throw RunError(error_code(rc), "cannot bring " + label_ + " to the format of packed terms and keys: " +
                                       sqlite3_errmsg(db_));
  format_ = 3;
}

// Terms stored from now on are packed with the file's dictionary; a file
// without one gets this one, and format 3 with it, inside the caller's
// step (as upgrade_format).
void Store::pack_terms(std::string_view dictionary) {
  if (!packer_) {
    only_additions("packing terms");
    upgrade_to_packing();
    run_once("INSERT INTO term_dict(id, bytes) VALUES(1, ?1)", [&](Use& u) { u.blob(1, dictionary); });
    packer_ = std::make_unique<TermPacker>(std::string(dictionary));
  }
  pack_ = true;
}

}  // namespace lumden::extdb::internal

namespace lumden::extdb {

void pack_terms(DbSelector sel, std::string_view dictionary) {
  internal::Store& st = internal::active(sel);
  internal::as_change(st, [&] { st.pack_terms(dictionary); });
}

}  // namespace lumden::extdb
