// The databases: the registry of open and memory databases, opening,
// creating, closing and copying them, and the transaction every change goes
// into. The rest of the external database is in the files extdb_internal.h
// lists.
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/extdb_internal.h"
#include "runtime/paths.h"
#include "runtime/read_ahead.h"

namespace lumden::extdb::internal {

const char* selector_name(DbSelector sel) {
  static constexpr std::array<const char*, 8> names = {"bib", "bib1", "tempdba", "bincfg",
                                                        "cdba", "tdba", "kb", "tmp"};
  return names[static_cast<std::size_t>(sel)];
}

int error_code(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_NOTADB: return err::kDbCorrupt;
    case SQLITE_CORRUPT: return err::kDbDamaged;
    case SQLITE_READONLY: return err::kDbReadOnly;
    case SQLITE_FULL: return err::kDiskFull;
    default: return err::kDbIo;
  }
}

void throw_sqlite(sqlite3* db, int rc, const std::string& what) {
  throw RunError(error_code(rc), what + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
}

void exec(sqlite3* db, const char* sql, const std::string& what) {
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) throw_sqlite(db, rc, what);
}

void reset_all_statements(sqlite3* db) {
  for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s)) sqlite3_reset(s);
}

void Stmt::prepare(const std::string& label, sqlite3* db, const char* sql) {
  int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s_, nullptr);
  if (rc == SQLITE_OK) return;
  if ((rc & 0xFF) == SQLITE_ERROR) throw RunError(err::kDbDamaged, label + " is damaged: " + sqlite3_errmsg(db));
  throw_sqlite(db, rc, label + ": cannot read the database");
}

namespace {

// What opening a database does when there is none yet.
enum class IfMissing { create, fail };

bool in_memory(Place p) { return p != Place::in_file; }

// is no file at all: a relative name gets "./" in front.
// Both take the program's cp1251 name and give the file system's.
std::string sqlite_path(std::string_view path) {
  std::string p = os_path(path);
  if (!p.empty() && p.front() == '/') return p;
  return "./" + p;
}

std::string canonical_path(std::string_view path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(os_path(path)), ec);
  if (ec) return os_path(path);
  std::filesystem::path c = std::filesystem::weakly_canonical(p, ec);
  return ec ? p.lexically_normal().string() : c.string();
}

bool remove_file(const std::string& path) { return ::unlink(path.c_str()) == 0; }

void sync_dir_of(const std::string& path) {
  std::string dir = std::filesystem::path(path).parent_path().string();
  if (dir.empty()) dir = ".";
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// Opens a connection, making the file (or memory database) if needed and asked.
DbHandle connect(const std::string& path, IfMissing missing, const std::string& label) {
  // Before SQLite starts: no statistics of its memory use, which cost a lock
  // on every allocation (nothing reads them). Refused, harmlessly, once
  // SQLite has started.
  static const bool configured = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return true;
  }();
  (void)configured;
  sqlite3* raw = nullptr;
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
  if (missing == IfMissing::create) flags |= SQLITE_OPEN_CREATE;
  int rc = sqlite3_open_v2(path.c_str(), &raw, flags, read_ahead::vfs_name());
  DbHandle db(raw);
  if (rc != SQLITE_OK) {
    std::string msg = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    throw RunError(err::kDbOpen, "cannot open database " + label + ": " + msg);
  }
  sqlite3_extended_result_codes(raw, 1);
  return db;
}

// The page cache of a database: large for work that comes back to the same
// pages (storing, looking up keys); small while a OnePass reads each page once.
constexpr const char* kCacheSize = "PRAGMA cache_size=-32768";
constexpr const char* kOnePassCacheSize = "PRAGMA cache_size=-1024";

// Connection settings; run outside any transaction.
// A scratch file keeps its journal in memory and is never synced: it is
// deleted when it is closed, and no crash needs its content.
void configure(sqlite3* db, bool file, const std::string& label, bool scratch = false) {
  if (file) {
    exec(db, scratch ? "PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF;" : "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;",
         "cannot set up " + label);
    sqlite3_busy_timeout(db, 2000);
  }
  exec(db, kCacheSize, "cannot set up " + label);
  exec(db, "PRAGMA secure_delete=0; PRAGMA temp_store=MEMORY;", "cannot set up " + label);
}

// The page size of a new memory database. The keys table takes many small
// rows at places all over it; pages of 16 KB make its trees shallower, so
// each insert and look-up walks fewer pages, and they waste less room than
// SQLite's 4 KB ones. A file keeps SQLite's size: every commit writes each
// page it changed, and its journal a copy of it, so a file that is flushed
// after every small change (a statement told, a record added) writes four
// times the bytes with pages of 16 KB.
constexpr int kMemoryPageSize = 16384;


}  // namespace

// ---- The Store and its transaction

Store::Store(DbHandle conn, std::string label, std::string file)
    : conn_(std::move(conn)), label_(std::move(label)), file_(std::move(file)) {
  db_ = conn_.get();
  savepoint_.prepare(label_, db_, "SAVEPOINT call");
  release_.prepare(label_, db_, "RELEASE call");
  rollback_to_.prepare(label_, db_, "ROLLBACK TO call");
  meta_set_.prepare(label_, db_, "INSERT OR REPLACE INTO meta(key, value) VALUES(?1, ?2)");
  terms_sql_.prepare(label_, db_);
  keys_sql_.prepare(label_, db_);
  prepare_scan();
  load();
  note_counters_good();
}

Store::~Store() {
  rollback();
  // The file as this store leaves it, its last commit: noted here rather than
  // at each commit, which would cost a look at the file each (a base flushed
  // after every statement).
  try {
    if (!broken_) note_counters_good();
  } catch (...) {
    // only a shortcut for the next opening
  }
}

std::optional<FileState> file_state(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  unsigned char counter[4] = {};  // big-endian, at offset 24 of the header
  const bool read = ::fstat(fd, &st) == 0 && ::pread(fd, counter, sizeof counter, 24) == sizeof counter;
  ::close(fd);
  if (!read) return std::nullopt;
  return FileState{static_cast<std::uint64_t>(st.st_dev),
                   static_cast<std::uint64_t>(st.st_ino),
                   static_cast<std::uint64_t>(st.st_size),
                   st.st_mtim.tv_sec,
                   st.st_mtim.tv_nsec,
                   st.st_ctim.tv_sec,
                   st.st_ctim.tv_nsec,
                   static_cast<std::uint32_t>(counter[0]) << 24 | static_cast<std::uint32_t>(counter[1]) << 16 |
                       static_cast<std::uint32_t>(counter[2]) << 8 | counter[3]};
}

bool Store::counters_known_good() const {
  if (file_.empty()) return false;
  const auto& good = registry().counters_good;
  auto it = good.find(file_);
  return it != good.end() && file_state(file_) == it->second;
}

// The counters only grow above what this store writes: a file as this store
// left it is as good as it found it.
void Store::note_counters_good() const {
  if (file_.empty()) return;
  if (auto state = file_state(file_)) registry().counters_good.insert_or_assign(file_, *state);
  else registry().counters_good.erase(file_);
}

void Store::begin_transaction() {
  if (broken_) throw RunError(err::kDbIo, label_ + ": the database failed earlier; close it");
  if (in_txn_) return;
  // Nothing waits in memory outside a transaction: the commit writes it, and
  // a lost transaction takes it.
  assert(held_rows_.empty() && held_keys_.empty());
  int rc = sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) throw_sqlite(db_, rc, "cannot start a transaction on " + label_);
  in_txn_ = true;
}

void Store::commit() {
  if (!in_txn_) return;
  settle_keys();
  write_held();
  // A step that adds and is flushed half-way cannot take out what the
  // file keeps now (as a savepoint ends with the transaction).
  if (in_adding_step()) undo_.cannot_take_out = true;
  stop_all_walks();
  for (auto& [id, c] : chains_by_id_) {
    if (!c->dirty) continue;
    Use u(*this, terms_sql_.chain_set);
    u.int64(1, id).int64(2, c->first).int64(3, c->last).run();
    c->dirty = false;
  }
  if (meta_dirty_) {
    // Within what opening the file accepts (new_ref, new_seq).
    assert(next_ref_ <= kMaxNextRef && next_seq_ <= kMaxNextSeq);
    set_meta("next_ref", static_cast<std::int64_t>(next_ref_));
    set_meta("next_seq", next_seq_);
    meta_dirty_ = false;
  }
  int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  if ((rc & 0xFF) == SQLITE_BUSY && !sqlite3_get_autocommit(db_))  // another program reads the file
    throw RunError(err::kDbIo, label_ + ": cannot commit, the file is in use; the changes are kept");
  if (rc != SQLITE_OK) {
    // The transaction cannot be kept: the file keeps its last committed state.
    std::string msg = label_ + ": cannot commit: " + sqlite3_errmsg(db_);
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    lose_transaction();
    throw RunError(error_code(rc), msg + " (changes since the last flush are lost)");
  }
  in_txn_ = false;
  read_buf_of_ = 0;  // another program may write the file now
  held_rows_.forget_groups();
}

void Store::rollback() noexcept {
  drop_held_keys();
  drop_held();
  if (!in_txn_) return;
  stop_all_walks();
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  lose_transaction();
}

void Store::fail(int rc, const std::string& what) {
  std::string msg = label_ + ": " + what + ": " + sqlite3_errmsg(db_);
  if (in_txn_ && sqlite3_get_autocommit(db_)) {
    lose_transaction();
    msg += " (changes since the last flush are lost)";
  }
  throw RunError(error_code(rc), msg);
}

void Store::give_up_transaction() {
  if (!in_txn_) throw;  // fail() gave the transaction up already, and said so
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  lose_transaction();
  try {
    throw;
  } catch (const RunError& e) {
    throw RunError(e.code(), e.detail() + " (changes since the last flush are lost)");
  }
}

void Store::lose_transaction() noexcept {
  in_txn_ = false;
  read_buf_of_ = 0;
  keys_taken_out();
  change_depth_ = 0;
  drop_held_keys();
  drop_held();
  if (recovering_) return;
  recovering_ = true;
  try {
    load();
  } catch (...) {
    broken_ = true;
  }
  recovering_ = false;
}

// ---- Sessions

Registry::~Registry() {
  for (auto& s : sessions) s.reset();
  memory.clear();
}

std::shared_ptr<Store> Registry::open_file_store(const std::string& path) {
  auto it = files.find(path);
  if (it == files.end()) return nullptr;
  auto st = it->second.lock();
  if (!st) files.erase(it);
  return st;
}

void no_such_selector() { throw RunError(err::kDbNotOpen, "no such database selector"); }

void not_open(DbSelector sel) {
  throw RunError(err::kDbNotOpen, std::string("database ") + selector_name(sel) + " is not open");
}

namespace {

std::string file_label(std::string_view name) { return "file \"" + std::string(name) + "\""; }
std::string memory_label(std::string_view name) { return "memory database \"" + std::string(name) + "\""; }

void attach(DbSelector sel, std::shared_ptr<Store> st, std::string_view name, Place place, std::string path) {
  ++st->users;
  slot(sel) = Session{std::move(st), std::string(name), place, std::move(path)};
}

void require_closed(DbSelector sel) {
  if (slot(sel))
    throw RunError(err::kDbOpen, std::string("database ") + selector_name(sel) + " is open already");
}

void detach(DbSelector sel) {
  auto& s = slot(sel);
  assert(s && s->store->users > 0);
  std::erase_if(s->store->open_trees, [sel](const auto& e) { return e.second.owner == sel; });
  --s->store->users;
  s.reset();
}

// Copies the database of `src` into the (new, empty) connection `dst`.
void backup_into(sqlite3* dst, Store& src, const std::string& what) {
  // A memory database takes its page size before it holds a page, and a copy
  // into one needs the source's.
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(src.db(), "PRAGMA page_size", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    exec(dst, ("PRAGMA page_size=" + std::to_string(sqlite3_column_int(st, 0))).c_str(), what);
  sqlite3_finalize(st);
  sqlite3_backup* b = sqlite3_backup_init(dst, "main", src.db(), "main");
  if (!b) throw_sqlite(dst, sqlite3_errcode(dst), what);
  int rc = sqlite3_backup_step(b, -1);
  sqlite3_backup_finish(b);
  if (rc != SQLITE_DONE) throw_sqlite(dst, rc, what);
}

std::string directory_of(std::string_view file) {
  std::string dir = std::filesystem::path(os_path(file)).parent_path().string();
  return dir.empty() ? "." : dir;
}

// SQLite writes its journal beside the file.
bool directory_writable(std::string_view file) { return ::access(directory_of(file).c_str(), W_OK | X_OK) == 0; }

// What is at the name, said plainly, when it is not a file to open.
void check_file_to_open(std::string_view name, const std::string& label) {
  if (name.empty()) throw RunError(err::kDbOpen, "cannot open a database without a file name");
  std::error_code ec;
  auto st = std::filesystem::status(std::filesystem::path(os_path(name)), ec);
  if (!std::filesystem::exists(st)) throw RunError(err::kDbOpen, "cannot open " + label + ": no such file");
  if (std::filesystem::is_directory(st)) throw RunError(err::kDbOpen, "cannot open " + label + ": it is a directory");
  if (!std::filesystem::is_regular_file(st))
    throw RunError(err::kDbOpen, "cannot open " + label + ": it is not a regular file");
}

// Changes go to the file and the journal beside it: a database that could
// be read but never written is refused when it is opened, not at the first
// change.
void check_writable(sqlite3* db, std::string_view name, const std::string& label) {
  if (sqlite3_db_readonly(db, "main") == 1) throw RunError(err::kDbReadOnly, label + " is read-only");
  if (!directory_writable(name))
    throw RunError(err::kDbReadOnly, label + " is in a read-only directory (" + directory_of(name) + ")");
}

std::shared_ptr<Store> new_memory_store(std::string_view name) {
  std::string label = memory_label(name);
  DbHandle db = connect(":memory:", IfMissing::create, label);
  configure(db.get(), false, label);
  init_schema(db.get(), label, kMemoryPageSize);
  return std::make_shared<Store>(std::move(db), label);
}

}  // namespace

}  // namespace lumden::extdb::internal

namespace lumden::extdb {

using namespace internal;

// ---- Databases ------------------------------------------------------------

namespace {

void create_file(DbSelector sel, std::string_view name, Place place, bool scratch);

}  // namespace

void create(DbSelector sel, std::string_view name, Place place) {
  require_closed(sel);
  Registry& r = registry();
  if (!in_memory(place)) return create_file(sel, name, place, false);
  {
    if (r.memory.count(name))
      throw RunError(err::kDbExists, memory_label(name) + " exists already");
    auto st = new_memory_store(name);
    r.memory.emplace(std::string(name), st);
    attach(sel, st, name, place, {});
  }
}

void create_scratch(DbSelector sel, std::string_view name) {
  require_closed(sel);
  create_file(sel, name, Place::in_file, true);
}

namespace {

void create_file(DbSelector sel, std::string_view name, Place place, bool scratch) {
  Registry& r = registry();
  std::string label = file_label(name);
  if (name.empty()) throw RunError(err::kDbOpen, "cannot create a database without a file name");
  std::string path = canonical_path(name);
  if (r.open_file_store(path)) throw RunError(err::kDbOpen, "cannot create " + label + ": it is open");
  std::error_code ec;
  if (std::filesystem::is_directory(std::filesystem::path(os_path(name)), ec))
    throw RunError(err::kDbOpen, "cannot create " + label + ": it is a directory");
  if (!std::filesystem::is_directory(std::filesystem::path(directory_of(name)), ec))
    throw RunError(err::kDbOpen, "cannot create " + label + ": its directory does not exist");
  if (!directory_writable(name)) throw RunError(err::kDbReadOnly, "cannot create " + label + ": its directory is read-only");
  std::string sp = sqlite_path(name);
  remove_file(sp);
  remove_file(sp + "-journal");  // a stale journal must not be played into the new file
  DbHandle db;
  try {
    db = connect(sp, IfMissing::create, label);
    configure(db.get(), true, label, scratch);
    init_schema(db.get(), label);
  } catch (...) {
    // A file that never became a database is not left to be taken for one.
    db.reset();
    remove_file(sp);
    remove_file(sp + "-journal");
    throw;
  }
  auto st = std::make_shared<Store>(std::move(db), label, path);
  r.files[path] = st;
  attach(sel, st, name, place, path);
}

}  // namespace

void open(DbSelector sel, std::string_view name, Place place) {
  require_closed(sel);
  Registry& r = registry();
  if (in_memory(place)) {
    auto it = r.memory.find(name);
    if (it == r.memory.end()) throw RunError(err::kNoSuchMemDb, "no " + memory_label(name));
    attach(sel, it->second, name, place, {});
    return;
  }
  std::string label = file_label(name);
  std::string path = canonical_path(name);
  if (auto st = r.open_file_store(path)) {
    attach(sel, st, name, place, path);
    return;
  }
  check_file_to_open(name, label);
  DbHandle db = connect(sqlite_path(name), IfMissing::fail, label);
  check_ours(db.get(), label);
  check_writable(db.get(), name, label);
  configure(db.get(), true, label);
  auto st = std::make_shared<Store>(std::move(db), label, path);
  r.files[path] = st;
  attach(sel, st, name, place, path);
}

void close(DbSelector sel) {
  Store& st = store_of(sel);
  try {
    st.commit();
  } catch (...) {
    detach(sel);
    throw;
  }
  detach(sel);
}

void discard(DbSelector sel) noexcept {
  auto& s = slot(sel);
  if (!s) return;
  if (s->store->users == 1) s->store->rollback();
  detach(sel);
}

bool is_open(DbSelector sel) { return slot(sel).has_value(); }

void flush(DbSelector sel) { store_of(sel).commit(); }

bool delete_db(std::string_view name, Place place) {
  Registry& r = registry();
  if (in_memory(place)) {
    auto it = r.memory.find(name);
    if (it == r.memory.end()) return false;
    if (it->second->users > 0) throw RunError(err::kDbOpen, "cannot delete " + memory_label(name) + ": it is open");
    r.memory.erase(it);
    return true;
  }
  if (r.open_file_store(canonical_path(name)))
    throw RunError(err::kDbOpen, "cannot delete " + file_label(name) + ": it is open");
  r.counters_good.erase(canonical_path(name));
  std::string sp = sqlite_path(name);
  bool removed = remove_file(sp);
  remove_file(sp + "-journal");
  return removed;
}

void copy(DbSelector sel, std::string_view name, Place place) {
  Store& src = store_of(sel);
  std::shared_ptr<Store> src_ptr = slot(sel)->store;
  src.commit();
  Registry& r = registry();
  if (in_memory(place)) {
    auto it = r.memory.find(name);
    if (it != r.memory.end()) {
      if (it->second == src_ptr) return;
      if (it->second->users > 0)
        throw RunError(err::kDbOpen, "cannot replace " + memory_label(name) + ": it is open");
    }
    std::string label = memory_label(name);
    DbHandle db = connect(":memory:", IfMissing::create, label);
    configure(db.get(), false, label);
    backup_into(db.get(), src, "cannot copy " + src.label() + " to " + label);
    auto st = std::make_shared<Store>(std::move(db), label);
    r.memory[std::string(name)] = st;
    return;
  }
  std::string label = file_label(name);
  if (name.empty()) throw RunError(err::kDbOpen, "cannot copy a database to a file without a name");
  std::string path = canonical_path(name);
  if (auto open_st = r.open_file_store(path)) {
    if (open_st == src_ptr) return;
    throw RunError(err::kDbOpen, "cannot replace " + label + ": it is open");
  }
  std::string sp = sqlite_path(name);
  std::string tmp = sp + ".part";
  remove_file(tmp);
  remove_file(tmp + "-journal");
  try {
    DbHandle db = connect(tmp, IfMissing::create, label);
    configure(db.get(), true, label);
    backup_into(db.get(), src, "cannot copy " + src.label() + " to " + label);
  } catch (...) {
    remove_file(tmp);
    remove_file(tmp + "-journal");
    throw;
  }
  remove_file(sp + "-journal");  // belongs to the file being replaced
  if (std::rename(tmp.c_str(), sp.c_str()) != 0) {
    remove_file(tmp);
    throw RunError(err::kDbOpen, "cannot write " + label);
  }
  sync_dir_of(sp);
}

namespace {

// The file's pages in one block from sqlite3_malloc64 (the database as
// SQLite reads it: a journal left by a killed writer is rolled back first),
// after the checks open() makes of a file; nullopt for a file whose writes
// wait in a write-ahead log, which a copy of the file alone would miss.
std::optional<std::pair<unsigned char*, sqlite3_int64>> file_image(std::string_view name, const std::string& label) {
  check_file_to_open(name, label);
  DbHandle db = connect(sqlite_path(name), IfMissing::fail, label);
  sqlite3_busy_timeout(db.get(), 2000);
  check_ours(db.get(), label);
  check_writable(db.get(), name, label);
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(db.get(), "PRAGMA journal_mode", -1, &s, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(s);
  const bool wal = rc == SQLITE_ROW && std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) == "wal";
  sqlite3_finalize(s);
  if (rc != SQLITE_ROW) throw_sqlite(db.get(), rc, "cannot read " + label);
  if (wal) return std::nullopt;
  sqlite3_int64 size = 0;
  unsigned char* image = sqlite3_serialize(db.get(), "main", &size, 0);
  if (!image) throw RunError(err::kDbIo, "cannot read " + label + ": " + sqlite3_errmsg(db.get()));
  return std::make_pair(image, size);
}

}  // namespace

void open_copy(DbSelector sel, std::string_view file, std::string_view memory_name) {
  require_closed(sel);
  Registry& r = registry();
  const std::string label = file_label(file);
  auto by_copy = [&] {
    open(sel, file, Place::in_file);
    try {
      copy(sel, memory_name, Place::in_memory);
    } catch (...) {
      close(sel);
      throw;
    }
    close(sel);
    open(sel, memory_name, Place::in_memory);
  };
  // Open under another selector: its uncommitted changes belong in the copy.
  if (file.empty() || r.open_file_store(canonical_path(file))) return by_copy();
  auto image = file_image(file, label);
  if (!image) return by_copy();
  const std::string mlabel = memory_label(memory_name);
  if (auto it = r.memory.find(memory_name); it != r.memory.end() && it->second->users > 0) {
    sqlite3_free(image->first);
    throw RunError(err::kDbOpen, "cannot replace " + mlabel + ": it is open");
  }
  DbHandle db;
  try {
    db = connect(":memory:", IfMissing::create, mlabel);
  } catch (...) {
    sqlite3_free(image->first);
    throw;
  }
  // The block becomes the memory database's own (freed with it, even when
  // this fails), and grows as words are added, without the default cap on
  // a memory database's size.
  int rc = sqlite3_deserialize(db.get(), "main", image->first, image->second, image->second,
                               SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
  if (rc != SQLITE_OK) throw_sqlite(db.get(), rc, "cannot copy " + label + " to " + mlabel);
  sqlite3_int64 no_cap = std::numeric_limits<sqlite3_int64>::max();
  sqlite3_file_control(db.get(), "main", SQLITE_FCNTL_SIZE_LIMIT, &no_cap);
  configure(db.get(), false, mlabel);
  auto st = std::make_shared<Store>(std::move(db), mlabel);
  r.memory[std::string(memory_name)] = st;
  attach(sel, st, memory_name, Place::in_memory, {});
}

std::optional<std::pair<std::string, Place>> db_source(DbSelector sel) {
  auto& s = slot(sel);
  if (!s) return std::nullopt;
  return std::make_pair(s->name, s->place);
}

void close_all() {
  std::optional<RunError> first_error;
  for (std::size_t i = 0; i < 8; ++i) {
    auto sel = static_cast<DbSelector>(i);
    if (!is_open(sel)) continue;
    try {
      close(sel);
    } catch (const RunError& e) {
      if (!first_error) first_error = e;
    }
  }
  registry().memory.clear();
  if (first_error) throw *first_error;
}

std::vector<std::string> memory_names() {
  std::vector<std::string> out;
  for (const auto& [name, st] : registry().memory) out.push_back(name);
  return out;
}

std::uint64_t chain_version(DbSelector sel) {
  const Store* st = open_store(sel);  // asked at every goal of a proof: one look-up
  return st ? st->content_version : 0;
}

// ---- Reads over the whole file ----------------------------------------------------

OnePass::OnePass(DbSelector sel) : sel_(sel) {
  if (!is_open(sel)) return;
  sqlite3_exec(store_of(sel).db(), kOnePassCacheSize, nullptr, nullptr, nullptr);
  read_ahead::set(store_of(sel).db(), true);
}

OnePass::~OnePass() {
  // A database opened again meanwhile has its own cache size already, and reads no more ahead.
  if (!is_open(sel_)) return;
  read_ahead::set(store_of(sel_).db(), false);
  sqlite3_exec(store_of(sel_).db(), kCacheSize, nullptr, nullptr, nullptr);
}

}  // namespace lumden::extdb
