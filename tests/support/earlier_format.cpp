#include "support/earlier_format.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace lumden::testing {
namespace {

void run_sql(const std::string& file, const char* sql, std::string* out) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, out ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  auto each = [](void* to, int n, char** values, char**) {
    for (int i = 0; i < n; ++i) *static_cast<std::string*>(to) += std::string(values[i] ? values[i] : "-") + "\n";
    return 0;
  };
  char* msg = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, out ? +each : nullptr, out, &msg), SQLITE_OK) << (msg ? msg : "") << " in " << sql;
  sqlite3_free(msg);
  sqlite3_close(db);
}

}  // namespace

void to_earlier_format(const std::string& file) {
  run_sql(file,
          "BEGIN; UPDATE keys SET tree = -tree WHERE tree < 0; ALTER TABLE trees DROP COLUMN by_ref; "
          "DROP INDEX keys_by_ref; CREATE INDEX keys_by_ref ON keys(tree, key, ref); "
          "UPDATE meta SET value = 1 WHERE key = 'format'; COMMIT;",
          nullptr);
}

std::string db_layout(const std::string& file) {
  std::string out;
  run_sql(file, "SELECT value FROM meta WHERE key = 'format'; SELECT sql FROM sqlite_master ORDER BY rowid;", &out);
  return out;
}

}  // namespace lumden::testing
