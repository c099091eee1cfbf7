// Reading ahead changes how many reads a pass over a file makes, never what
// it reads: the rows in either order and from any place, what another
// connection committed in between, and what the reading connection itself
// wrote into the file in the middle of its transaction.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "runtime/read_ahead.h"
#include "support/temp_dir.h"

namespace lumden::testing {
namespace {

class Connection {
 public:
  Connection(const std::string& file, const char* vfs) {
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs), SQLITE_OK);
  }
  ~Connection() { sqlite3_close_v2(db_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  sqlite3* db() const { return db_; }

  void exec(const std::string& sql) { ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql; }
  // Each row of the query as its columns' texts joined by "|".
  std::vector<std::string> rows(const std::string& sql) {
    std::vector<std::string> out;
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::string row;
      for (int k = 0; k < sqlite3_column_count(st); ++k) {
        if (k) row += '|';
        const auto* text = sqlite3_column_text(st, k);
        row.append(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(st, k)));
      }
      out.push_back(std::move(row));
    }
    EXPECT_EQ(sqlite3_finalize(st), SQLITE_OK) << sql;
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

// A file of a few hundred pages whose rows differ in length, so that rows
// lie across pages and the file ends inside a chunk.
void fill(const std::string& file) {
  Connection c(file, nullptr);
  c.exec("CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT)");
  c.exec("BEGIN");
  for (int k = 0; k < 3000; ++k)
    c.exec("INSERT INTO t VALUES(" + std::to_string(k) + ", '" + std::string(10 + (k * 37) % 700, 'a' + k % 26) + "')");
  c.exec("COMMIT");
}

const std::vector<std::string> kQueries = {
    "SELECT id, v FROM t ORDER BY id",
    "SELECT id, v FROM t ORDER BY id DESC",
    "SELECT id, v FROM t WHERE id >= 1234 ORDER BY id",
    "SELECT id, length(v) FROM t WHERE id % 97 = 3",
};

TEST(ReadAhead, APassReadsWhatTheFileHoldsAndWhatChangedMeanwhile) {
  TempDir dir;
  const std::string file = dir.file("t.db");
  fill(file);
  Connection plain(file, nullptr);
  Connection reader(file, read_ahead::vfs_name());
  reader.exec("PRAGMA cache_size=8");  // pages come from the file, not from the cache
  read_ahead::set(reader.db(), true);
  for (const std::string& q : kQueries) EXPECT_EQ(reader.rows(q), plain.rows(q)) << q;

  // What another connection commits between two passes over the same rows.
  const std::string some = "SELECT id, v FROM t WHERE id BETWEEN 2000 AND 2100 ORDER BY id";
  reader.rows(some);
  plain.exec("UPDATE t SET v = id || ' changed ' || v WHERE id BETWEEN 1900 AND 2200");
  plain.exec("INSERT INTO t VALUES(5000, 'appended')");
  for (const std::string& q : {some, kQueries[0], kQueries[1]}) EXPECT_EQ(reader.rows(q), plain.rows(q)) << q;

  // The reader's own change, which its small cache writes into the file
  // before the commit (pushed out by the rows looked up one by one), read
  // back in the same transaction.
  reader.exec("BEGIN");
  reader.rows(some);
  reader.exec("UPDATE t SET v = upper(v) || ' and more' WHERE id BETWEEN 2000 AND 2100");
  reader.rows("SELECT v FROM t WHERE id IN (1, 301, 602, 903, 1204, 1505, 2506, 2807)");
  const std::vector<std::string> during = reader.rows(some);
  reader.exec("COMMIT");
  EXPECT_EQ(during, plain.rows(some));
  ASSERT_EQ(during.size(), 101u);
  EXPECT_EQ(during[1], "2001|2001 CHANGED " + std::string(10 + 2001 * 37 % 700, 'A' + 2001 % 26) + " and more");

  // Off again: the same.
  read_ahead::set(reader.db(), false);
  for (const std::string& q : kQueries) EXPECT_EQ(reader.rows(q), plain.rows(q)) << q;
}

// The reads that reach the file system under the one that reads ahead.
int g_reads = 0;
sqlite3_io_methods g_counting_io;
const sqlite3_io_methods* g_real_io = nullptr;

int counting_open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* out) {
  auto* real = static_cast<sqlite3_vfs*>(vfs->pAppData);
  const int rc = real->xOpen(real, name, f, flags, out);
  if (f->pMethods) {
    g_real_io = f->pMethods;
    g_counting_io = *f->pMethods;
    g_counting_io.xRead = [](sqlite3_file* file, void* b, int n, sqlite3_int64 o) {
      ++g_reads;
      return g_real_io->xRead(file, b, n, o);
    };
    f->pMethods = &g_counting_io;
  }
  return rc;
}

TEST(ReadAhead, AReadThatGoesOnFromTheLastTakesTheNextPagesWithIt) {
  TempDir dir;
  const std::string file = dir.file("t.db");
  fill(file);
  sqlite3_vfs* before = sqlite3_vfs_find(nullptr);
  static sqlite3_vfs counting = *before;
  counting.zName = "counting";
  counting.pAppData = before;
  counting.xOpen = counting_open;
  sqlite3_vfs_register(&counting, 1);
  auto reads = [&](bool ahead) {
    Connection reader(file, read_ahead::vfs_name());
    reader.exec("PRAGMA cache_size=8");
    read_ahead::set(reader.db(), ahead);
    g_reads = 0;
    reader.rows(kQueries[0]);
    return g_reads;
  };
  const int page_by_page = reads(false);
  const int ahead = reads(true);
  sqlite3_vfs_register(before, 1);
  sqlite3_vfs_unregister(&counting);
  EXPECT_GT(page_by_page, 250);
  EXPECT_LT(ahead * 8, page_by_page) << ahead;
}

}  // namespace
}  // namespace lumden::testing
