/*
 * Takes a closed database file back one format at a time by running SQL scripts on it. Each call
 * of run_sql opens its own connection, registers the two decoding functions the scripts use, runs
 * the script and closes again. An output string makes the run a read-only query, and without one
 * it changes the file. The later step builds on the earlier, so a file bound for format 1 passes
 * through format 2 first.
 */
#include "support/earlier_format.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <lz4.h>

namespace lumden::testing {
namespace {

// unpacked(data, dictionary): a packed term's bytes as they were encoded
// (their length, then an LZ4 block that may copy from the dictionary).
void unpacked(sqlite3_context* ctx, int, sqlite3_value** v) {
  const auto* in = static_cast<const char*>(sqlite3_value_blob(v[0]));
  const int n = sqlite3_value_bytes(v[0]);
  int at = 0;
  std::size_t size = 0;
  // The length is stored seven bits to a byte, lowest first, and a set top bit means more follow:
  // AC 02 gives 44 + (2 << 7) = 300. The loop leaves at on the first byte of the LZ4 block.
  for (int shift = 0; at < n; shift += 7) {
    const auto c = static_cast<unsigned char>(in[at++]);
    size |= static_cast<std::size_t>(c & 0x7F) << shift;
    if (!(c & 0x80)) break;
  }
  std::string out(size, '\0');
  const int got = LZ4_decompress_safe_usingDict(in + at, out.data(), n - at, static_cast<int>(size),
                                                static_cast<const char*>(sqlite3_value_blob(v[1])), sqlite3_value_bytes(v[1]));
  if (got != static_cast<int>(size)) return sqlite3_result_error(ctx, "not a packed term", -1);
  sqlite3_result_blob(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

// unpacked_key(key): a packed key with its runs of spaces as they were
// (a space, then the run's length n, or 255 - n).
void unpacked_key(sqlite3_context* ctx, int, sqlite3_value** v) {
  const auto* in = static_cast<const unsigned char*>(sqlite3_value_blob(v[0]));
  const int n = sqlite3_value_bytes(v[0]);
  std::string out;
  for (int i = 0; i < n; ++i) {
    // Both ways of writing a run decode alike: a space then 3, or a space then 252 (255 - 252),
    // gives three spaces. A space as the last byte has no length after it and adds nothing.
    if (in[i] != ' ') out.push_back(static_cast<char>(in[i]));
    else if (++i < n) out.append(in[i] < 128 ? in[i] : 255 - in[i], ' ');
  }
  sqlite3_result_blob(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

void run_sql(const std::string& file, const char* sql, std::string* out) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, out ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  sqlite3_create_function_v2(db, "unpacked", 2, SQLITE_UTF8, nullptr, unpacked, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "unpacked_key", 1, SQLITE_UTF8, nullptr, unpacked_key, nullptr, nullptr, nullptr);
  // Puts each column on a line of its own, with - for NULL, so a count of one arrives as 1 and a
  // newline, the text to_earlier_format compares with. Returning 0 lets sqlite3_exec go on to the
  // next row.
  auto each = [](void* to, int n, char** values, char**) {
    for (int i = 0; i < n; ++i) *static_cast<std::string*>(to) += std::string(values[i] ? values[i] : "-") + "\n";
    return 0;
  };
  char* msg = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, out ? +each : nullptr, out, &msg), SQLITE_OK) << (msg ? msg : "") << " in " << sql;
  sqlite3_free(msg);
  // A script that failed after its BEGIN still has its transaction open here, and closing the
  // connection rolls it back.
  sqlite3_close(db);
}

}  // namespace

void to_earlier_format(const std::string& file, int format) {
  std::string tables;
  run_sql(file, "SELECT count(*) FROM sqlite_master WHERE name = 'term_dict'", &tables);
  // The order inside the script matters: terms are unpacked while term_dict still exists, and keys
  // while trees still has its packed column. A negative type marks a packed term, so -3 becomes 3
  // as its data is unpacked.
  if (tables == "1\n")
    run_sql(file,
            "BEGIN; UPDATE terms SET data = unpacked(data, (SELECT bytes FROM term_dict WHERE id = 1)), type = -type "
            "WHERE type < 0; DROP TABLE term_dict; UPDATE keys SET key = unpacked_key(key) WHERE abs(tree) IN "
            "(SELECT id FROM trees WHERE packed = 1); ALTER TABLE trees DROP COLUMN packed; "
            "UPDATE meta SET value = 2 WHERE key = 'format'; COMMIT;",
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
