#include "support/earlier_format.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <zlib.h>

namespace lumden::testing {
namespace {

// unpacked(data, dictionary): a packed term's bytes as they were encoded.
void unpacked(sqlite3_context* ctx, int, sqlite3_value** v) {
  std::string out(1 << 16, '\0');
  z_stream z{};
  inflateInit2(&z, -15);
  inflateSetDictionary(&z, static_cast<const Bytef*>(sqlite3_value_blob(v[1])), static_cast<uInt>(sqlite3_value_bytes(v[1])));
  z.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(sqlite3_value_blob(v[0])));
  z.avail_in = static_cast<uInt>(sqlite3_value_bytes(v[0]));
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = inflate(&z, Z_FINISH);
  out.resize(z.total_out);
  inflateEnd(&z);
  if (rc != Z_STREAM_END) return sqlite3_result_error(ctx, "not a packed term", -1);
  sqlite3_result_blob(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

void run_sql(const std::string& file, const char* sql, std::string* out) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, out ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  sqlite3_create_function_v2(db, "unpacked", 2, SQLITE_UTF8, nullptr, unpacked, nullptr, nullptr, nullptr);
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

void to_earlier_format(const std::string& file, int format) {
  std::string tables;
  run_sql(file, "SELECT count(*) FROM sqlite_master WHERE name = 'term_dict'", &tables);
  if (tables == "1\n")
    run_sql(file,
            "BEGIN; UPDATE terms SET data = unpacked(data, (SELECT bytes FROM term_dict WHERE id = 1)), type = -type "
            "WHERE type < 0; DROP TABLE term_dict; UPDATE meta SET value = 2 WHERE key = 'format'; COMMIT;",
            nullptr);
  if (format >= 2) return;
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
