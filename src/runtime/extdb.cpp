#include "runtime/extdb.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <system_error>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

#include <fcntl.h>
#include <unistd.h>
#define LZ4_STATIC_LINKING_ONLY  // LZ4_attach_dictionary
#include <lz4.h>

#include "runtime/errors.h"
#include "runtime/paths.h"
#include "runtime/read_ahead.h"
#include "runtime/term_codec.h"

namespace lumden::extdb {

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
// 3 when it is told to pack its terms, in the same way (upgrade_format).
//
// The chain ends and the counters in meta are kept in memory while a
// transaction is open and written just before it commits.
constexpr std::int64_t kAppId = 0x4C6D4462;  // "LmDb"
constexpr std::int64_t kFormat = 3;  // the latest this program reads; new files start at 2
constexpr std::uint64_t kFirstRef = 2;        // 0 is "none", 1 is reserved for the program
constexpr std::uint64_t kMaxRef = 0xFFFFFFFFu;
constexpr std::int64_t kMaxSeq = std::numeric_limits<std::int64_t>::max();  // key numbers stay below it

// The direction of one step along a chain or through a tree's keys.
enum class Step { forward, backward };
// What opening a database does when there is none yet.
enum class IfMissing { create, fail };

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

// What a file of format 1 needs to be of format 2: its trees keep their
// index by reference, which leaves out the entries of trees without one.
// Run inside a transaction.
constexpr const char* kFormat1To2 = R"(
ALTER TABLE trees ADD COLUMN by_ref INTEGER NOT NULL DEFAULT 1;
DROP INDEX keys_by_ref;
CREATE INDEX keys_by_ref ON keys(tree, key, ref) WHERE tree > 0;
UPDATE meta SET value = 2 WHERE key = 'format';
)";

// What a file of format 2 needs to be of format 3. Run inside a
// transaction, the dictionary inserted after it.
constexpr const char* kFormat2To3 = R"(
CREATE TABLE term_dict(id INTEGER PRIMARY KEY, bytes BLOB NOT NULL);
ALTER TABLE trees ADD COLUMN packed INTEGER NOT NULL DEFAULT 0;
UPDATE meta SET value = 3 WHERE key = 'format';
)";

const char* selector_name(DbSelector sel) {
  static constexpr std::array<const char*, 8> names = {"bib", "bib1", "tempdba", "bincfg",
                                                        "cdba", "tdba", "kb", "tmp"};
  return names[static_cast<std::size_t>(sel)];
}

bool in_memory(Place p) { return p != Place::in_file; }

// The resolved type name a term is stored under: declared list aliases are
// followed, symbols and strings are one.
void append_type_sig(std::string& out, const TypeRef& type0) {
  const TypeRef* t = &type0.resolved();
  switch (t->kind) {
    case TypeRef::Kind::Integer: out += "integer"; return;
    case TypeRef::Kind::Real: out += "real"; return;
    case TypeRef::Kind::String:
    case TypeRef::Kind::Symbol: out += "string"; return;
    case TypeRef::Kind::Char: out += "char"; return;
    case TypeRef::Kind::Reference: out += "ref"; return;
    case TypeRef::Kind::Named: out += t->name; return;
    case TypeRef::Kind::List:
      append_type_sig(out, *t->elem);
      out += '*';
      return;
  }
}

// SQLite reads the name as a URI when it starts with "file:", and ":memory:"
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

// ---- A disk that fills up or fails, for tests
//
// limit_writes() puts this file system in front of SQLite's own: it passes
// everything through and refuses a write to the limited file or its journal,
// as a full or failing disk does, once the writes since the limit was set
// have used it up.
struct WriteLimit {
  std::string name;  // the file's own name, without its directory
  std::uint64_t left = 0;
  int refusal = SQLITE_FULL;  // what a write past the limit gets
};

std::optional<WriteLimit>& write_limit() {
  static std::optional<WriteLimit> limit;
  return limit;
}

struct LimitedFile {
  sqlite3_file base;
  sqlite3_file* real;  // SQLite's own file, in the memory after this struct
  bool limited;
};

// SQLite's file, aligned for anything, after ours.
constexpr std::size_t kRealOffset = (sizeof(LimitedFile) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);

sqlite3_file* real_of(sqlite3_file* f) { return reinterpret_cast<LimitedFile*>(f)->real; }

int limited_write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
  auto& limit = write_limit();
  if (limit && reinterpret_cast<LimitedFile*>(f)->limited) {
    if (limit->left < static_cast<std::uint64_t>(amount)) {
      limit->left = 0;
      return limit->refusal;
    }
    limit->left -= static_cast<std::uint64_t>(amount);
  }
  return real_of(f)->pMethods->xWrite(real_of(f), data, amount, offset);
}

int limited_close(sqlite3_file* f) {
  sqlite3_file* r = real_of(f);
  int rc = r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
  f->pMethods = nullptr;
  return rc;
}

const sqlite3_io_methods& limited_methods() {
  static const sqlite3_io_methods m = [] {
    sqlite3_io_methods io{};
    io.iVersion = 3;
    io.xClose = limited_close;
    io.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return real_of(f)->pMethods->xRead(real_of(f), b, n, o); };
    io.xWrite = limited_write;
    io.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) { return real_of(f)->pMethods->xTruncate(real_of(f), n); };
    io.xSync = [](sqlite3_file* f, int fl) { return real_of(f)->pMethods->xSync(real_of(f), fl); };
    io.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) { return real_of(f)->pMethods->xFileSize(real_of(f), n); };
    io.xLock = [](sqlite3_file* f, int l) { return real_of(f)->pMethods->xLock(real_of(f), l); };
    io.xUnlock = [](sqlite3_file* f, int l) { return real_of(f)->pMethods->xUnlock(real_of(f), l); };
    io.xCheckReservedLock = [](sqlite3_file* f, int* r) { return real_of(f)->pMethods->xCheckReservedLock(real_of(f), r); };
    io.xFileControl = [](sqlite3_file* f, int op, void* a) { return real_of(f)->pMethods->xFileControl(real_of(f), op, a); };
    io.xSectorSize = [](sqlite3_file* f) { return real_of(f)->pMethods->xSectorSize(real_of(f)); };
    io.xDeviceCharacteristics = [](sqlite3_file* f) {
      return real_of(f)->pMethods->xDeviceCharacteristics(real_of(f));
    };
    io.xShmMap = [](sqlite3_file* f, int pg, int sz, int ext, void volatile** p) {
      return real_of(f)->pMethods->xShmMap(real_of(f), pg, sz, ext, p);
    };
    io.xShmLock = [](sqlite3_file* f, int o, int n, int fl) { return real_of(f)->pMethods->xShmLock(real_of(f), o, n, fl); };
    io.xShmBarrier = [](sqlite3_file* f) { real_of(f)->pMethods->xShmBarrier(real_of(f)); };
    io.xShmUnmap = [](sqlite3_file* f, int d) { return real_of(f)->pMethods->xShmUnmap(real_of(f), d); };
    io.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
      return real_of(f)->pMethods->xFetch(real_of(f), o, n, p);
    };
    io.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) { return real_of(f)->pMethods->xUnfetch(real_of(f), o, p); };
    return io;
  }();
  return m;
}

int limited_open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* out_flags) {
  auto* real_vfs = static_cast<sqlite3_vfs*>(vfs->pAppData);
  auto* lf = reinterpret_cast<LimitedFile*>(f);
  lf->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + kRealOffset);
  lf->limited = false;
  if (const auto& limit = write_limit(); limit && name) {
    std::string_view base(name);
    if (auto slash = base.rfind('/'); slash != std::string_view::npos) base.remove_prefix(slash + 1);
    lf->limited = base == limit->name || base == limit->name + "-journal";
  }
  int rc = real_vfs->xOpen(real_vfs, name, lf->real, flags, out_flags);
  f->pMethods = lf->real->pMethods ? &limited_methods() : nullptr;
  return rc;
}

// Made the default file system the first time a limit is set.
void install_limited_vfs() {
  static bool installed = [] {
    sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
    static sqlite3_vfs vfs = *real;
    vfs.zName = "lumden-limited";
    vfs.pAppData = real;
    vfs.szOsFile = static_cast<int>(kRealOffset) + real->szOsFile;
    vfs.xOpen = limited_open;
    sqlite3_vfs_register(&vfs, 1);
    return true;
  }();
  (void)installed;
}

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DbHandle = std::unique_ptr<sqlite3, DbCloser>;

// The run error for an SQLite result: a file that is no database at all is
// not ours, a damaged one is damaged, a read-only one says so.
int error_code(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_NOTADB: return err::kDbCorrupt;
    case SQLITE_CORRUPT: return err::kDbDamaged;
    case SQLITE_READONLY: return err::kDbReadOnly;
    case SQLITE_FULL: return err::kDiskFull;
    default: return err::kDbIo;
  }
}

[[noreturn]] void throw_sqlite(sqlite3* db, int rc, const std::string& what) {
  throw RunError(error_code(rc), what + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
}

void exec(sqlite3* db, const char* sql, const std::string& what) {
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) throw_sqlite(db, rc, what);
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

// `page_size` 0 keeps SQLite's.
void init_schema(sqlite3* db, const std::string& label, int page_size = 0) {
  std::string sql = page_size > 0 ? "PRAGMA page_size=" + std::to_string(page_size) + "; " : std::string();
  sql += "PRAGMA application_id=" + std::to_string(kAppId) + "; BEGIN; " + kSchema + " COMMIT;";
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw_sqlite(db, rc, "cannot create database " + label);
  }
}

// Checks that the connection holds a database of this program.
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

class Store;

// The numbers of chain_version(): one counter for every store of the
// program, so that no two states of any database share a number.
std::uint64_t next_content_version() {
  static std::uint64_t n = 0;
  return ++n;
}

// A statement prepared once per database and reused.
class Stmt {
 public:
  Stmt() = default;
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  ~Stmt() { sqlite3_finalize(s_); }

  // Our statements are fixed texts: one that does not compile meets tables
  // or columns that are not as this program made them, a damaged file.
  void prepare(const std::string& label, sqlite3* db, const char* sql) {
    int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s_, nullptr);
    if (rc == SQLITE_OK) return;
    if ((rc & 0xFF) == SQLITE_ERROR)
      throw RunError(err::kDbDamaged, label + " is damaged: " + sqlite3_errmsg(db));
    throw_sqlite(db, rc, label + ": cannot read the database");
  }

  sqlite3_stmt* get() const { return s_; }

 private:
  sqlite3_stmt* s_ = nullptr;
};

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

// One write of a step that only adds, as its undoing needs it.
struct Added {
  // `replaced`, `key_removed` and `restored` are the writes of a step that
  // adds which change what was there before; they keep what they took away.
  enum class Kind { term, key, chain, type, replaced, key_removed, restored };
  Kind kind;
  // term: ref, prev, next; key: tree, -, seq; chain, type: id;
  // replaced: ref, the old type id; key_removed: tree, ref, seq;
  // restored (a held row written): ref, prev, next, and d the type id
  std::int64_t a, b, c;
  std::string key;  // the key; of `replaced` and `restored`, the old stored bytes
  std::int64_t d = 0;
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

struct OpenTree {
  DbSelector owner;
  std::int64_t tree_id;  // the tree's TreeInfo::keys
  int keylen;
  int order;
  bool packed;
  Cursor cur;
  Walk forward;
  Walk backward;
};

struct TermRow {
  std::int64_t chain = 0;
  Ref prev = 0;
  Ref next = 0;
};

std::uint32_t next_bt_id = 1;

// A tree that packs its keys (bt_pack_keys) keeps each run of spaces of a
// key, the padding of its fixed-width fields, as two bytes: a space, then a
// count that sorts the packed keys as the keys themselves sort. Of two keys
// alike up to a run, the one with the longer run is the lesser when the
// shorter run goes on with a byte above the space, and the greater when it
// ends the key or goes on with a byte below it: so a run of n spaces that
// ends the key or goes on with a byte below the space is counted n (1 to
// 127), one that goes on with a byte above it 255 - n. No other byte of a
// packed key is a space.
constexpr std::size_t kMaxPackedRun = 127;

void pack_key(std::string_view key, std::string& out) {
  // Written through a pointer into room made once (every key inserted is
  // packed): a lone space takes two bytes, so twice the key is enough.
  out.resize(2 * key.size());
  char* o = out.data();
  const char* p = key.data();
  const char* const end = p + key.size();
  while (p != end) {
    if (*p != ' ') {
      *o++ = *p++;
      continue;
    }
    const char* const run = p;
    while (p != end && *p == ' ') ++p;  // no key is longer than kMaxPackedRun
    const auto n = static_cast<std::size_t>(p - run);
    const bool above = p != end && static_cast<unsigned char>(*p) > 0x20;
    *o++ = ' ';
    *o++ = static_cast<char>(above ? 255 - n : n);
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
}

std::string unpack_key(std::string_view packed) {
  std::string out;
  for (std::size_t i = 0; i < packed.size(); ++i) {
    if (packed[i] != ' ' || i + 1 == packed.size()) {
      out.push_back(packed[i]);
      continue;
    }
    const auto c = static_cast<unsigned char>(packed[++i]);
    out.append(c <= kMaxPackedRun ? c : 255 - c, ' ');
  }
  return out;
}

// Stored terms packed with a dictionary: LZ4 blocks that may copy from
// bytes the terms of the database have in common, so that a short term keeps
// little more than what is its own (a statement of the knowledge base takes
// a third of its encoded size). LZ4 packs and unpacks in a small fraction of
// what storing a term costs. The dictionary is the file's (term_dict):
// unpacking needs it byte for byte. A packed term is the length of its
// encoded bytes (a variable-length number, as the term codec writes them),
// then the block.
class TermPacker {
 public:
  explicit TermPacker(std::string dictionary) : dict_(std::move(dictionary)) {
    LZ4_initStream(&primed_, sizeof primed_);
    LZ4_loadDict(&primed_, dict_.data(), static_cast<int>(dict_.size()));
    LZ4_initStream(&work_, sizeof work_);
  }
  TermPacker(const TermPacker&) = delete;
  TermPacker& operator=(const TermPacker&) = delete;

  const std::string& dictionary() const { return dict_; }

  // The bytes packed into out; false when packing would not make them shorter.
  bool pack(std::string_view in, std::string& out) {
    if (in.size() < 8 || in.size() > static_cast<std::size_t>(LZ4_MAX_INPUT_SIZE)) return false;
    out.clear();
    for (std::size_t v = in.size(); ; v >>= 7) {
      if (v < 0x80) {
        out.push_back(static_cast<char>(v));
        break;
      }
      out.push_back(static_cast<char>((v & 0x7F) | 0x80));
    }
    const std::size_t head = out.size();
    out.resize(in.size() - 1);
    // Each term alone, looking into the dictionary's table (not a copy of it).
    LZ4_resetStream_fast(&work_);
    LZ4_attach_dictionary(&work_, &primed_);
    const int n = LZ4_compress_fast_continue(&work_, in.data(), out.data() + head, static_cast<int>(in.size()),
                                             static_cast<int>(out.size() - head), 1);
    if (n <= 0) return false;  // no shorter
    out.resize(head + static_cast<std::size_t>(n));
    return true;
  }

  // The packed bytes unpacked into out; RunError(kDbDamaged) when they are
  // not a whole packed term.
  void unpack(std::string_view in, std::string& out, const std::string& label) {
    std::size_t size = 0, at = 0;
    for (int shift = 0;; shift += 7) {
      if (at >= in.size() || shift > 28) corrupt(label);
      const auto c = static_cast<unsigned char>(in[at++]);
      size |= static_cast<std::size_t>(c & 0x7F) << shift;
      if (!(c & 0x80)) break;
    }
    if (size > static_cast<std::size_t>(LZ4_MAX_INPUT_SIZE)) corrupt(label);
    out.resize(size);
    const int n = LZ4_decompress_safe_usingDict(in.data() + at, out.data(), static_cast<int>(in.size() - at),
                                                static_cast<int>(size), dict_.data(), static_cast<int>(dict_.size()));
    if (n < 0 || static_cast<std::size_t>(n) != size) corrupt(label);
  }

 private:
  [[noreturn]] static void corrupt(const std::string& label) {
    throw RunError(err::kDbDamaged, label + " is damaged: a packed term cannot be unpacked");
  }
  std::string dict_;  // where primed_ points: never changed
  LZ4_stream_t primed_, work_;
};

// One pass of Store::scan: where it stands and what it looks for next.
struct Scan {
  enum class Outcome { none, stopped, ended, seek };
  explicit Scan(Yield<Ref, std::optional<std::string_view>> y) : yield(y) {}
  Yield<Ref, std::optional<std::string_view>> yield;
  bool forward = true;
  std::int64_t chain = 0;
  Ref end = 0;
  std::int64_t type_id = -1;
  TermPacker* packer = nullptr;  // the store's, for packed terms
  const std::string* label = nullptr;
  std::string unpacked;
  const std::uint64_t* chain_changes = nullptr;  // the store's count of link changes
  std::uint64_t changes = 0;                     // at the start
  std::uint64_t delivered = 0;
  std::uint64_t limit = 0;  // more terms than references ever handed out: links that loop
  Ref prev = 0;
  Ref want = 0;
  bool sought = true;  // nothing delivered since the last seek
  int passed = 0;      // rows of other chains since the last term
  Outcome outcome = Outcome::none;
  std::exception_ptr error;
  bool live() const { return want && want != end && delivered <= limit; }
};

// Terms of other chains between two of one chain are passed over, so many at
// the most before the pass looks the next term up instead.
constexpr int kMaxPassedOver = 64;

// scan(ref, data, chain, prev, next, type) for each row of the pass, in the
// order of the references: 0 to go on to the next row, 1 to hand the row
// back to Store::scan, whose pass says why. (The data comes before the
// numbers: SQLite then reads the row's header in one go, not column by
// column.)
void scan_row(sqlite3_context* ctx, int, sqlite3_value** v) {
  Scan& s = **static_cast<Scan**>(sqlite3_user_data(ctx));
  auto stop = [&](Scan::Outcome why) {
    s.outcome = why;
    sqlite3_result_int(ctx, 1);
  };
  const auto ref = static_cast<Ref>(sqlite3_value_int64(v[0]));
  if (ref != s.want) {
    if (s.sought) return stop(Scan::Outcome::ended);  // no term there
    const bool before = s.forward ? ref < s.want : ref > s.want;
    if (!before || ++s.passed > kMaxPassedOver) return stop(Scan::Outcome::seek);
    return sqlite3_result_int(ctx, 0);
  }
  s.sought = false;
  s.passed = 0;
  const auto back = static_cast<Ref>(sqlite3_value_int64(v[s.forward ? 3 : 4]));
  if (sqlite3_value_int64(v[2]) != s.chain || back != s.prev) return stop(Scan::Outcome::ended);
  std::optional<std::string_view> bytes;
  const std::int64_t type = sqlite3_value_int64(v[5]);
  const auto next = static_cast<Ref>(sqlite3_value_int64(v[s.forward ? 4 : 3]));
  try {
    if (type == s.type_id || (type == -s.type_id && s.type_id > 0)) {
      const void* p = sqlite3_value_blob(v[1]);
      bytes = std::string_view(static_cast<const char*>(p), p ? static_cast<std::size_t>(sqlite3_value_bytes(v[1])) : 0);
      if (type < 0) {
        if (!s.packer) throw RunError(err::kDbDamaged, *s.label + " is damaged: a packed term without a dictionary");
        s.packer->unpack(*bytes, s.unpacked, *s.label);
        bytes = s.unpacked;
      }
    }
    if (s.yield(ref, bytes)) return stop(Scan::Outcome::stopped);
  } catch (...) {
    // Nothing may be thrown through SQLite: the pass ends and Store::scan throws it.
    s.error = std::current_exception();
    return stop(Scan::Outcome::ended);
  }
  if (*s.chain_changes != s.changes) return stop(Scan::Outcome::ended);  // the callback changed the chain
  s.prev = ref;
  s.want = next;
  ++s.delivered;
  if (!s.live()) return stop(Scan::Outcome::ended);
  sqlite3_result_int(ctx, 0);
}

// One open SQLite database with its prepared statements and the in-memory
// state that goes with it. Shared by the selectors that have it open.
class Store {
 public:
  // `conn` holds a database of this program (checked or just created).
  Store(DbHandle conn, std::string label) : conn_(std::move(conn)), label_(std::move(label)) {
    db_ = conn_.get();
    prepare_all();
    load();
  }

  // What was not committed goes: a close that commits is the caller's, where
  // its failure can be reported.
  ~Store() { rollback(); }

  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  sqlite3* db() const { return db_; }
  const std::string& label() const { return label_; }
  int users = 0;  // selectors that have this database open
  std::unordered_map<std::uint32_t, OpenTree> open_trees;

  // ---- transactions

  void begin() {
    if (broken_) throw RunError(err::kDbIo, label_ + ": the database failed earlier; close it");
    if (in_txn_) return;
    int rc = sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throw_sqlite(db_, rc, "cannot start a transaction on " + label_);
    in_txn_ = true;
  }

  void commit() {
    if (!in_txn_) return;
    settle_keys();
    write_held();
    // A step that adds and is flushed half-way cannot take out what the
    // file keeps now (as a savepoint ends with the transaction).
    if (change_depth_ > 0 && undo_.additions) undo_.cannot_take_out = true;
    stop_all_walks();
    for (auto& [id, c] : chains_by_id_) {
      if (!c->dirty) continue;
      Use u(*this, st_chain_set_);
      u.i(1, id).i(2, c->first).i(3, c->last).run();
      c->dirty = false;
    }
    if (meta_dirty_) {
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
    known_links_.clear();
    forget_groups();
  }

  // Gives up the open transaction: the file keeps its last committed state
  // and the in-memory state is read back from it.
  void rollback() noexcept {
    drop_held_keys();
    drop_held();
    if (!in_txn_) return;
    stop_all_walks();
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    lose_transaction();
  }

  // ---- one mutating call: a savepoint of its own
  //
  // A call that fails undoes what it did and nothing else: the savepoint is
  // rolled back, and the in-memory state it changed (chain ends, counters,
  // new chains and types, trees) is put back as it was before the call.

  // `one_statement`: the call writes with a single statement, which SQLite
  // undoes by itself when it fails, so no savepoint is needed (a savepoint
  // costs a copy of every page the call touches). `additions`: a step that
  // only adds (terms into chains, keys into trees, new chains and types) is
  // undone by taking out again what it added, each write logged as it is
  // made, without a savepoint; any other write inside it is refused.
  enum class Guard { savepoint, one_statement, additions };
  void begin_change(Guard guard) {
    stop_term_read();  // the rows it stands on may change
    if (change_depth_ == 0) {
      // A savepoint rolled back would take held rows of earlier steps with it.
      if (guard == Guard::savepoint) write_held();
      ++step_no_;
    }
    if (change_depth_++ > 0) return;
    try {
      if (guard == Guard::savepoint) Use(*this, st_savepoint_).run();
    } catch (...) {
      --change_depth_;
      throw;
    }
    undo_.next_ref = next_ref_;
    undo_.next_seq = next_seq_;
    undo_.meta_dirty = meta_dirty_;
    undo_.chains_before.clear();  // cleared, not replaced: a change allocates nothing
    undo_.chains_created.clear();
    undo_.types_created.clear();
    undo_.trees_changed = false;
    undo_.savepoint = guard == Guard::savepoint;
    undo_.additions = guard == Guard::additions;
    undo_.cannot_take_out = false;
    undo_.added.clear();
  }
  void begin_change(bool one_statement) { begin_change(one_statement ? Guard::one_statement : Guard::savepoint); }

  void end_change() {
    if (--change_depth_ > 0) return;
    nested_failed_ = false;
    if (undo_.savepoint) {
      ++change_depth_;  // a failed release is undone like any failed step
      Use(*this, st_release_).run();
      --change_depth_;
    }
    held_journal_.clear();  // the step's held rows are kept
  }

  void undo_change() noexcept {
    if (change_depth_ == 0) return;  // the transaction went and took the savepoint with it
    if (--change_depth_ > 0) {
      nested_failed_ = true;  // inside a ChangeScope: the scope cannot keep half of it
      return;
    }
    nested_failed_ = false;
    try {
      restore_held();
    } catch (...) {
      drop_held();
      broken_ = true;
    }
    keys_taken_out();  // what the step stored goes with it
    read_buf_of_ = 0;
    known_links_.clear();
    for (sqlite3_stmt* s = sqlite3_next_stmt(db_, nullptr); s; s = sqlite3_next_stmt(db_, s)) sqlite3_reset(s);
    stop_all_walks();
    if (!in_txn_) return;  // the whole transaction went already (see fail)
    if (sqlite3_get_autocommit(db_)) {
      lose_transaction();
      return;
    }
    auto run = [](sqlite3_stmt* st) {
      int rc = sqlite3_step(st);
      sqlite3_reset(st);
      return rc == SQLITE_DONE;
    };
    if (undo_.savepoint && (!run(st_rollback_to_.get()) || !run(st_release_.get()))) {
      broken_ = true;
      return;
    }
    if (undo_.additions && !take_out_added()) {
      broken_ = true;
      return;
    }
    try {
      for (std::int64_t id : undo_.chains_created) {
        auto it = chains_by_id_.find(id);
        if (it == chains_by_id_.end()) continue;
        std::string name = it->second->name;
        chains_by_id_.erase(it);
        chains_by_name_.erase(name);
      }
      for (const ChainInfo& c : undo_.chains_before) {
        if (ChainInfo* now = find_chain(c.name)) *now = c;
        else add_chain(c.id, c.name, c.first, c.last).dirty = c.dirty;
      }
      if (!undo_.types_created.empty()) last_read_ = {};  // an id may come back with another type
      for (std::int64_t id : undo_.types_created) {
        auto it = sigs_by_id_.find(id);
        if (it == sigs_by_id_.end()) continue;
        ids_by_sig_.erase(it->second);
        sigs_by_id_.erase(it);
      }
      next_ref_ = undo_.next_ref;
      next_seq_ = undo_.next_seq;
      meta_dirty_ = undo_.meta_dirty;
      content_changed();
      if (undo_.trees_changed) load_trees();
    } catch (...) {
      broken_ = true;
    }
  }

  // The end of a ChangeScope: its changes kept, unless a call inside failed
  // or the transaction went meanwhile.
  void end_scope() {
    if (change_depth_ == 1 && !nested_failed_) {
      end_change();
      return;
    }
    const bool lost = change_depth_ == 0;
    undo_change();
    throw RunError(err::kDbIo, label_ + (lost ? ": the changes since the last flush are lost"
                                              : ": a change failed inside a group of changes; the group is undone"));
  }
  int change_depth() const { return change_depth_; }

  // A chain about to change: keeps how it was for undo_change.
  void touch(const ChainInfo& c) {
    if (change_depth_ == 0) return;
    for (std::int64_t id : undo_.chains_created)
      if (id == c.id) return;
    for (const ChainInfo& b : undo_.chains_before)
      if (b.id == c.id) return;
    undo_.chains_before.push_back(c);
  }

  // A write of a step that adds, logged so that a failure can take it out.
  void added(Added::Kind kind, std::int64_t a, std::int64_t b = 0, std::int64_t c = 0, std::string_view key = {},
             std::int64_t d = 0) {
    if (change_depth_ == 0 || !undo_.additions) return;
    try {
      undo_.added.push_back(Added{kind, a, b, c, std::string(key), d});
    } catch (...) {
      undo_.cannot_take_out = true;  // a row written but not logged
      throw;
    }
  }

  // Writes other than additions have no place in a step that adds.
  void only_additions(const char* what) const {
    if (change_depth_ > 0 && undo_.additions)
      throw RunError(err::kDbIo, label_ + ": " + what + " inside a step that only adds");
  }

  // Takes out, newest first, what the failed step added; false when a
  // statement fails (the database is then broken).
  bool take_out_added() noexcept {
    if (undo_.cannot_take_out) return false;
    auto run = [](sqlite3_stmt* st) {
      int rc = sqlite3_step(st);
      sqlite3_reset(st);
      return rc == SQLITE_DONE;
    };
    auto ids = [&](Stmt& st, std::int64_t a, std::int64_t b) {
      sqlite3_bind_int64(st.get(), 1, a);
      sqlite3_bind_int64(st.get(), 2, b);
      return run(st.get());
    };
    for (auto it = undo_.added.rbegin(); it != undo_.added.rend(); ++it) {
      const Added& w = *it;
      bool ok = true;
      switch (w.kind) {
        case Added::Kind::term:  // a = ref, b = prev, c = next: the neighbours link to each other again
          sqlite3_bind_int64(st_term_del_.get(), 1, w.a);
          ok = run(st_term_del_.get()) && (!w.b || ids(st_set_next_, w.b, w.c)) && (!w.c || ids(st_set_prev_, w.c, w.b));
          break;
        case Added::Kind::key:  // a = tree, c = seq
          sqlite3_bind_int64(st_key_del_.get(), 1, w.a);
          sqlite3_bind_blob(st_key_del_.get(), 2, w.key.data(), static_cast<int>(w.key.size()), SQLITE_STATIC);
          sqlite3_bind_int64(st_key_del_.get(), 3, w.c);
          ok = run(st_key_del_.get());
          break;
        case Added::Kind::chain:
          sqlite3_bind_int64(st_chain_del_.get(), 1, w.a);
          ok = run(st_chain_del_.get());
          break;
        case Added::Kind::type:
          sqlite3_bind_int64(st_type_del_.get(), 1, w.a);
          ok = run(st_type_del_.get());
          break;
        case Added::Kind::replaced:
          sqlite3_bind_int64(st_term_set_.get(), 1, w.a);
          sqlite3_bind_int64(st_term_set_.get(), 2, w.b);
          sqlite3_bind_blob(st_term_set_.get(), 3, w.key.data(), static_cast<int>(w.key.size()), SQLITE_STATIC);
          ok = run(st_term_set_.get());
          break;
        case Added::Kind::restored:
          sqlite3_bind_int64(st_term_update_.get(), 1, w.a);
          sqlite3_bind_int64(st_term_update_.get(), 2, w.b);
          sqlite3_bind_int64(st_term_update_.get(), 3, w.c);
          sqlite3_bind_int64(st_term_update_.get(), 4, w.d);
          sqlite3_bind_blob(st_term_update_.get(), 5, w.key.data(), static_cast<int>(w.key.size()), SQLITE_STATIC);
          ok = run(st_term_update_.get());
          break;
        case Added::Kind::key_removed:
          sqlite3_bind_int64(st_key_new_.get(), 1, w.a);
          sqlite3_bind_blob(st_key_new_.get(), 2, w.key.data(), static_cast<int>(w.key.size()), SQLITE_STATIC);
          sqlite3_bind_int64(st_key_new_.get(), 3, w.c);
          sqlite3_bind_int64(st_key_new_.get(), 4, w.b);
          ok = run(st_key_new_.get());
          break;
      }
      if (!ok) return false;
    }
    undo_.added.clear();
    return true;
  }

  // ---- chains

  ChainInfo* find_chain(std::string_view name) {
    auto it = chains_by_name_.find(name);
    return it == chains_by_name_.end() ? nullptr : &it->second;
  }

  ChainInfo& chain_for_insert(std::string_view name) {
    if (ChainInfo* c = find_chain(name)) return *c;
    Use u(*this, st_chain_new_);
    u.b(1, name).run();
    std::int64_t id = sqlite3_last_insert_rowid(db_);
    added(Added::Kind::chain, id);
    if (change_depth_ > 0) undo_.chains_created.push_back(id);
    return add_chain(id, std::string(name), 0, 0);
  }

  std::vector<std::string> chain_names() const {
    std::vector<std::pair<std::int64_t, const std::string*>> v;
    for (const auto& [name, c] : chains_by_name_) v.emplace_back(c.id, &c.name);
    std::sort(v.begin(), v.end());
    std::vector<std::string> out;
    for (auto& p : v) out.push_back(*p.second);
    return out;
  }

  std::optional<TermRow> row(Ref ref) {
    if (ref < kFirstRef) return std::nullopt;
    Use u(*this, st_term_links_);
    u.i(1, ref);
    if (!u.step()) return std::nullopt;
    return TermRow{u.col_i(0), u.col_ref(1), u.col_ref(2)};
  }

  TermRow row_or_throw(Ref ref) {
    auto r = row(ref);
    if (!r) throw RunError(err::kBadRef, label_ + ": no term at " + std::to_string(ref));
    return *r;
  }

  // ---- links of the terms this transaction inserted
  //
  // An entry added to an index group goes after the group's last entry,
  // most often one this transaction inserted itself: its links are known
  // without a read. They are kept from the insert on, updated with each
  // link written, and forgotten at any deletion, undo and end of the
  // transaction (when another program may write the file).
  static constexpr std::size_t kKnownLinks = std::size_t{1} << 16;
  std::unordered_map<Ref, TermRow> known_links_;
  void know_links(Ref ref, const TermRow& links) noexcept {
    try {
      if (known_links_.size() >= kKnownLinks) known_links_.clear();
      known_links_.insert_or_assign(ref, links);
    } catch (...) {
      known_links_.clear();  // only a shortcut: the row is read instead
    }
  }
  std::optional<TermRow> links_of(Ref ref) {
    if (auto it = known_links_.find(ref); it != known_links_.end()) return it->second;
    return row(ref);
  }

  // ---- index groups held in memory
  //
  // Filing a reference under a key of an index (group_add) writes four rows
  // when done a row at a time: the new entry, the links of its two
  // neighbours, the group's head; and the next reference filed under the
  // same key writes most of them again. They are held in memory instead,
  // each row as the file is to have it (a new row whole, or the fields of a
  // stored row that changed), and written once with its final links and
  // bytes, new rows many a statement. A row that is not held is as the file
  // has it. Everything else that reads or writes terms writes the held rows
  // first (terms_store), and so do the commit, a step undone by a
  // savepoint (before it starts: its rollback would take the rows of the
  // steps before with it) and a filing that finds too many held. A failed
  // step gives back what it changed here; what the steps before it held
  // stays, and what it had to write meanwhile it takes out of the file. The groups met are remembered with their heads, so that a
  // key filed under again needs no look-up and no read of its head.
  struct HeldRow {
    bool fresh = false;  // not in the file yet: every field is set
    bool has_prev = false, has_next = false, has_data = false;
    std::int64_t chain = 0;
    Ref prev = 0, next = 0;
    std::int64_t type = 0;
    std::string data;
    std::uint64_t step = 0;  // the step that last noted it in held_journal_
  };
  // A row as it was held before the open step first changed it.
  struct HeldBefore {
    Ref ref;
    std::optional<HeldRow> row;  // nullopt: not held
  };
  struct GroupAt {
    Ref head;
    std::int64_t seq;  // of the key's entry
    Ref first;
    Ref last;
  };
  static constexpr std::size_t kMaxHeldRows = std::size_t{1} << 16;
  // Terms appended wait in fewer numbers: each holds its bytes, and 64 of
  // them go into the file with one statement.
  static constexpr std::size_t kMaxHeldAppends = std::size_t{1} << 12;
  static constexpr std::size_t kMaxHeldData = std::size_t{1} << 24;
  static constexpr std::size_t kMaxGroups = std::size_t{1} << 16;
  std::unordered_map<Ref, HeldRow> held_rows_;
  std::size_t held_data_ = 0;  // bytes held, roughly
  std::vector<HeldBefore> held_journal_;
  std::uint64_t step_no_ = 0;  // counts the outermost steps
  std::unordered_map<std::string, GroupAt> groups_;
  std::vector<std::int64_t> group_chains_;  // the chains of the held rows and the groups met
  std::string group_probe_;

  bool holds_terms() const { return !held_rows_.empty() || !groups_.empty(); }
  bool holds_chain(std::int64_t chain) const {
    return std::find(group_chains_.begin(), group_chains_.end(), chain) != group_chains_.end();
  }

  // Before a call that reads or writes terms other than by group_add: the
  // file is made current, and the groups met are forgotten (the call may
  // change a head or a key).
  void settle_terms() {
    if (!holds_terms()) return;
    write_held();
    forget_groups();
  }
  void settle_terms_of(std::string_view chain) {
    if (group_chains_.empty()) return;
    const ChainInfo* c = find_chain(chain);
    if (c && holds_chain(c->id)) settle_terms();
  }
  void forget_groups() noexcept {
    if (!groups_.empty()) groups_.clear();
    if (held_rows_.empty()) group_chains_.clear();
  }
  void drop_held() noexcept {
    held_rows_.clear();
    held_data_ = 0;
    held_journal_.clear();
    groups_.clear();
    group_chains_.clear();
  }

  HeldRow& hold(Ref ref) {
    auto [it, is_new] = held_rows_.try_emplace(ref);
    HeldRow& h = it->second;
    if (is_new || h.step != step_no_) {
      try {
        held_journal_.push_back({ref, is_new ? std::nullopt : std::optional<HeldRow>(h)});
      } catch (...) {
        if (is_new) held_rows_.erase(it);
        throw;
      }
      h.step = step_no_;
    }
    return h;
  }
  void hold_new(Ref ref, std::int64_t chain, Ref prev, Ref next, std::int64_t type, std::string_view data) {
    HeldRow& h = hold(ref);
    h.fresh = h.has_prev = h.has_next = h.has_data = true;
    h.chain = chain;
    h.prev = prev;
    h.next = next;
    h.type = type;
    h.data.assign(data.data(), data.size());
    held_data_ += data.size();
  }
  // A held link keeps the known links true, as set_prev and set_next do.
  void hold_prev(Ref ref, Ref prev) {
    HeldRow& h = hold(ref);
    h.prev = prev;
    h.has_prev = true;
    if (auto it = known_links_.find(ref); it != known_links_.end()) it->second.prev = prev;
  }
  void hold_next(Ref ref, Ref next) {
    HeldRow& h = hold(ref);
    h.next = next;
    h.has_next = true;
    if (auto it = known_links_.find(ref); it != known_links_.end()) it->second.next = next;
  }
  // Before rows of chain `c` are held: the held rows are written first when
  // `max_rows` of them or too many bytes wait.
  void make_room_to_hold(const ChainInfo& c, std::size_t max_rows) {
    if (held_rows_.size() >= max_rows || held_data_ >= kMaxHeldData) write_held();
    if (!holds_chain(c.id)) group_chains_.push_back(c.id);
  }
  void hold_data(Ref ref, std::int64_t type, std::string_view data) {
    HeldRow& h = hold(ref);
    h.type = type;
    h.data.assign(data.data(), data.size());
    h.has_data = true;
    held_data_ += data.size();
    if (read_buf_of_ == ref) read_buf_of_ = 0;
  }

  // The links of the term as the file is to have them.
  std::optional<TermRow> current_links(Ref ref) {
    auto it = held_rows_.find(ref);
    if (it == held_rows_.end()) return links_of(ref);
    const HeldRow& h = it->second;
    if (h.fresh) return TermRow{h.chain, h.prev, h.next};
    auto r = links_of(ref);
    if (!r) return r;
    if (h.has_prev) r->prev = h.prev;
    if (h.has_next) r->next = h.next;
    return r;
  }

  // The bytes of the term as the file is to have them; nullopt when there
  // is no term of that type at the reference.
  std::optional<std::string_view> current_bytes(Ref ref, const TypeRef& type) {
    if (ref < kFirstRef) return std::nullopt;
    if (auto it = held_rows_.find(ref); it != held_rows_.end() && it->second.has_data) {
      if (!knows_type(type) || ids_by_sig_.find(sig_buf_)->second != it->second.type) return std::nullopt;
      return std::string_view(it->second.data);
    }
    try {
      return read_bytes(ref, type);
    } catch (const RunError& e) {
      if (e.code() == err::kBadRef || e.code() == err::kTermType) return std::nullopt;
      throw;
    }
  }

  // A failed step: the held rows it changed are as they were before it.
  void restore_held() {
    for (auto it = held_journal_.rbegin(); it != held_journal_.rend(); ++it) {
      if (it->row) held_rows_.insert_or_assign(it->ref, std::move(*it->row));
      else held_rows_.erase(it->ref);
    }
    held_journal_.clear();
    groups_.clear();
  }

  // Held rows written while a step that adds is open: the step's own
  // changes among them are logged as the step's writes, so that its
  // failure still takes them out (a new row) or puts back the row as it was
  // before the step.
  void log_held_for_undo() {
    for (const HeldBefore& b : held_journal_) {
      if (b.ref >= undo_.next_ref) {
        added(Added::Kind::term, static_cast<std::int64_t>(b.ref));
        continue;
      }
      HeldRow was;
      if (b.row && b.row->fresh) {
        was = *b.row;
      } else {
        Use u(*this, st_term_get_one_);
        u.i(1, b.ref);
        if (!u.step()) throw RunError(err::kDbDamaged, label_ + " is damaged: no term at " + std::to_string(b.ref));
        was.prev = u.col_ref(0);
        was.next = u.col_ref(1);
        was.type = u.col_i(2);
        was.data.assign(u.col_blob(3));
        if (b.row && b.row->has_prev) was.prev = b.row->prev;
        if (b.row && b.row->has_next) was.next = b.row->next;
        if (b.row && b.row->has_data) {
          was.type = b.row->type;
          was.data = b.row->data;
        }
      }
      added(Added::Kind::restored, static_cast<std::int64_t>(b.ref), static_cast<std::int64_t>(was.prev),
            static_cast<std::int64_t>(was.next), was.data, was.type);
    }
  }

  // Writes the held rows into the file. When one cannot be written the
  // transaction is given up, as for held keys.
  void write_held() {
    if (held_rows_.empty()) return;
    stop_all_walks();
    read_buf_of_ = 0;
    known_links_.clear();
    try {
      if (change_depth_ > 0 && undo_.additions) log_held_for_undo();
      std::vector<std::pair<Ref, const HeldRow*>> rows;
      rows.reserve(held_rows_.size());
      for (const auto& [ref, h] : held_rows_) rows.emplace_back(ref, &h);
      std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      std::vector<std::pair<Ref, const HeldRow*>> fresh;
      for (const auto& [ref, h] : rows) {
        if (h->fresh) {
          fresh.emplace_back(ref, h);
          continue;
        }
        Use u(*this, st_term_update_);
        u.i(1, ref);
        if (h->has_prev) u.i(2, h->prev);
        else u.null(2);
        if (h->has_next) u.i(3, h->next);
        else u.null(3);
        if (h->has_data) u.i(4, h->type).b(5, h->data);
        else u.null(4).null(5);
        u.run();
      }
      insert_many(st_terms_new_, st_term_new_, "INSERT INTO terms(ref, chain, prev, next, type, data)",
                  "(?, ?, ?, ?, ?, ?)", 6, fresh, [](Use& u, int col, const std::pair<Ref, const HeldRow*>& row) {
                    const HeldRow& h = *row.second;
                    u.i(col, row.first).i(col + 1, h.chain).i(col + 2, h.prev).i(col + 3, h.next);
                    u.i(col + 4, h.type).b(col + 5, h.data);
                  });
    } catch (...) {
      drop_held();
      give_up_transaction();
    }
    held_rows_.clear();
    held_data_ = 0;
    held_journal_.clear();
  }

  // Files `ref` in the group of the key (see group_add).
  void add_to_group(OpenTree& t, std::string_view key, ChainInfo& c, const TypeRef& type, Ref ref,
                    const GroupForm& form) {
    make_room_to_hold(c, kMaxHeldRows);
    group_probe_.assign(reinterpret_cast<const char*>(&t.tree_id), sizeof t.tree_id);
    group_probe_.append(key.data(), key.size());
    std::optional<GroupAt> at;
    bool known = true;  // the group's entry will be the first of its key in the tree
    if (auto g = groups_.find(group_probe_); g != groups_.end()) {
      at = g->second;
      // The cursor stands on the key's entry, as a search leaves it.
      settle_keys_of(t.tree_id);
      stop_walks(t);
      t.cur.state = Cursor::State::on_entry;
      t.cur.key.assign(key.data(), key.size());
      t.cur.seq = at->seq;
      t.cur.ref = at->head;
    } else if (seek(t, Seek::at_or_after, key) && t.cur.key == key) {
      const Ref old = t.cur.ref;
      const std::int64_t seq = t.cur.seq;
      std::optional<std::pair<Ref, Ref>> head;
      if (auto bytes = current_bytes(old, type)) head = form.read_head(*bytes);
      if (head) {
        at = GroupAt{old, seq, head->first, head->second};
      } else {
        // A key stored another way has no group: it gets one now, rather
        // than a second key beside it. (More entries of the key may follow,
        // and come before the new group's.)
        delete_key(t.tree_id, key, seq, old);
        known = false;
      }
    }
    if (at) {
      const auto l = current_links(at->last);
      if (!l || l->chain != c.id)
        throw RunError(err::kBadRef, label_ + ": no term " + std::to_string(at->last) + " in chain \"" + c.name + "\"");
      data_buf_.clear();
      append_encoded_term(data_buf_, form.entry(ref), type);
      const std::int64_t tid = type_id(type);
      const Ref entry = new_ref();
      touch(c);
      hold_new(entry, c.id, at->last, l->next, tid, data_buf_);
      hold_next(at->last, entry);
      if (l->next) hold_prev(l->next, entry);
      else c.last = entry;
      data_buf_.clear();
      append_encoded_term(data_buf_, form.head(at->first, entry), type);
      hold_data(at->head, tid, data_buf_);
      at->last = entry;
    } else {
      // A new group at the chain's end: its head is its own last element.
      data_buf_.clear();
      append_encoded_term(data_buf_, form.head(ref, coming_ref()), type);
      const std::int64_t tid = type_id(type);
      const Ref head = new_ref();
      touch(c);
      const Ref prev = c.last;
      hold_new(head, c.id, prev, 0, tid, data_buf_);
      if (prev) hold_next(prev, head);
      else c.first = head;
      c.last = head;
      const std::int64_t seq = next_seq_;
      insert_key(t.tree_id, key, head);
      at = GroupAt{head, seq, ref, head};
    }
    c.dirty = true;
    content_changed();
    if (!known) return;
    if (groups_.size() >= kMaxGroups) groups_.clear();
    groups_.insert_or_assign(group_probe_, *at);
  }

  // Hands the stored bytes of the term at the reference to f while they are
  // there to read, after checking that it was stored with the type.
  template <class F>
  auto with_term(Ref ref, const TypeRef& type, TermRow* links, F&& f) {
    sqlite3_stmt* s = term_row(ref);
    std::int64_t type_id = sqlite3_column_int64(s, 4);
    const bool packed = type_id < 0;
    if (packed) type_id = -type_id;
    // A declared type read again and again (the records of a walk) is known
    // by its name and its stored id.
    const bool same = type.kind == TypeRef::Kind::Named && type_id == last_read_.id && type.name == last_read_.name;
    auto sig_it = same ? sigs_by_id_.end() : sigs_by_id_.find(type_id);
    if (!same) {
      sig_buf_.clear();
      append_type_sig(sig_buf_, type);
    }
    if (same) {
      // checked when it was met first
    } else if (sig_it != sigs_by_id_.end() && sig_it->second == sig_buf_) {
      if (type.kind == TypeRef::Kind::Named) last_read_ = {type_id, type.name};
    } else {
      std::string stored = sig_it == sigs_by_id_.end() ? "?" : sig_it->second;
      throw RunError(err::kTermType, label_ + ": the term at " + std::to_string(ref) + " is of type " +
                                         stored + ", not " + sig_buf_);
    }
    if (links) {
      *links = TermRow{sqlite3_column_int64(s, 1), static_cast<Ref>(sqlite3_column_int64(s, 2)),
                       static_cast<Ref>(sqlite3_column_int64(s, 3))};
    }
    const void* p = sqlite3_column_blob(s, 5);
    const std::string_view stored(static_cast<const char*>(p), p ? static_cast<std::size_t>(sqlite3_column_bytes(s, 5)) : 0);
    if (!packed) return f(stored);
    if (!packer_) throw RunError(err::kDbDamaged, label_ + " is damaged: the term at " + std::to_string(ref) + " is packed, and there is no dictionary");
    packer_->unpack(stored, unpacked_buf_, label_);
    return f(std::string_view(unpacked_buf_));
  }

  // The row of the term at the reference (ref, chain, prev, next, type,
  // data), read by a statement that stays on it: terms read one after
  // another in the order of their references (the records of a report, one
  // after the other) are the next rows of that statement, not a lookup each.
  sqlite3_stmt* term_row(Ref ref) {
    if (ref < kFirstRef) throw RunError(err::kBadRef, label_ + ": no term at " + std::to_string(ref));
    sqlite3_stmt* s = st_term_get_.get();
    // So many rows at the most are passed over before the term is looked up.
    constexpr int kAhead = 16;
    // (References are row numbers: no more rows than that lie between.)
    if (term_read_.live && ref > term_read_.at && ref - term_read_.at <= kAhead) {
      for (int k = 0; k < kAhead; ++k) {
        int rc = sqlite3_step(s);
        if (rc != SQLITE_ROW) {
          if (rc != SQLITE_DONE) fail(rc, "reading a term failed");
          break;
        }
        term_read_.at = static_cast<Ref>(sqlite3_column_int64(s, 0));
        if (term_read_.at == ref) return s;
        if (term_read_.at > ref) throw RunError(err::kBadRef, label_ + ": no term at " + std::to_string(ref));
      }
    }
    stop_term_read();
    sqlite3_bind_int64(s, 1, ref);
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW && static_cast<Ref>(sqlite3_column_int64(s, 0)) == ref) {
      term_read_ = {true, ref};
      return s;
    }
    sqlite3_reset(s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail(rc, "reading a term failed");
    throw RunError(err::kBadRef, label_ + ": no term at " + std::to_string(ref));
  }

  // Any change of the terms, and every end of a transaction, ends the
  // statement that term_row keeps on its row.
  void stop_term_read() {
    if (!term_read_.live) return;
    sqlite3_reset(st_term_get_.get());
    term_read_.live = false;
  }

  // Reads and decodes the term at the reference.
  Term read_term(Ref ref, const TypeRef& type, TermRow* links = nullptr) {
    return with_term(ref, type, links, [&](std::string_view bytes) { return decode_term(bytes, type); });
  }

  // The stored bytes of the term, kept until the next read.
  std::string_view read_bytes(Ref ref, const TypeRef& type) {
    return with_term(ref, type, nullptr, [&](std::string_view bytes) {
      read_buf_.assign(bytes.data(), bytes.size());
      read_buf_of_ = ref;
      // with_term stands on its row; the bytes are unpacked
      read_buf_type_ = std::abs(sqlite3_column_int64(st_term_get_.get(), 4));
      return std::string_view(read_buf_);
    });
  }

  // The terms after `from` in its chain, read in the order of their
  // references, which is their order in a chain that was filled at its end:
  // a term that the pass meets out of turn is looked for again, a term the
  // pass cannot find, or one whose links do not agree, ends it (the caller
  // goes on link by link and meets what is wrong there). Each row is looked
  // at inside SQLite, by the function scan_row below, which hands only the
  // rows the pass stops at back to this loop.
  bool scan(Ref from, bool forward, const TypeRef& type, Yield<Ref, std::optional<std::string_view>> yield) {
    const TermRow at = row_or_throw(from);
    auto c = chains_by_id_.find(at.chain);
    if (c == chains_by_id_.end()) return false;
    sig_buf_.clear();
    append_type_sig(sig_buf_, type);
    auto known = ids_by_sig_.find(sig_buf_);
    Scan pass{yield};
    pass.forward = forward;
    pass.chain = at.chain;
    pass.end = forward ? c->second->first : c->second->last;  // a link back there is a loop
    pass.type_id = known == ids_by_sig_.end() ? -1 : known->second;
    pass.packer = packer_.get();
    pass.label = &label_;
    pass.chain_changes = &chain_changes;
    pass.changes = chain_changes;
    pass.limit = next_ref_;
    pass.prev = from;
    pass.want = forward ? at.next : at.prev;
    if (!pass.live()) return false;
    sqlite3_stmt* s = (forward ? st_scan_down_ : st_scan_up_).get();
    struct Reset {
      Store& st;
      sqlite3_stmt* s;
      ~Reset() {
        sqlite3_reset(s);
        st.scan_ = nullptr;
      }
    } reset{*this, s};
    scan_ = &pass;
    for (;;) {
      sqlite3_reset(s);
      sqlite3_bind_int64(s, 1, pass.want);
      pass.sought = true;
      pass.passed = 0;
      pass.outcome = Scan::Outcome::none;
      const int rc = sqlite3_step(s);
      if (pass.error) std::rethrow_exception(pass.error);
      if (rc == SQLITE_ROW) {
        if (pass.outcome == Scan::Outcome::stopped) return true;
        if (pass.outcome == Scan::Outcome::ended) return false;
        continue;  // the next term lies behind the pass, or far ahead: looked for again
      }
      if (rc != SQLITE_DONE) fail(rc, "reading a chain failed");
      if (pass.sought) return false;  // no term there
    }
  }

  Ref new_ref() {
    if (next_ref_ > kMaxRef) throw RunError(err::kDbIo, label_ + ": no references left");
    meta_dirty_ = true;
    return static_cast<Ref>(next_ref_++);
  }
  // The reference the next inserted term gets (nothing else takes one).
  Ref coming_ref() const { return static_cast<Ref>(next_ref_); }

  std::int64_t type_id(const TypeRef& type) {
    sig_buf_.clear();
    append_type_sig(sig_buf_, type);
    auto it = ids_by_sig_.find(sig_buf_);
    if (it != ids_by_sig_.end()) return it->second;
    Use u(*this, st_type_new_);
    u.b(1, sig_buf_).run();
    std::int64_t id = sqlite3_last_insert_rowid(db_);
    added(Added::Kind::type, id);
    if (change_depth_ > 0) undo_.types_created.push_back(id);
    ids_by_sig_.emplace(sig_buf_, id);
    sigs_by_id_.emplace(id, sig_buf_);
    return id;
  }

  // The type id of the encoded term in data_buf_, which is packed in its
  // place where the database packs its terms and packing makes it shorter:
  // then the negative of the id.
  std::int64_t packed_type_id(const TypeRef& type) {
    const std::int64_t tid = type_id(type);
    if (!pack_ || !packer_ || !packer_->pack(data_buf_, pack_buf_)) return tid;
    data_buf_.swap(pack_buf_);
    return -tid;
  }

  // Inserts a term between prev and next (either 0 for an end of the chain).
  // `may_hold`: the term goes at the chain's end in a call of its own (no
  // group of changes is open), so its row and its neighbour's new link may
  // wait in memory with the held rows (see hold_inserts).
  Ref insert_term(ChainInfo& c, Ref prev, Ref next, const TypeRef& type, const Term& term, bool may_hold = false) {
    data_buf_.clear();
    append_encoded_term(data_buf_, term, type);  // a term of the wrong type stops here, nothing written
    std::int64_t tid = packed_type_id(type);
    Ref ref = new_ref();
    touch(c);
    const bool held = may_hold && next == 0;
    if (held) {
      make_room_to_hold(c, kMaxHeldAppends);
      hold_new(ref, c.id, prev, 0, tid, data_buf_);
    } else {
      Use u(*this, st_term_new_);
      u.i(1, ref).i(2, c.id).i(3, prev).i(4, next).i(5, tid).b(6, data_buf_).run();
      added(Added::Kind::term, ref, prev, next);
    }
    if (!prev) c.first = ref;
    else if (held) hold_next(prev, ref);
    else set_next(prev, ref);
    if (next) set_prev(next, ref);
    else c.last = ref;
    if (!held) know_links(ref, TermRow{c.id, prev, next});
    c.dirty = true;
    content_changed();
    return ref;
  }

  // Known types are stored without a write of their own.
  bool knows_type(const TypeRef& type) {
    sig_buf_.clear();
    append_type_sig(sig_buf_, type);
    return ids_by_sig_.count(sig_buf_) > 0;
  }

  void replace_term(Ref ref, const TypeRef& type, const Term& term) {
    if (ref < kFirstRef) throw RunError(err::kBadRef, label_ + ": no term at " + std::to_string(ref));
    if (change_depth_ > 0 && undo_.additions) {
      // A step that adds may rewrite a term (the head of an index group):
      // the old bytes are kept so that a failure puts them back. The term
      // was mostly read just before (the head looked at), and is not read
      // again then.
      if (read_buf_of_ != ref) {
        sqlite3_stmt* s = term_row(ref);
        const void* p = sqlite3_column_blob(s, 5);
        read_buf_.assign(static_cast<const char*>(p), p ? static_cast<std::size_t>(sqlite3_column_bytes(s, 5)) : 0);
        read_buf_type_ = sqlite3_column_int64(s, 4);
        stop_term_read();
      }
      read_buf_of_ = 0;
      added(Added::Kind::replaced, static_cast<std::int64_t>(ref), read_buf_type_, 0, read_buf_);
    }
    read_buf_of_ = 0;
    data_buf_.clear();
    append_encoded_term(data_buf_, term, type);
    std::int64_t tid = packed_type_id(type);
    Use u(*this, st_term_set_);
    u.i(1, ref).i(2, tid).b(3, data_buf_).run();
    if (sqlite3_changes(db_) == 0) throw RunError(err::kBadRef, label_ + ": no term at " + std::to_string(ref));
    content_version = next_content_version();
  }

  void delete_term(ChainInfo& c, Ref ref, const TermRow& r) {
    only_additions("deleting a term");
    read_buf_of_ = 0;
    known_links_.clear();
    touch(c);
    if (r.prev) set_next(r.prev, r.next);
    else c.first = r.next;
    if (r.next) set_prev(r.next, r.prev);
    else c.last = r.prev;
    c.dirty = true;
    {
      Use u(*this, st_term_del_);
      u.i(1, ref).run();
    }
    if (enumerations > 0) tombstones[ref] = r.next;
    content_changed();
  }

  void delete_chain(ChainInfo& c) {
    only_additions("deleting a chain");
    read_buf_of_ = 0;
    known_links_.clear();
    touch(c);
    Ref prev = 0;
    Ref ref = c.first;
    while (ref) {
      auto r = row(ref);
      if (!r || r->chain != c.id || r->prev != prev) damaged_chain(c.name, ref);
      Use u(*this, st_term_del_);
      u.i(1, ref).run();
      if (enumerations > 0) tombstones[ref] = r->next;
      prev = ref;
      ref = r->next;
    }
    {
      Use u(*this, st_chain_del_);
      u.i(1, c.id).run();
    }
    content_changed();
    std::string name = c.name;  // c goes with the map entry
    chains_by_id_.erase(c.id);
    chains_by_name_.erase(name);
  }

  // The neighbour of a term, checked to link back to it: a chain whose links
  // do not agree (a loop among them, a link into another chain or to no
  // term) is a damaged file, and every walk along it ends with that error.
  // A link back to the chain's first term (walking forward) is a loop too,
  // and a walk from term to term that takes more steps than there ever were
  // terms goes round in a loop of links that agree.
  std::optional<Ref> neighbour(Ref ref, Step step) {
    const bool forward = step == Step::forward;
    // The row read at the last step is the one wanted now, while no links changed.
    bool walking = ref == probe_.at && forward == probe_.forward && probe_.changes == chain_changes;
    TermRow r = walking ? probe_.row : row_or_throw(ref);
    if (walking) ++probe_.steps;
    else probe_ = Probe{0, forward, 0, {}, chain_changes};
    Ref n = forward ? r.next : r.prev;
    if (!n) return std::nullopt;
    auto o = row(n);
    auto c = chains_by_id_.find(r.chain);
    if (!o || o->chain != r.chain || (forward ? o->prev : o->next) != ref || c == chains_by_id_.end() ||
        n == (forward ? c->second->first : c->second->last) || probe_.steps > next_ref_)
      damaged_chain(chain_name(r.chain), n);
    probe_.at = n;
    probe_.row = *o;
    return n;
  }

  [[noreturn]] void damaged_chain(const std::string& chain, Ref at) const {
    throw RunError(err::kDbDamaged,
                   label_ + " is damaged: the links of chain \"" + chain + "\" break at " + std::to_string(at));
  }

  std::string chain_name(std::int64_t id) const {
    auto it = chains_by_id_.find(id);
    return it == chains_by_id_.end() ? "?" : it->second->name;
  }

  // The next reference to be handed out: every term stored so far has a smaller one.
  std::uint64_t next_ref() const { return next_ref_; }

  // Where an enumeration goes on after `ref`, which it has just delivered.
  Ref successor(Ref ref) {
    if (auto r = row(ref)) return r->next;
    Ref next = 0;
    for (std::size_t steps = 0; steps <= tombstones.size(); ++steps) {
      auto t = tombstones.find(ref);
      if (t == tombstones.end()) return 0;
      next = t->second;
      if (!next || !tombstones.count(next)) return next;
      ref = next;
    }
    return 0;  // deleted links that loop: nothing further to walk
  }

  std::uint64_t chain_changes = 0;  // any change to chain links
  // Any change to the chains' terms: a number no other store has had, taken
  // again at each change (chain_version()).
  std::uint64_t content_version = next_content_version();
  void content_changed() {
    ++chain_changes;
    content_version = next_content_version();
  }
  int enumerations = 0;             // chain enumerations in progress
  std::unordered_map<Ref, Ref> tombstones;  // deleted while enumerating -> its next then

  // ---- trees

  const TreeInfo* find_tree(std::string_view name) const {
    auto it = trees_.find(name);
    return it == trees_.end() ? nullptr : &it->second;
  }
  TreeInfo* tree_of(std::int64_t keys) {
    for (auto& [name, t] : trees_)
      if (t.keys == keys) return &t;
    return nullptr;
  }

  const TreeInfo& create_tree(std::string_view name, int keylen, int order) {
    only_additions("creating a tree");
    Use u(*this, st_tree_new_);
    u.b(1, name).i(2, keylen).i(3, order).run();
    const std::int64_t id = sqlite3_last_insert_rowid(db_);
    TreeInfo t{id, keylen, order, id};
    if (change_depth_ > 0) undo_.trees_changed = true;
    return trees_.emplace(std::string(name), t).first->second;
  }

  void delete_tree(std::string_view name) {
    only_additions("deleting a tree");
    keys_taken_out();
    auto it = trees_.find(name);
    const std::int64_t id = it->second.id;
    const std::int64_t keys = it->second.keys;
    ++key_gen_;
    {
      Use u(*this, st_keys_del_tree_);
      u.i(1, keys).run();
    }
    {
      Use u(*this, st_tree_del_);
      u.i(1, id).run();
    }
    // Only once the rows are gone: a failed delete leaves the selectors open.
    std::erase_if(open_trees, [keys](const auto& e) { return e.second.tree_id == keys; });
    if (change_depth_ > 0) undo_.trees_changed = true;
    trees_.erase(it);
  }

  // Moves the tree's entries to the number that gives them the index by
  // reference or not; its selectors follow, their cursors keep their places.
  void index_tree_by_ref(TreeInfo& t, bool keep) {
    const std::int64_t to = keep ? t.id : -t.id;
    if (t.keys == to) return;
    only_additions("changing a tree's index");
    keys_taken_out();
    stop_all_walks();
    if (change_depth_ > 0) undo_.trees_changed = true;  // an undone step reads the format back too
    if (!keep) upgrade_format();
    {
      Stmt s;
      s.prepare(label_, db_, "UPDATE keys SET tree = ?2 WHERE tree = ?1");
      Use u(*this, s);
      u.i(1, t.keys).i(2, to).run();
    }
    {
      Stmt s;
      s.prepare(label_, db_, "UPDATE trees SET by_ref = ?2 WHERE id = ?1");
      Use u(*this, s);
      u.i(1, t.id).i(2, keep ? 1 : 0).run();
    }
    for (auto& [sel_id, o] : open_trees)
      if (o.tree_id == t.keys) o.tree_id = to;
    t.keys = to;
  }

  // Format 1 has no place for a tree without the index by reference: the
  // file is brought to format 2 inside the caller's step, so that an undone
  // step or a lost transaction takes the new format back with it.
  void upgrade_format() {
    if (format_ >= 2) return;
    // No statement may be running while the schema changes.
    for (sqlite3_stmt* s = sqlite3_next_stmt(db_, nullptr); s; s = sqlite3_next_stmt(db_, s)) sqlite3_reset(s);
    const int rc = sqlite3_exec(db_, kFormat1To2, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
      throw RunError(error_code(rc), "cannot bring " + label_ + " to the format of a tree without the index by reference: " +
                                         sqlite3_errmsg(db_));
    format_ = 2;
  }

  // Terms stored from now on are packed with the file's dictionary; a file
  // without one gets this one, and format 3 with it, inside the caller's
  // step (as upgrade_format).
  void pack_terms(std::string_view dictionary) {
    if (!packer_) {
      only_additions("packing terms");
      upgrade_to_packing();
      {
        Stmt s;
        s.prepare(label_, db_, "INSERT INTO term_dict(id, bytes) VALUES(1, ?1)");
        Use u(*this, s);
        u.b(1, dictionary).run();
      }
      packer_ = std::make_unique<TermPacker>(std::string(dictionary));
    }
    pack_ = true;
  }

  // Formats 1 and 2 have no place for packed terms or keys: the file is
  // brought to format 3 inside the caller's step, as by upgrade_format.
  void upgrade_to_packing() {
    if (change_depth_ > 0) undo_.trees_changed = true;  // an undone step reads the format back too
    if (format_ >= 3) return;
    stop_all_walks();
    stop_term_read();
    upgrade_format();
    for (sqlite3_stmt* s = sqlite3_next_stmt(db_, nullptr); s; s = sqlite3_next_stmt(db_, s)) sqlite3_reset(s);
    if (const int rc = sqlite3_exec(db_, kFormat2To3, nullptr, nullptr, nullptr); rc != SQLITE_OK)
      throw RunError(error_code(rc), "cannot bring " + label_ + " to the format of packed terms and keys: " +
                                         sqlite3_errmsg(db_));
    format_ = 3;
  }

  // The tree keeps its keys packed (pack_key) from now on; only a tree
  // without entries, whose keys fit a packed run's count.
  void pack_tree_keys(TreeInfo& t) {
    if (t.packed) return;
    only_additions("packing a tree's keys");
    if (t.keylen > static_cast<int>(kMaxPackedRun))
      throw RunError(err::kBadTree, label_ + ": keys longer than " + std::to_string(kMaxPackedRun) + " bytes are not packed");
    if (count_keys(t.keys) > 0) throw RunError(err::kBadTree, label_ + ": only a tree without entries packs its keys");
    upgrade_to_packing();
    {
      Stmt s;
      s.prepare(label_, db_, "UPDATE trees SET packed = 1 WHERE id = ?1");
      Use u(*this, s);
      u.i(1, t.id).run();
    }
    t.packed = true;
    for (auto& [sel_id, o] : open_trees)
      if (o.tree_id == t.keys) o.packed = true;
  }

  std::vector<std::string> tree_names() const {
    std::vector<std::pair<std::int64_t, const std::string*>> v;
    for (const auto& [name, t] : trees_) v.emplace_back(t.id, &name);
    std::sort(v.begin(), v.end());
    std::vector<std::string> out;
    for (auto& p : v) out.push_back(*p.second);
    return out;
  }

  // Any write to a tree leaves all its cursors without a current entry.
  void tree_written(std::int64_t tree_id) {
    ++key_gen_;
    for (auto& [id, t] : open_trees) {
      if (t.tree_id != tree_id) continue;
      stop_walks(t);
      t.cur.state = Cursor::State::none;
    }
  }

  static void stop(Walk& w) {
    if (!w.live) return;
    sqlite3_reset(w.st->get());
    w.live = false;
  }
  static void stop_walks(OpenTree& t) {
    stop(t.forward);
    stop(t.backward);
  }
  void stop_all_walks() {
    ++key_gen_;
    for (auto& [id, t] : open_trees) stop_walks(t);
    stop_term_read();
  }

  // `may_hold`: the insert is a call of its own (no group of changes is
  // open), so the key may wait in memory until the keys are next read.
  void insert_key(std::int64_t tree, std::string_view key, Ref ref, bool may_hold = false) {
    if (next_seq_ >= kMaxSeq) throw RunError(err::kDbIo, label_ + ": no key numbers left");
    tree_written(tree);
    if (may_hold) {
      hold_key(tree, key, next_seq_, ref);
      ++next_seq_;
      meta_dirty_ = true;
      if (held_.size() >= kMaxHeldKeys || held_bytes_.size() >= kMaxHeldBytes) settle_keys();
      return;
    }
    Use u(*this, st_key_new_);
    u.i(1, tree).b(2, key).i(3, next_seq_).i(4, ref).run();
    added(Added::Kind::key, tree, 0, next_seq_, key);
    ++next_seq_;
    meta_dirty_ = true;
  }

  // ---- keys held back
  //
  // A bulk store inserts many keys one call at a time, each into the keys
  // table and its index by reference, at places all over both. Such keys
  // wait in memory instead, with their numbers already given, and go into
  // the table together, sorted by tree, key and number, so that consecutive
  // inserts meet the same pages: before anything reads or deletes keys of a
  // tree that has keys waiting, before a group of changes or a tree's
  // deletion (whose savepoint must not take them with it when undone), at
  // the commit and when too many wait. What a caller sees is the same either way. Every waiting
  // key has a higher number than any key of the table, so the first entry
  // (key, ref) found in the table is the first of the tree.
  struct HeldKey {
    std::uint64_t head[2];  // the key's first sixteen bytes as numbers (see key_head)
    std::int64_t seq;
    Ref ref;
    std::uint32_t at;   // in held_bytes_
    std::uint32_t len;
    std::uint32_t slot;  // the tree's place in held_trees_
  };
  // Eight bytes of a key from `from` on as a number, the first the highest,
  // zeros after a shorter key: two keys whose heads differ are in the order
  // of their heads, so sorting compares whole keys only when the heads are
  // equal (words padded in front share their first eight bytes).
  static std::uint64_t key_head(std::string_view key, std::size_t from) {
    if (from + 8 <= key.size()) {  // eight bytes at once, the first the highest
      std::uint64_t h;
      std::memcpy(&h, key.data() + from, 8);
      if constexpr (std::endian::native == std::endian::little) h = __builtin_bswap64(h);
      return h;
    }
    std::uint64_t h = 0;
    for (std::size_t i = from; i < from + 8; ++i)
      h = h << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    return h;
  }
  static constexpr std::size_t kMaxHeldKeys = std::size_t{1} << 18;
  static constexpr std::size_t kMaxHeldBytes = std::size_t{1} << 24;
  bool holds_inserts = false;  // hold_inserts() was called for the database
  std::vector<HeldKey> held_;
  std::string held_bytes_;
  std::vector<std::int64_t> held_trees_;  // the trees with keys waiting, as first met (a key's slot)

  void hold_key(std::int64_t tree, std::string_view key, std::int64_t seq, Ref ref) {
    auto t = std::find(held_trees_.begin(), held_trees_.end(), tree);
    if (t == held_trees_.end()) t = held_trees_.insert(t, tree);
    const auto slot = static_cast<std::uint32_t>(t - held_trees_.begin());
    const auto at = static_cast<std::uint32_t>(held_bytes_.size());  // below kMaxHeldBytes and one key
    held_bytes_.append(key);
    try {
      held_.push_back({{key_head(key, 0), key_head(key, 8)}, seq, ref, at, static_cast<std::uint32_t>(key.size()), slot});
    } catch (...) {
      held_bytes_.resize(at);
      throw;
    }
  }

  void drop_held_keys() noexcept {
    held_.clear();
    held_bytes_.clear();
    held_trees_.clear();
  }

  bool holds_keys_of(std::int64_t tree) const {
    return std::find(held_trees_.begin(), held_trees_.end(), tree) != held_trees_.end();
  }
  void settle_keys_of(std::int64_t tree) {
    if (holds_keys_of(tree)) settle_keys();
  }

  // Inserts the rows, many a statement (whose own work is paid once for
  // them: `many`, prepared when first needed, as most databases never
  // hold rows back), the rest with `one`. bind(use, first column, row)
  // binds a row's `columns` values.
  template <class Row, class Bind>
  void insert_many(Stmt& many, Stmt& one, std::string_view insert, std::string_view values, int columns,
                   const std::vector<Row>& rows, Bind&& bind) {
    constexpr std::size_t kRows = 64;  // 384 parameters at the most, below every SQLite's limit
    if (!many.get() && rows.size() >= kRows) {
      std::string sql = std::string(insert) + " VALUES" + std::string(values);
      for (std::size_t r = 1; r < kRows; ++r) sql += ", " + std::string(values);
      many.prepare(label_, db_, sql.c_str());
    }
    std::size_t i = 0;
    for (; i + kRows <= rows.size(); i += kRows) {
      Use u(*this, many);
      for (std::size_t r = 0; r < kRows; ++r) bind(u, static_cast<int>(r) * columns + 1, rows[i + r]);
      u.run();
    }
    for (; i < rows.size(); ++i) {
      Use u(*this, one);
      bind(u, 1, rows[i]);
      u.run();
    }
  }

  // Sorts [first, last) by insertion where that takes few moves (keys that
  // came nearly in order: numbers and references that grow, a few places
  // apart); false, the range in some other order, where it would take more.
  template <class It, class Less>
  static bool sort_nearly_sorted(It first, It last, Less less) {
    if (last - first < 2) return true;
    const auto limit = static_cast<std::size_t>(last - first) / 2;
    std::size_t moves = 0;
    for (It i = first + 1; i != last; ++i) {
      if (!less(*i, *(i - 1))) continue;
      auto v = std::move(*i);
      It j = i;
      do {
        *j = std::move(*(j - 1));
        --j;
        ++moves;
      } while (j != first && less(v, *(j - 1)));
      *j = std::move(v);
      if (moves > limit) return false;
    }
    return true;
  }

  // A waiting key as it is sorted: its heads, its length and its place in
  // held_, which is the order of the keys' numbers.
  struct SortKey {
    std::uint64_t head[2];
    std::uint32_t len;
    std::uint32_t at;  // in held_
  };

  // The waiting keys in the order of tree, key bytes and number. Each tree's
  // keys are put in its place, in the order they came, and then sorted by
  // key and place, by insertion where they came nearly in order (keys that
  // grow with the references stored): the trees are few, and a tree's keys
  // sort faster without them.
  std::vector<SortKey> held_in_order() const {
    const std::string_view bytes = held_bytes_;
    auto key_of = [&](const SortKey& k) { return bytes.substr(held_[k.at].at, k.len); };
    auto less = [&](const SortKey& a, const SortKey& b) {
      if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
      if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
      if (a.len > 16 || b.len > 16) {
        if (int c = key_of(a).compare(key_of(b)); c != 0) return c < 0;
      } else if (a.len != b.len) {  // the shorter one is a start of the other
        return a.len < b.len;
      }
      return a.at < b.at;
    };
    // Where each tree's keys begin, the trees in the order of their numbers.
    std::vector<std::uint32_t> slots(held_trees_.size());
    for (std::uint32_t i = 0; i < slots.size(); ++i) slots[i] = i;
    std::sort(slots.begin(), slots.end(), [&](std::uint32_t a, std::uint32_t b) { return held_trees_[a] < held_trees_[b]; });
    std::vector<std::size_t> count(held_trees_.size(), 0);
    for (const HeldKey& h : held_) ++count[h.slot];
    std::vector<std::size_t> from(held_trees_.size(), 0);
    std::size_t n = 0;
    for (std::uint32_t s : slots) {
      from[s] = n;
      n += count[s];
    }
    std::vector<SortKey> out(held_.size());
    std::vector<std::size_t> next = from;
    for (std::uint32_t i = 0; i < held_.size(); ++i) {
      const HeldKey& h = held_[i];
      out[next[h.slot]++] = {{h.head[0], h.head[1]}, h.len, i};
    }
    for (std::size_t s = 0; s < from.size(); ++s) {
      const auto first = out.begin() + static_cast<std::ptrdiff_t>(from[s]);
      const auto last = out.begin() + static_cast<std::ptrdiff_t>(next[s]);
      if (!sort_nearly_sorted(first, last, less)) std::sort(first, last, less);
    }
    return out;
  }

  // Writes the waiting keys into the table. When one cannot be written the
  // transaction is given up: the stores those keys belong to were not
  // flushed, and an index that missed some of them would be wrong.
  void settle_keys() {
    if (held_.empty()) return;
    stop_all_walks();
    const std::string_view bytes = held_bytes_;
    const std::vector<SortKey> order = held_in_order();  // nothing written yet when it fails
    try {
      // No row can clash (every number is new, no key is null), and a
      // statement that cannot be undone alone needs no copy of each page it
      // touches kept aside: OR IGNORE says so, and a failure half-way gives
      // up the whole transaction, as below.
      insert_many(st_keys_new_, st_key_new_, "INSERT OR IGNORE INTO keys(tree, key, seq, ref)", "(?, ?, ?, ?)", 4, order,
                  [&](Use& u, int col, const SortKey& k) {
                    const HeldKey& h = held_[k.at];
                    u.i(col, held_trees_[h.slot]).b(col + 1, bytes.substr(h.at, h.len)).i(col + 2, h.seq).i(col + 3, h.ref);
                  });
    } catch (...) {
      drop_held_keys();
      give_up_transaction();
    }
    drop_held_keys();
  }

  // In a catch: writing what was held failed. The transaction is given up:
  // the calls those writes belong to were reported done, and a file with
  // only some of them would be wrong.
  [[noreturn]] void give_up_transaction() {
    if (!in_txn_) throw;  // fail() gave the transaction up already, and said so
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    lose_transaction();
    try {
      throw;
    } catch (const RunError& e) {
      throw RunError(e.code(), e.detail() + " (changes since the last flush are lost)");
    }
  }

  // Inserts the entry unless the tree holds the key already; true when it did.
  bool insert_new_key(std::int64_t tree, std::string_view key, Ref ref) {
    if (!known_missing(tree, key)) {
      if (known_present(tree, key)) return false;
      settle_keys_of(tree);
      Use u(*this, st_key_exists_);
      u.i(1, tree).b(2, key);
      if (u.step()) {
        if (present_.size() >= kPresentKeys) present_.clear();
        present_.insert(present_probe_);
        return false;
      }
    }
    insert_key(tree, key, ref);
    return true;
  }

  // Keys found in their trees by insert_new_key, while no key has been
  // taken out since (a delete, a step undone, a transaction lost): a key
  // stays through inserts and commits, so a value met again (a record's
  // type, an author of many records) is not looked up again. Each entry is
  // the tree's id and the key; so many at the most.
  static constexpr std::size_t kPresentKeys = 1 << 14;
  bool known_present(std::int64_t tree, std::string_view key) {
    present_probe_.assign(reinterpret_cast<const char*>(&tree), sizeof tree);
    present_probe_.append(key.data(), key.size());
    return present_.count(present_probe_) > 0;
  }

  // The key a search found missing last, with the key generation of that
  // search: while no key has been written since and no transaction has
  // ended, it is missing still, and storing it when new needs no second
  // look-up (a record's identifying value, checked for a double and then
  // entered into its tree).
  void note_missing(std::int64_t tree, std::string_view key) {
    missing_.tree = tree;
    missing_.key.assign(key.data(), key.size());
    missing_.gen = key_gen_;
  }
  bool known_missing(std::int64_t tree, std::string_view key) const {
    return missing_.gen == key_gen_ && missing_.tree == tree && missing_.key == key;
  }

  // A pair search goes through the index by reference where the tree has
  // it, and along the entries of the key where it has not.
  Stmt& by_ref(std::int64_t tree, Stmt& indexed, Stmt& walked) { return tree > 0 ? indexed : walked; }

  // Entries of keys found before, the last few of them: inserts give
  // greater numbers, so a key's first entry stays its first, and a pair's
  // entry its entry, until a key is taken out (keys_taken_out).
  struct FoundEntry {
    bool valid = false;
    std::int64_t tree = 0;
    std::string key;
    Ref ref = 0;
    std::int64_t seq = 0;
  };
  class FoundEntries {
   public:
    // The entry of the key, with that reference where one is given.
    const FoundEntry* find(std::int64_t tree, std::string_view key, std::optional<Ref> ref = std::nullopt) const {
      for (const FoundEntry& f : slots_)
        if (f.valid && f.tree == tree && (!ref || f.ref == *ref) && f.key == key) return &f;
      return nullptr;
    }
    void note(std::int64_t tree, std::string_view key, Ref ref, std::int64_t seq) {
      FoundEntry& f = slots_[next_];
      next_ = (next_ + 1) % slots_.size();
      f.tree = tree;
      f.key.assign(key.data(), key.size());
      f.ref = ref;
      f.seq = seq;
      f.valid = true;
    }
    void forget() {
      for (FoundEntry& f : slots_) f.valid = false;
    }

   private:
    std::array<FoundEntry, 4> slots_;
    std::size_t next_ = 0;
  };
  // The pairs found (the cursors kept through a store are found again at
  // every statement), and the first entries of the keys an exact search
  // found (the key of a chain's name at every store).
  FoundEntries pairs_found_, firsts_found_;
  std::int64_t format_ = kFormat;  // the file's, read with the trees

  // Whatever is known of keys that are there may be wrong once a key can be
  // gone: a delete, a step undone, a transaction lost, the file read again,
  // a tree moved. The index groups met go with it.
  void keys_taken_out() {
    present_.clear();
    pairs_found_.forget();
    firsts_found_.forget();
    forget_groups();
  }

  // The cursor on the key's first entry when an exact search found it
  // before; false when the search has to be made.
  bool take_first_found(OpenTree& t, std::string_view key) {
    const FoundEntry* f = firsts_found_.find(t.tree_id, key);
    if (!f) return false;
    stop_walks(t);
    t.cur.key.assign(key.data(), key.size());
    t.cur.seq = f->seq;
    t.cur.ref = f->ref;
    t.cur.state = Cursor::State::on_entry;
    return true;
  }
  void note_first_found(const OpenTree& t) { firsts_found_.note(t.tree_id, t.cur.key, t.cur.ref, t.cur.seq); }

  std::optional<std::int64_t> find_key_ref(std::int64_t tree, std::string_view key, Ref ref) {
    if (const FoundEntry* f = pairs_found_.find(tree, key, ref)) return f->seq;
    std::optional<std::int64_t> seq = find_key_ref_stored(tree, key, ref);
    if (seq) pairs_found_.note(tree, key, ref, *seq);
    return seq;
  }

  std::optional<std::int64_t> find_key_ref_stored(std::int64_t tree, std::string_view key, Ref ref) {
    Stmt& st = by_ref(tree, st_key_find_ref_, st_key_find_ref_walk_);
    {
      Use u(*this, st);
      u.i(1, tree).b(2, key).i(3, ref);
      if (u.step()) return u.col_i(0);  // waiting keys come after it
    }
    if (!holds_keys_of(tree)) return std::nullopt;
    settle_keys();
    Use u(*this, st);
    u.i(1, tree).b(2, key).i(3, ref);
    if (!u.step()) return std::nullopt;
    return u.col_i(0);
  }

  std::vector<KeyEntry> key_entries(std::int64_t tree, std::string_view key, std::size_t limit) {
    settle_keys_of(tree);
    std::vector<KeyEntry> out;
    Use u(*this, st_key_entries_);
    u.i(1, tree).b(2, key).i(3, static_cast<std::int64_t>(limit));
    while (u.step()) out.push_back({u.col_i(0), u.col_ref(1)});
    return out;
  }

  std::vector<std::int64_t> key_ref_seqs(std::int64_t tree, std::string_view key, Ref ref) {
    settle_keys_of(tree);
    std::vector<std::int64_t> out;
    Use u(*this, by_ref(tree, st_key_ref_seqs_, st_key_ref_seqs_walk_));
    u.i(1, tree).b(2, key).i(3, ref);
    while (u.step()) out.push_back(u.col_i(0));
    return out;
  }

  std::vector<Ref> key_range_refs(std::int64_t tree, std::string_view from, std::string_view below, std::size_t limit) {
    settle_keys_of(tree);
    std::vector<Ref> out;
    Use u(*this, st_key_range_refs_);
    u.i(1, tree).b(2, from).b(3, below).i(4, static_cast<std::int64_t>(limit));
    while (u.step()) out.push_back(u.col_ref(0));
    return out;
  }

  std::vector<Ref> all_key_refs(std::int64_t tree) {
    settle_keys_of(tree);
    std::vector<Ref> out;
    Use u(*this, st_key_all_refs_);
    u.i(1, tree);
    while (u.step()) out.push_back(u.col_ref(0));
    return out;
  }

  std::int64_t count_keys(std::int64_t tree) {
    settle_keys_of(tree);
    Stmt s;
    s.prepare(label_, db_, "SELECT count(*) FROM keys WHERE tree = ?1");
    Use u(*this, s);
    u.i(1, tree);
    return u.step() ? u.col_i(0) : 0;
  }

  // Inside a step that adds, the removed entry is kept so that a failure
  // puts it back.
  void delete_key(std::int64_t tree, std::string_view key, std::int64_t seq, Ref ref) {
    keys_taken_out();
    settle_keys_of(tree);
    tree_written(tree);
    {
      Use u(*this, st_key_del_);
      u.i(1, tree).b(2, key).i(3, seq).run();
    }
    added(Added::Kind::key_removed, tree, static_cast<std::int64_t>(ref), seq, key);
  }

  enum class Seek { first, last, at_or_after };

  // Moves the cursor to the entry the seek finds; false (cursor unchanged)
  // when there is none.
  bool seek(OpenTree& t, Seek how, std::string_view key = {}) {
    settle_keys_of(t.tree_id);
    stop_walks(t);
    Stmt* st = how == Seek::first ? &st_key_first_ : how == Seek::last ? &st_key_last_ : &st_key_ge_;
    Use u(*this, *st);
    u.i(1, t.tree_id);
    if (how == Seek::at_or_after) u.b(2, key);
    if (!u.step()) return false;
    take_entry(t.cur, st->get());
    return true;
  }

  // Moves the cursor from its entry one step forward or backward; false
  // (cursor unchanged) at the end.
  bool walk(OpenTree& t, Step step) {
    settle_keys_of(t.tree_id);
    const bool forward = step == Step::forward;
    Walk& w = forward ? t.forward : t.backward;
    stop(forward ? t.backward : t.forward);
    if (!w.live || w.gen != key_gen_) {
      if (!w.st) {
        w.st = std::make_unique<Stmt>();
        w.st->prepare(label_, db_, forward ? "SELECT key, seq, ref FROM keys WHERE tree = ?1 AND (key, seq) > (?2, ?3) "
                                     "ORDER BY key, seq"
                                   : "SELECT key, seq, ref FROM keys WHERE tree = ?1 AND (key, seq) < (?2, ?3) "
                                     "ORDER BY key DESC, seq DESC");
      }
      sqlite3_stmt* s = w.st->get();
      sqlite3_reset(s);
      sqlite3_bind_int64(s, 1, t.tree_id);
      // Copied: the cursor's key changes while the walk runs.
      sqlite3_bind_blob64(s, 2, t.cur.key.data(), t.cur.key.size(), SQLITE_TRANSIENT);
      sqlite3_bind_int64(s, 3, t.cur.seq);
      w.live = true;
      w.gen = key_gen_;
    }
    sqlite3_stmt* s = w.st->get();
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
      take_entry(t.cur, s);
      return true;
    }
    sqlite3_reset(s);
    w.live = false;
    if (rc != SQLITE_DONE) fail(rc, "walking a B+tree failed");
    return false;
  }

  // ---- errors

  // An SQLite error. A failed read changes nothing; a failed change is
  // undone by its savepoint (begin_change). Only when SQLite has given up the
  // whole transaction itself (a full disk, an I/O error) are the changes
  // since the last flush gone, and the text says so.
  [[noreturn]] void fail(int rc, const std::string& what) {
    std::string msg = label_ + ": " + what + ": " + sqlite3_errmsg(db_);
    if (in_txn_ && sqlite3_get_autocommit(db_)) {
      lose_transaction();
      msg += " (changes since the last flush are lost)";
    }
    throw RunError(error_code(rc), msg);
  }

  // The transaction is gone: the in-memory state is read back from the file.
  void lose_transaction() noexcept {
    in_txn_ = false;
    read_buf_of_ = 0;
    known_links_.clear();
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

 private:
  // Binds, steps and resets one use of a statement.
  class Use {
   public:
    Use(Store& store, Stmt& st) : store_(store), s_(st.get()) {}
    ~Use() { sqlite3_reset(s_); }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

    Use& i(int col, std::int64_t v) {
      sqlite3_bind_int64(s_, col, v);
      return *this;
    }
    Use& null(int col) {
      sqlite3_bind_null(s_, col);
      return *this;
    }
    Use& b(int col, std::string_view v) {
      static const char empty = 0;
      sqlite3_bind_blob64(s_, col, v.empty() ? &empty : v.data(), v.size(), SQLITE_STATIC);
      return *this;
    }
    bool step() {
      int rc = sqlite3_step(s_);
      if (rc == SQLITE_ROW) return true;
      if (rc == SQLITE_DONE) return false;
      store_.fail(rc, std::string("\"") + sqlite3_sql(s_) + "\" failed");
    }
    void run() { step(); }
    std::int64_t col_i(int c) const { return sqlite3_column_int64(s_, c); }
    bool col_is_int(int c) const { return sqlite3_column_type(s_, c) == SQLITE_INTEGER; }
    Ref col_ref(int c) const { return static_cast<Ref>(sqlite3_column_int64(s_, c)); }
    std::string_view col_blob(int c) const {
      const void* p = sqlite3_column_blob(s_, c);
      int n = sqlite3_column_bytes(s_, c);
      return p ? std::string_view(static_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string_view();
    }

   private:
    Store& store_;
    sqlite3_stmt* s_;
  };

  ChainInfo& add_chain(std::int64_t id, std::string name, Ref first, Ref last) {
    ChainInfo& c = chains_by_name_[name];
    c.id = id;
    c.name = std::move(name);
    c.first = first;
    c.last = last;
    c.dirty = false;
    chains_by_id_[id] = &c;
    return c;
  }

  static void take_entry(Cursor& c, sqlite3_stmt* s) {
    const void* k = sqlite3_column_blob(s, 0);
    auto n = static_cast<std::size_t>(sqlite3_column_bytes(s, 0));
    if (k) c.key.assign(static_cast<const char*>(k), n);
    else c.key.clear();
    c.seq = sqlite3_column_int64(s, 1);
    c.ref = static_cast<Ref>(sqlite3_column_int64(s, 2));
    c.state = Cursor::State::on_entry;
  }

  void set_next(Ref ref, Ref next) {
    Use u(*this, st_set_next_);
    u.i(1, ref).i(2, next).run();
    if (auto it = known_links_.find(ref); it != known_links_.end()) it->second.next = next;
  }
  void set_prev(Ref ref, Ref prev) {
    Use u(*this, st_set_prev_);
    u.i(1, ref).i(2, prev).run();
    if (auto it = known_links_.find(ref); it != known_links_.end()) it->second.prev = prev;
  }

  void set_meta(const char* key, std::int64_t value) {
    Use u(*this, st_meta_set_);
    sqlite3_bind_text(st_meta_set_.get(), 1, key, -1, SQLITE_STATIC);
    u.i(2, value).run();
  }

  void prepare_all() {
    st_savepoint_.prepare(label_, db_, "SAVEPOINT call");
    st_release_.prepare(label_, db_, "RELEASE call");
    st_rollback_to_.prepare(label_, db_, "ROLLBACK TO call");
    st_meta_set_.prepare(label_, db_, "INSERT OR REPLACE INTO meta(key, value) VALUES(?1, ?2)");
    st_chain_new_.prepare(label_, db_, "INSERT INTO chains(name, first, last) VALUES(?1, 0, 0)");
    st_chain_set_.prepare(label_, db_, "UPDATE chains SET first = ?2, last = ?3 WHERE id = ?1");
    st_chain_del_.prepare(label_, db_, "DELETE FROM chains WHERE id = ?1");
    st_type_new_.prepare(label_, db_, "INSERT INTO types(sig) VALUES(?1)");
    st_type_del_.prepare(label_, db_, "DELETE FROM types WHERE id = ?1");
    st_term_new_.prepare(label_, db_, "INSERT INTO terms(ref, chain, prev, next, type, data) VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
    st_term_get_.prepare(label_, db_,
                         "SELECT ref, chain, prev, next, type, data FROM terms WHERE ref >= ?1 ORDER BY ref");
    st_term_links_.prepare(label_, db_, "SELECT chain, prev, next FROM terms WHERE ref = ?1");
    st_term_get_one_.prepare(label_, db_, "SELECT prev, next, type, data FROM terms WHERE ref = ?1");
    st_term_update_.prepare(label_, db_,
                            "UPDATE terms SET prev = coalesce(?2, prev), next = coalesce(?3, next), "
                            "type = coalesce(?4, type), data = coalesce(?5, data) WHERE ref = ?1");
    st_term_set_.prepare(label_, db_, "UPDATE terms SET type = ?2, data = ?3 WHERE ref = ?1");
    st_term_del_.prepare(label_, db_, "DELETE FROM terms WHERE ref = ?1");
    st_set_next_.prepare(label_, db_, "UPDATE terms SET next = ?2 WHERE ref = ?1");
    st_set_prev_.prepare(label_, db_, "UPDATE terms SET prev = ?2 WHERE ref = ?1");
    st_tree_new_.prepare(label_, db_, "INSERT INTO trees(name, keylen, ord) VALUES(?1, ?2, ?3)");
    st_tree_del_.prepare(label_, db_, "DELETE FROM trees WHERE id = ?1");
    st_keys_del_tree_.prepare(label_, db_, "DELETE FROM keys WHERE tree = ?1");
    st_key_new_.prepare(label_, db_, "INSERT INTO keys(tree, key, seq, ref) VALUES(?1, ?2, ?3, ?4)");
    st_key_exists_.prepare(label_, db_, "SELECT 1 FROM keys WHERE tree = ?1 AND key = ?2 LIMIT 1");
    // "tree > 0" as the index has it: the index serves only a statement
    // that says so in its text (a bound number would make SQLite prepare
    // the statement again at every use).
    st_key_find_ref_.prepare(
        label_, db_, "SELECT seq FROM keys WHERE tree > 0 AND tree = ?1 AND key = ?2 AND ref = ?3 ORDER BY seq LIMIT 1");
    st_key_find_ref_walk_.prepare(label_, db_,
                                  "SELECT seq FROM keys WHERE tree = ?1 AND key = ?2 AND ref = ?3 ORDER BY seq LIMIT 1");
    st_key_del_.prepare(label_, db_, "DELETE FROM keys WHERE tree = ?1 AND key = ?2 AND seq = ?3");
    st_key_entries_.prepare(label_, db_, "SELECT seq, ref FROM keys WHERE tree = ?1 AND key = ?2 ORDER BY seq LIMIT ?3");
    st_key_ref_seqs_.prepare(label_, db_,
                             "SELECT seq FROM keys WHERE tree > 0 AND tree = ?1 AND key = ?2 AND ref = ?3 ORDER BY seq");
    st_key_ref_seqs_walk_.prepare(label_, db_,
                                  "SELECT seq FROM keys WHERE tree = ?1 AND key = ?2 AND ref = ?3 ORDER BY seq");
    st_key_range_refs_.prepare(label_, db_,
                               "SELECT ref FROM keys WHERE tree = ?1 AND key >= ?2 AND key < ?3 ORDER BY key, seq LIMIT ?4");
    st_key_all_refs_.prepare(label_, db_, "SELECT ref FROM keys WHERE tree = ?1 ORDER BY key, seq");
    st_key_first_.prepare(label_, db_, "SELECT key, seq, ref FROM keys WHERE tree = ?1 ORDER BY key, seq LIMIT 1");
    st_key_last_.prepare(label_, db_,
                         "SELECT key, seq, ref FROM keys WHERE tree = ?1 ORDER BY key DESC, seq DESC LIMIT 1");
    st_key_ge_.prepare(label_, db_,
                       "SELECT key, seq, ref FROM keys WHERE tree = ?1 AND key >= ?2 ORDER BY key, seq LIMIT 1");
    // The pass's function sees this store's pass; it is not deterministic.
    int rc = sqlite3_create_function_v2(db_, "lumden_scan", 6, SQLITE_UTF8 | SQLITE_DIRECTONLY, &scan_, scan_row,
                                        nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throw_sqlite(db_, rc, label_ + ": cannot set up");
    st_scan_down_.prepare(label_, db_,
                          "SELECT ref FROM terms WHERE ref >= ?1 AND lumden_scan(ref, data, chain, prev, next, type) "
                          "ORDER BY ref");
    st_scan_up_.prepare(label_, db_,
                        "SELECT ref FROM terms WHERE ref <= ?1 AND lumden_scan(ref, data, chain, prev, next, type) "
                        "ORDER BY ref DESC");
  }

  template <class F>
  void query(const char* sql, F&& each) {
    Stmt s;
    s.prepare(label_, db_, sql);
    Use u(*this, s);
    while (u.step()) each(u);
  }

  // A counter of meta as stored: a whole number from 1 up to `limit` (below
  // it, so that the counter can still grow); anything else is a damaged file.
  std::int64_t counter(Use& u, std::string_view key, std::int64_t limit) {
    std::int64_t v = u.col_i(1);
    if (!u.col_is_int(1) || v < 1 || v >= limit) damaged_counter(key);
    return v;
  }

  [[noreturn]] void damaged_counter(std::string_view key) const {
    throw RunError(err::kDbDamaged, label_ + " is damaged: its counter \"" + std::string(key) + "\" is not as stored");
  }

  // Reads the state of the database: counters, chains, trees, types. Cursors of
  // open trees lose their place; trees that are gone lose their selectors.
  void load() {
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
      std::string_view k = u.col_blob(0);
      if (k == "next_ref") next_ref_ = static_cast<std::uint64_t>(counter(u, k, kMaxRef + 1));
      if (k == "next_seq") next_seq_ = counter(u, k, kMaxSeq);
    });
    if (next_ref_ < kFirstRef) next_ref_ = kFirstRef;
    // Every stored term has a reference below the next one (the terms are
    // found by their reference, so the largest is read at once).
    query("SELECT max(ref) FROM terms", [&](Use& u) {
      if (u.col_i(0) >= static_cast<std::int64_t>(next_ref_)) damaged_counter("next_ref");
    });
    query("SELECT id, name, first, last FROM chains", [&](Use& u) {
      add_chain(u.col_i(0), std::string(u.col_blob(1)), u.col_ref(2), u.col_ref(3));
    });
    query("SELECT id, sig FROM types", [&](Use& u) {
      std::string sig(u.col_blob(1));
      ids_by_sig_.emplace(sig, u.col_i(0));
      sigs_by_id_.emplace(u.col_i(0), sig);
    });
    load_trees();
  }

  // Reads the trees; trees that are gone lose their selectors, the cursors
  // of the others their place.
  void load_trees() {
    keys_taken_out();
    trees_.clear();
    query("SELECT value FROM meta WHERE key='format'", [&](Use& u) { format_ = u.col_i(0); });
    std::optional<std::string> dict;
    if (format_ >= 3) query("SELECT bytes FROM term_dict WHERE id = 1", [&](Use& u) { dict = std::string(u.col_blob(0)); });
    if (!dict) packer_.reset();
    else if (!packer_ || packer_->dictionary() != *dict) packer_ = std::make_unique<TermPacker>(std::move(*dict));
    // Every tree of a format-1 file is indexed by reference.
    const char* trees = format_ < 2   ? "SELECT id, name, keylen, ord, 1, 0 FROM trees"
                        : format_ < 3 ? "SELECT id, name, keylen, ord, by_ref, 0 FROM trees"
                                      : "SELECT id, name, keylen, ord, by_ref, packed FROM trees";
    query(trees, [&](Use& u) {
      const std::int64_t id = u.col_i(0);
      trees_.emplace(std::string(u.col_blob(1)), TreeInfo{id, static_cast<int>(u.col_i(2)), static_cast<int>(u.col_i(3)),
                                                          u.col_i(4) ? id : -id, u.col_i(5) != 0});
    });
    // A selector follows its tree to the number its entries are under now.
    for (auto it = open_trees.begin(); it != open_trees.end();) {
      const std::int64_t id = it->second.tree_id < 0 ? -it->second.tree_id : it->second.tree_id;
      auto t = std::find_if(trees_.begin(), trees_.end(), [id](const auto& e) { return e.second.id == id; });
      if (t == trees_.end()) {
        it = open_trees.erase(it);
      } else {
        it->second.tree_id = t->second.keys;
        it->second.packed = t->second.packed;
        ++it;
      }
    }
    ++key_gen_;
    for (auto& [id, t] : open_trees) {
      t.forward.live = t.backward.live = false;
      t.cur.state = Cursor::State::none;
    }
  }

  // Declared first: closed last, after every statement is finalized.
  DbHandle conn_;
  sqlite3* db_ = nullptr;
  std::string label_;
  bool in_txn_ = false;
  bool broken_ = false;
  bool recovering_ = false;
  // What a mutating call changed in memory, to put back when it fails.
  struct Undo {
    std::uint64_t next_ref = 0;
    std::int64_t next_seq = 0;
    bool meta_dirty = false;
    std::vector<ChainInfo> chains_before;
    std::vector<std::int64_t> chains_created;
    std::vector<std::int64_t> types_created;
    bool trees_changed = false;
    bool savepoint = false;  // taken in SQLite
    bool additions = false;  // undone by taking out what it added
    bool cannot_take_out = false;  // flushed half-way, or a write not logged
    std::vector<Added> added;
  };
  Undo undo_;
  int change_depth_ = 0;
  bool nested_failed_ = false;
  // The last step of a walk by chain_next or chain_prev.
  struct Probe {
    Ref at = 0;
    bool forward = true;
    std::uint64_t steps = 0;
    TermRow row;                // of `at`
    std::uint64_t changes = 0;  // chain_changes when it was read
  };
  Probe probe_;
  bool meta_dirty_ = false;
  std::uint64_t next_ref_ = kFirstRef;
  std::int64_t next_seq_ = 1;

  std::map<std::string, ChainInfo, std::less<>> chains_by_name_;
  std::unordered_map<std::int64_t, ChainInfo*> chains_by_id_;
  std::map<std::string, TreeInfo, std::less<>> trees_;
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
    bool live = false;  // st_term_get_ stands on the row of `at`
    Ref at = 0;
  } term_read_;
  struct LastRead {
    std::int64_t id = -1;  // a type's stored id, checked
    std::string name;      // the declared type's name
  } last_read_;

  Stmt st_savepoint_, st_release_, st_rollback_to_;
  Stmt st_meta_set_, st_chain_new_, st_chain_set_, st_chain_del_, st_type_new_, st_type_del_;
  Stmt st_term_new_, st_term_get_, st_term_links_, st_term_set_, st_term_del_, st_set_next_, st_set_prev_;
  Stmt st_terms_new_, st_term_get_one_, st_term_update_;
  Stmt st_tree_new_, st_tree_del_, st_keys_del_tree_;
  Stmt st_key_new_, st_keys_new_, st_key_find_ref_, st_key_find_ref_walk_, st_key_del_;
  Stmt st_key_entries_, st_key_ref_seqs_, st_key_ref_seqs_walk_, st_key_range_refs_, st_key_all_refs_, st_key_exists_;
  Stmt st_key_first_, st_key_last_, st_key_ge_;
  Stmt st_scan_down_, st_scan_up_;

 public:
  std::uint64_t key_generation() const { return key_gen_; }

 private:
  std::uint64_t key_gen_ = 0;  // grows with every write to a tree and every commit
  std::unordered_set<std::string> present_;
  std::string present_probe_;  // the entry known_present looked for last
  struct Missing {
    std::int64_t tree = -1;
    std::string key;
    std::uint64_t gen = 0;
  } missing_;
};

struct Session {
  std::shared_ptr<Store> store;
  std::string name;
  Place place;
  std::string path;  // canonical, for files
};

struct Registry {
  std::array<std::optional<Session>, 8> sessions;
  std::map<std::string, std::shared_ptr<Store>, std::less<>> memory;
  std::map<std::string, std::weak_ptr<Store>> files;  // open files by canonical path

  ~Registry() {
    for (auto& s : sessions) s.reset();
    memory.clear();
  }

  std::shared_ptr<Store> open_file_store(const std::string& path) {
    auto it = files.find(path);
    if (it == files.end()) return nullptr;
    auto st = it->second.lock();
    if (!st) files.erase(it);
    return st;
  }
};

Registry& reg() {
  static Registry r;
  return r;
}

std::optional<Session>& slot(DbSelector sel) {
  auto i = static_cast<std::size_t>(sel);
  if (i >= 8) throw RunError(err::kDbNotOpen, "no such database selector");
  return reg().sessions[i];
}

Store& store_of(DbSelector sel) {
  auto& s = slot(sel);
  if (!s) throw RunError(err::kDbNotOpen, std::string("database ") + selector_name(sel) + " is not open");
  return *s->store;
}

// The store with its transaction open, ready for reads and writes.
Store& active(DbSelector sel) {
  Store& st = store_of(sel);
  st.begin();
  return st;
}

// The store for a call that reads or writes the terms of chains: every such
// call but group_add takes its store here, so that what group_add holds in
// memory is in the file before the call meets it. Given a chain, only when
// that chain holds some (the records chain gets a record while the index
// groups are held).
Store& terms_store(DbSelector sel) {
  Store& st = active(sel);
  st.settle_terms();
  return st;
}
Store& terms_store(DbSelector sel, std::string_view chain) {
  Store& st = active(sel);
  st.settle_terms_of(chain);
  return st;
}

// Runs one mutating call on the store as its own savepoint: when it throws,
// what it did is undone and the rest of the transaction stays.
enum class Writes { several, one_statement, additions };

template <class F>
auto as_change(Store& st, F&& f, Writes writes = Writes::several) {
  struct Guard {
    Store& st;
    bool done = false;
    Guard(Store& s, Writes w) : st(s) {
      st.begin_change(w == Writes::one_statement ? Store::Guard::one_statement
                      : w == Writes::additions   ? Store::Guard::additions
                                                 : Store::Guard::savepoint);
    }
    ~Guard() {
      if (!done) st.undo_change();
    }
  } guard(st, writes);
  if constexpr (std::is_void_v<decltype(f())>) {
    f();
    st.end_change();
    guard.done = true;
  } else {
    auto result = f();
    st.end_change();
    guard.done = true;
    return result;
  }
}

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

// ---- Databases ------------------------------------------------------------

namespace {

void create_file(DbSelector sel, std::string_view name, Place place, bool scratch);

}  // namespace

void create(DbSelector sel, std::string_view name, Place place) {
  require_closed(sel);
  Registry& r = reg();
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
  Registry& r = reg();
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
  auto st = std::make_shared<Store>(std::move(db), label);
  r.files[path] = st;
  attach(sel, st, name, place, path);
}

}  // namespace

void open(DbSelector sel, std::string_view name, Place place) {
  require_closed(sel);
  Registry& r = reg();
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
  auto st = std::make_shared<Store>(std::move(db), label);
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

void limit_writes(std::string_view file, std::optional<std::uint64_t> bytes, WriteFault fault) {
  if (!bytes) {
    write_limit().reset();
    return;
  }
  install_limited_vfs();
  std::string name = os_path(file);
  if (auto slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
  write_limit() = WriteLimit{name, *bytes, fault == WriteFault::disk_full ? SQLITE_FULL : SQLITE_IOERR_WRITE};
}

bool is_open(DbSelector sel) { return slot(sel).has_value(); }

void flush(DbSelector sel) { store_of(sel).commit(); }

bool delete_db(std::string_view name, Place place) {
  Registry& r = reg();
  if (in_memory(place)) {
    auto it = r.memory.find(name);
    if (it == r.memory.end()) return false;
    if (it->second->users > 0) throw RunError(err::kDbOpen, "cannot delete " + memory_label(name) + ": it is open");
    r.memory.erase(it);
    return true;
  }
  if (r.open_file_store(canonical_path(name)))
    throw RunError(err::kDbOpen, "cannot delete " + file_label(name) + ": it is open");
  std::string sp = sqlite_path(name);
  bool removed = remove_file(sp);
  remove_file(sp + "-journal");
  return removed;
}

void copy(DbSelector sel, std::string_view name, Place place) {
  Store& src = store_of(sel);
  std::shared_ptr<Store> src_ptr = slot(sel)->store;
  src.commit();
  Registry& r = reg();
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
  Registry& r = reg();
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
  reg().memory.clear();
  if (first_error) throw *first_error;
}

std::vector<std::string> memory_names() {
  std::vector<std::string> out;
  for (const auto& [name, st] : reg().memory) out.push_back(name);
  return out;
}

// ---- Chains -----------------------------------------------------------------

namespace {

enum class Side { front, back };

// At the front or at the back of the chain, which its first term creates.
// A step that only adds (the term, its neighbour's link, perhaps the chain
// and the type): a failure takes out what it wrote, without the savepoint
// whose statements and copies of pages every store would pay for.
Ref insert_at_end(DbSelector sel, std::string_view chain, const TypeRef& type, const Term& term, Side side) {
  // An append of its own to a database that holds its inserts may wait in
  // memory, and so need not write what the chain holds first.
  const Store& held = store_of(sel);
  const bool may_hold = side == Side::back && held.holds_inserts && held.change_depth() == 0;
  Store& st = may_hold ? active(sel) : terms_store(sel, chain);
  return as_change(
      st,
      [&] {
        ChainInfo* c = st.find_chain(chain);
        if (!c) {
          encode_term(term, type);  // a wrong term must not leave a new, empty chain behind
          c = &st.chain_for_insert(chain);
        }
        return side == Side::front ? st.insert_term(*c, 0, c->first, type, term)
                                   : st.insert_term(*c, c->last, 0, type, term, may_hold);
      },
      Writes::additions);
}

}  // namespace

Ref chain_insertz(DbSelector sel, std::string_view chain, const TypeRef& type, const Term& term) {
  return insert_at_end(sel, chain, type, term, Side::back);
}

Ref chain_insertz_own(DbSelector sel, std::string_view chain, const TypeRef& type, FunctionRef<Term(Ref)> make) {
  Store& st = terms_store(sel, chain);
  return insert_at_end(sel, chain, type, make(st.coming_ref()), Side::back);
}

Ref chain_inserta(DbSelector sel, std::string_view chain, const TypeRef& type, const Term& term) {
  return insert_at_end(sel, chain, type, term, Side::front);
}

Ref chain_insertafter(DbSelector sel, std::string_view chain, const TypeRef& type, Ref after, const Term& term) {
  Store& st = terms_store(sel, chain);
  ChainInfo* c = st.find_chain(chain);
  auto r = st.links_of(after);
  if (!c || !r || r->chain != c->id)
    throw RunError(err::kBadRef, st.label() + ": no term " + std::to_string(after) + " in chain \"" +
                                     std::string(chain) + "\"");
  return as_change(st, [&] { return st.insert_term(*c, after, r->next, type, term); });
}

Term ref_term(DbSelector sel, Ref ref, const TypeRef& type) { return terms_store(sel).read_term(ref, type); }

std::string_view ref_bytes(DbSelector sel, Ref ref, const TypeRef& type) {
  return terms_store(sel).read_bytes(ref, type);
}

void term_replace(DbSelector sel, Ref ref, const TypeRef& type, const Term& term) {
  Store& st = terms_store(sel);
  as_change(st, [&] { st.replace_term(ref, type, term); },
            st.knows_type(type) ? Writes::one_statement : Writes::several);
}

void term_delete(DbSelector sel, std::string_view chain, Ref ref) {
  Store& st = terms_store(sel);
  ChainInfo* c = st.find_chain(chain);
  auto r = st.row(ref);
  if (!c || !r || r->chain != c->id)
    throw RunError(err::kBadRef, st.label() + ": no term " + std::to_string(ref) + " in chain \"" +
                                     std::string(chain) + "\"");
  as_change(st, [&] { st.delete_term(*c, ref, *r); });
}

std::optional<Ref> chain_first(DbSelector sel, std::string_view chain) {
  ChainInfo* c = terms_store(sel, chain).find_chain(chain);
  if (!c || !c->first) return std::nullopt;
  return c->first;
}

std::optional<Ref> chain_last(DbSelector sel, std::string_view chain) {
  ChainInfo* c = terms_store(sel, chain).find_chain(chain);
  if (!c || !c->last) return std::nullopt;
  return c->last;
}

std::optional<Ref> chain_next(DbSelector sel, Ref ref) { return terms_store(sel).neighbour(ref, Step::forward); }

std::optional<Ref> chain_prev(DbSelector sel, Ref ref) { return terms_store(sel).neighbour(ref, Step::backward); }

bool chain_terms(DbSelector sel, std::string_view chain, const TypeRef& type, Yield<const Term&, Ref> yield) {
  Store& st = terms_store(sel);
  std::shared_ptr<Store> keep = slot(sel)->store;  // alive even if the callback closes the selector
  ChainInfo* c = st.find_chain(chain);
  if (!c) return false;
  struct Guard {
    Store& st;
    explicit Guard(Store& s) : st(s) { ++st.enumerations; }
    ~Guard() {
      if (--st.enumerations == 0) st.tombstones.clear();
    }
  } guard(st);
  const std::int64_t chain_id = c->id;
  const std::string name = c->name;
  // References only grow: a term with one from `until` on came during the
  // walk and is not this walk's. No chain holds more terms than references
  // were handed out, so more steps than that (over the old terms, or over
  // new ones in a row) are links that loop.
  const std::uint64_t until = st.next_ref();
  std::uint64_t steps = 0;
  std::uint64_t skipped = 0;
  Ref cur = c->first;
  Ref from = 0;         // the term delivered just before
  bool linked = true;   // and nothing changed the links since: cur must link back to it
  while (cur) {
    if (cur >= until) {
      if (++skipped > st.next_ref() - until || (!st.row(cur) && !st.tombstones.count(cur)))
        st.damaged_chain(name, cur);
      cur = st.successor(cur);
      linked = false;
      continue;
    }
    if (++steps > until) st.damaged_chain(name, cur);
    skipped = 0;
    TermRow links;
    Term t;
    try {
      t = st.read_term(cur, type, &links);
    } catch (const RunError& e) {
      if (e.code() == err::kBadRef) st.damaged_chain(name, cur);
      throw;
    }
    if (links.chain != chain_id || (linked && links.prev != from)) st.damaged_chain(name, cur);
    std::uint64_t changes = st.chain_changes;
    if (yield(t, cur)) return true;
    auto& s = slot(sel);
    if (!s || s->store != keep)
      throw RunError(err::kDbNotOpen, std::string("database ") + selector_name(sel) + " was closed");
    terms_store(sel);
    linked = st.chain_changes == changes;
    from = cur;
    cur = linked ? links.next : st.successor(cur);
  }
  return false;
}

bool chain_scan(DbSelector sel, Ref from, bool down, const TypeRef& type,
                Yield<Ref, std::optional<std::string_view>> yield) {
  return terms_store(sel).scan(from, down, type, yield);
}

void chain_delete(DbSelector sel, std::string_view chain) {
  Store& st = terms_store(sel);
  if (ChainInfo* c = st.find_chain(chain)) as_change(st, [&] { st.delete_chain(*c); });
}

std::vector<std::string> chain_names(DbSelector sel) { return store_of(sel).chain_names(); }

std::uint64_t chain_version(DbSelector sel) {
  const auto& s = slot(sel);  // asked at every goal of a proof: one look-up
  return s ? s->store->content_version : 0;
}

// ---- Changes made as one ----------------------------------------------------------

ChangeScope::ChangeScope(DbSelector sel, Undo undo) : sel_(sel) {
  Store& st = active(sel);
  st.settle_keys();  // before the step: undoing it undoes nothing held before it
  st.begin_change(undo == Undo::additions ? Store::Guard::additions : Store::Guard::savepoint);
  open_ = true;
}

ChangeScope::~ChangeScope() {
  if (!open_ || !is_open(sel_)) return;
  store_of(sel_).undo_change();
}

void ChangeScope::commit() {
  if (!open_) return;
  open_ = false;
  store_of(sel_).end_scope();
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

// ---- B+trees ----------------------------------------------------------------

namespace {

// Whether a tree operation begins the database's transaction or takes the
// store as it is (closing a tree, and the looks at its settings, its key
// count and its cursor, which change nothing).
enum class Txn { begin, as_is };

// A tree selector whose database is closed is stale like any other. The
// session is looked up once: every key call of a store comes through here.
Store& tree_store(DbSelector sel, Txn txn = Txn::begin) {
  auto& s = slot(sel);
  if (!s)
    throw RunError(err::kBadTree, std::string("B+tree selector is not open: database ") + selector_name(sel) +
                                      " is closed");
  Store& st = *s->store;
  if (txn == Txn::begin) st.begin();  // as active() does
  return st;
}

OpenTree& open_tree(Store& st, DbSelector sel, BtSelector bt) {
  auto it = st.open_trees.find(bt.id);
  if (it == st.open_trees.end() || it->second.owner != sel)
    throw RunError(err::kBadTree, std::string("B+tree selector is not open on ") + selector_name(sel));
  return it->second;
}

BtSelector register_tree(Store& st, DbSelector sel, const TreeInfo& t) {
  if (next_bt_id == 0) throw RunError(err::kBadTree, "B+tree selectors exhausted");
  BtSelector bt{next_bt_id++};
  st.open_trees.emplace(bt.id, OpenTree{sel, t.keys, t.keylen, t.order, t.packed, Cursor{}, Walk{}, Walk{}});
  return bt;
}

// The key as the tree stores it: cut to its key length, and packed where
// the tree packs its keys (valid until the next call).
std::string_view cut(std::string_view key, const OpenTree& t) {
  key = key.substr(0, static_cast<std::size_t>(t.keylen));
  if (!t.packed) return key;
  static std::string packed;
  pack_key(key, packed);
  return packed;
}

}  // namespace

BtSelector bt_create(DbSelector sel, std::string_view name, int keylen, int order) {
  Store& st = active(sel);
  if (keylen < 1 || order < 1)
    throw RunError(err::kBadTree, "B+tree \"" + std::string(name) + "\": key length and order must be positive");
  if (st.find_tree(name)) throw RunError(err::kTreeExists, st.label() + ": B+tree \"" + std::string(name) + "\" exists");
  if (next_bt_id == 0) throw RunError(err::kBadTree, "B+tree selectors exhausted");
  const TreeInfo& t = as_change(st, [&]() -> const TreeInfo& { return st.create_tree(name, keylen, order); });
  return register_tree(st, sel, t);
}

BtSelector bt_open(DbSelector sel, std::string_view name) {
  Store& st = active(sel);
  const TreeInfo* t = st.find_tree(name);
  if (!t) throw RunError(err::kNoSuchTree, st.label() + ": no B+tree \"" + std::string(name) + "\"");
  return register_tree(st, sel, *t);
}

void bt_close(DbSelector sel, BtSelector bt) {
  Store& st = tree_store(sel, Txn::as_is);
  open_tree(st, sel, bt);
  st.open_trees.erase(bt.id);
}

void bt_delete(DbSelector sel, std::string_view name) {
  Store& st = active(sel);
  if (!st.find_tree(name)) throw RunError(err::kNoSuchTree, st.label() + ": no B+tree \"" + std::string(name) + "\"");
  st.settle_keys();  // before the savepoint, as for a group of changes
  as_change(st, [&] { st.delete_tree(name); });
}

void pack_terms(DbSelector sel, std::string_view dictionary) {
  Store& st = active(sel);
  as_change(st, [&] { st.pack_terms(dictionary); });
}

void bt_pack_keys(DbSelector sel, BtSelector bt) {
  Store& st = active(sel);
  TreeInfo* t = st.tree_of(open_tree(st, sel, bt).tree_id);
  if (!t || t->packed) return;
  st.settle_keys();  // a waiting key would count as none
  as_change(st, [&] { st.pack_tree_keys(*t); });
}

void bt_index_refs(DbSelector sel, BtSelector bt, bool keep) {
  Store& st = active(sel);
  TreeInfo* t = st.tree_of(open_tree(st, sel, bt).tree_id);
  if (!t || t->keys == (keep ? t->id : -t->id)) return;
  st.settle_keys();  // the waiting keys carry the number the entries move from
  as_change(st, [&] { st.index_tree_by_ref(*t, keep); });
}

std::vector<std::string> bt_names(DbSelector sel) { return store_of(sel).tree_names(); }

int bt_keylen(DbSelector sel, BtSelector bt) { return open_tree(tree_store(sel, Txn::as_is), sel, bt).keylen; }
int bt_order(DbSelector sel, BtSelector bt) { return open_tree(tree_store(sel, Txn::as_is), sel, bt).order; }
std::int64_t bt_key_count(DbSelector sel, BtSelector bt) {
  Store& st = tree_store(sel, Txn::as_is);
  return st.count_keys(open_tree(st, sel, bt).tree_id);
}

void group_add(DbSelector sel, BtSelector bt, std::string_view key, std::string_view chain, const TypeRef& type,
               Ref ref, const GroupForm& form) {
  Store& st = tree_store(sel);
  OpenTree& t = open_tree(st, sel, bt);
  std::string_view k = cut(key, t);
  as_change(
      st,
      [&] {
        ChainInfo* c = st.find_chain(chain);
        if (!c) c = &st.chain_for_insert(chain);
        st.add_to_group(t, k, *c, type, ref, form);
      },
      Writes::additions);
}

void key_insert(DbSelector sel, BtSelector bt, std::string_view key, Ref ref) {
  Store& st = tree_store(sel);
  OpenTree& t = open_tree(st, sel, bt);
  const bool may_hold = st.holds_inserts && st.change_depth() == 0;
  as_change(st, [&] { st.insert_key(t.tree_id, cut(key, t), ref, may_hold); }, Writes::one_statement);
}

void hold_inserts(DbSelector sel) { store_of(sel).holds_inserts = true; }

bool key_insert_new(DbSelector sel, BtSelector bt, std::string_view key, Ref ref) {
  Store& st = tree_store(sel);
  OpenTree& t = open_tree(st, sel, bt);
  return as_change(st, [&] { return st.insert_new_key(t.tree_id, cut(key, t), ref); }, Writes::one_statement);
}

void key_delete(DbSelector sel, BtSelector bt, std::string_view key, Ref ref) {
  Store& st = tree_store(sel);
  OpenTree& t = open_tree(st, sel, bt);
  std::string_view k = cut(key, t);
  auto seq = st.find_key_ref(t.tree_id, k, ref);
  if (!seq)
    throw RunError(err::kKeyNotFound, st.label() + ": the B+tree holds no key \"" +
                                          std::string(key.substr(0, static_cast<std::size_t>(t.keylen))) + "\" with " +
                                          std::to_string(ref));
  as_change(st, [&] { st.delete_key(t.tree_id, k, *seq, ref); }, Writes::one_statement);
}

std::optional<Ref> key_search(DbSelector sel, BtSelector bt, std::string_view key) {
  Store& st = tree_store(sel);
  OpenTree& t = open_tree(st, sel, bt);
  std::string_view k = cut(key, t);
  if (st.take_first_found(t, k)) return t.cur.ref;
  if (!st.seek(t, Store::Seek::at_or_after, k)) {
    t.cur.state = Cursor::State::past_end;
    st.note_missing(t.tree_id, k);
    return std::nullopt;
  }
  if (t.cur.key != k) {
    st.note_missing(t.tree_id, k);
    return std::nullopt;
  }
  st.note_first_found(t);
  return t.cur.ref;
}

std::uint64_t keys_generation(DbSelector sel) { return is_open(sel) ? store_of(sel).key_generation() : 0; }

std::vector<KeyEntry> key_entries(DbSelector sel, BtSelector bt, std::string_view key, std::size_t limit) {
  Store& st = tree_store(sel);
  OpenTree& t = open_tree(st, sel, bt);
  return st.key_entries(t.tree_id, cut(key, t), limit);
}

std::vector<std::int64_t> key_ref_positions(DbSelector sel, BtSelector bt, std::string_view key, Ref ref) {
  Store& st = tree_store(sel);
  OpenTree& t = open_tree(st, sel, bt);
  return st.key_ref_seqs(t.tree_id, cut(key, t), ref);
}

std::vector<Ref> key_prefix_refs(DbSelector sel, BtSelector bt, std::string_view prefix, std::size_t limit) {
  Store& st = tree_store(sel);
  OpenTree& t = open_tree(st, sel, bt);
  std::string from(cut(prefix, t));
  // Every key that begins with the prefix sorts below the prefix followed
  // by the greatest byte, as the key's next byte is less or the key ends.
  std::string below = from + '\xff';
  const std::string_view cut_prefix = prefix.substr(0, static_cast<std::size_t>(t.keylen));
  if (t.packed && !cut_prefix.empty() && cut_prefix.back() == ' ') {
    // A packed prefix that ends in a run of n spaces: the keys that begin
    // with it have a run of n or more there, whatever follows, and so a
    // count from n to 255 - n.
    const auto n = static_cast<unsigned char>(from.back());
    from.back() = static_cast<char>(n);
    below = from.substr(0, from.size() - 1) + static_cast<char>(256 - n);
  }
  return st.key_range_refs(t.tree_id, from, below, limit);
}

std::vector<Ref> key_refs(DbSelector sel, BtSelector bt) {
  Store& st = tree_store(sel);
  return st.all_key_refs(open_tree(st, sel, bt).tree_id);
}

bool key_search_ref(DbSelector sel, BtSelector bt, std::string_view key, Ref ref) {
  Store& st = tree_store(sel);
  OpenTree& t = open_tree(st, sel, bt);
  std::string_view k = cut(key, t);
  auto seq = st.find_key_ref(t.tree_id, k, ref);
  Store::stop_walks(t);
  if (!seq) {
    t.cur.state = Cursor::State::none;
    return false;
  }
  t.cur.state = Cursor::State::on_entry;
  t.cur.key.assign(k.data(), k.size());
  t.cur.seq = *seq;
  t.cur.ref = ref;
  return true;
}

namespace {

std::optional<Ref> key_end(DbSelector sel, BtSelector bt, Store::Seek end) {
  Store& st = tree_store(sel);
  OpenTree& t = open_tree(st, sel, bt);
  if (!st.seek(t, end)) {
    t.cur.state = Cursor::State::none;
    return std::nullopt;
  }
  return t.cur.ref;
}

}  // namespace

std::optional<Ref> key_first(DbSelector sel, BtSelector bt) { return key_end(sel, bt, Store::Seek::first); }

std::optional<Ref> key_last(DbSelector sel, BtSelector bt) { return key_end(sel, bt, Store::Seek::last); }

std::optional<Ref> key_next(DbSelector sel, BtSelector bt) {
  Store& st = tree_store(sel);
  OpenTree& t = open_tree(st, sel, bt);
  bool found = false;
  switch (t.cur.state) {
    case Cursor::State::none:
    case Cursor::State::before_start:
      found = st.seek(t, Store::Seek::first);
      break;
    case Cursor::State::on_entry:
      found = st.walk(t, Step::forward);
      break;
    case Cursor::State::past_end:
      break;
  }
  if (!found) {
    t.cur.state = Cursor::State::past_end;
    return std::nullopt;
  }
  return t.cur.ref;
}

std::optional<Ref> key_prev(DbSelector sel, BtSelector bt) {
  Store& st = tree_store(sel);
  OpenTree& t = open_tree(st, sel, bt);
  bool found = false;
  switch (t.cur.state) {
    case Cursor::State::none:
      return std::nullopt;
    case Cursor::State::before_start:
      break;
    case Cursor::State::on_entry:
      found = st.walk(t, Step::backward);
      break;
    case Cursor::State::past_end:
      found = st.seek(t, Store::Seek::last);
      break;
  }
  if (!found) {
    t.cur.state = Cursor::State::before_start;
    return std::nullopt;
  }
  return t.cur.ref;
}

std::optional<std::pair<std::string, Ref>> key_current(DbSelector sel, BtSelector bt) {
  Store& st = tree_store(sel, Txn::as_is);
  OpenTree& t = open_tree(st, sel, bt);
  if (t.cur.state != Cursor::State::on_entry) return std::nullopt;
  return std::make_pair(t.packed ? unpack_key(t.cur.key) : t.cur.key, t.cur.ref);
}

}  // namespace lumden::extdb
