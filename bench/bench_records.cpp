// Adding records: ten properties each, in each of the three storage formats,
// with the doubles check on the title and value dictionaries for five of the
// properties (two of them lists), into a record file on disk. Reports
// records per second; the file is closed (committed) inside the timing.
//
// Beside them the peer (BM_SqlitePeerAdd): the same records into an SQLite
// file through its C API, in one transaction, each checked for a double by
// its title and its values of the five indexed fields (each item of a list)
// inserted into an indexed table of dictionary keys.
//
//   bench_records                    10,000 records per format
//   bench_records --records=100000   the full run
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "record_bench.h"
#include "records/record_file.h"
#include "records/record_state.h"
#include "records/storage.h"
#include "runtime/paths.h"
#include "runtime/text.h"
#include "terms/shared_state.h"
#include "scratch_dir.h"

using namespace lumden;

namespace {

int g_records = 10000;

const char* const kSettings =
    "has_dic(\"authors\")\nhas_dic(\"title\")\nhas_dic(\"keywords\")\nhas_dic(\"year\")\n"
    "has_dic(\"organization\")\nprop_type(\"authors\",\"list\")\nprop_type(\"keywords\",\"list\")\n"
    "dic_case(\"title\",\"lower\")\nident(\"title\")\nimp_chk_double_flag\nimp_nonstop_flag\n";

void BM_AddRecords(benchmark::State& state) {
  const int format = static_cast<int>(state.range(0));
  const bench::ScratchDir scratch("records");
  const std::string dir = scratch.dir();
  for (auto _ : state) {
    state.PauseTiming();
    bench::fresh_record_db(dir, kSettings);
    db_settings().add("db_format", {t::i(format)});
    state.ResumeTiming();

    records::open_db();
    for (int n = 0; n < g_records; ++n) {
      bench::put_form(n);
      if (!records::add_rec()) state.SkipWithError("a record was refused as a double");
    }
    records::close_db();
  }
  state.counters["records/s"] =
      benchmark::Counter(static_cast<double>(g_records) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

// The peer's keys of the form's record: tree and key, each list item apart,
// the title's key in small letters as the title's dic_case asks.
void peer_keys(std::vector<std::pair<std::string, std::string>>& keys) {
  keys.clear();
  for (const char* field : {"authors", "title", "keywords", "year", "organization"}) {
    const std::string value = records::get_val(field);
    if (std::string(field) == "authors" || std::string(field) == "keywords") {
      std::size_t at = 0;
      for (std::size_t sep; (sep = value.find("; ", at)) != std::string::npos; at = sep + 2)
        keys.emplace_back(field, value.substr(at, sep - at));
      keys.emplace_back(field, value.substr(at));
    } else {
      keys.emplace_back(field, std::string(field) == "title" ? text::to_lower(value) : value);
    }
  }
}

void BM_SqlitePeerAdd(benchmark::State& state) {
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("lumden_bench_records_" + std::to_string(::getpid()))).string() + "/";
  std::filesystem::create_directories(dir);
  const std::string file = dir + "peer.db";
  std::vector<std::pair<std::string, std::string>> keys;
  for (auto _ : state) {
    std::filesystem::remove(file);
    bench::SqlitePeer peer(file);
    std::string create = "CREATE TABLE recs(id INTEGER PRIMARY KEY";
    std::string insert = "INSERT INTO recs VALUES(NULL";
    for (const char* c : bench::kPeerColumns) {
      create += std::string(", ") + c + " TEXT";
      insert += ", ?";
    }
    peer.exec(create + ")");
    peer.exec("CREATE TABLE dict(tree TEXT, key TEXT, rec INTEGER)");
    peer.exec("CREATE INDEX dict_key ON dict(tree, key)");
    peer.exec("BEGIN");
    sqlite3_stmt* add = peer.prepare(insert + ")");
    sqlite3_stmt* key = peer.prepare("INSERT INTO dict VALUES(?1, ?2, ?3)");
    sqlite3_stmt* dup = peer.prepare("SELECT 1 FROM dict WHERE tree = 'title' AND key = ?1");
    for (int n = 0; n < g_records; ++n) {
      bench::put_form(n);  // the values, as the other side takes them
      peer_keys(keys);
      sqlite3_bind_text(dup, 1, keys[2].second.data(), static_cast<int>(keys[2].second.size()), SQLITE_STATIC);
      if (sqlite3_step(dup) == SQLITE_ROW) state.SkipWithError("a record was refused as a double");
      sqlite3_reset(dup);
      bench::SqlitePeer::bind_form(add, 1);
      if (sqlite3_step(add) != SQLITE_DONE) peer.fail("insert");
      sqlite3_reset(add);
      const sqlite3_int64 id = sqlite3_last_insert_rowid(peer.db());
      for (const auto& [tree, k] : keys) {
        sqlite3_bind_text(key, 1, tree.data(), static_cast<int>(tree.size()), SQLITE_STATIC);
        sqlite3_bind_text(key, 2, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
        sqlite3_bind_int64(key, 3, id);
        if (sqlite3_step(key) != SQLITE_DONE) peer.fail("key");
        sqlite3_reset(key);
      }
    }
    sqlite3_finalize(add);
    sqlite3_finalize(key);
    sqlite3_finalize(dup);
    peer.exec("COMMIT");
  }
  state.counters["records/s"] =
      benchmark::Counter(static_cast<double>(g_records) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  std::filesystem::remove_all(dir);
}

BENCHMARK(BM_AddRecords)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SqlitePeerAdd)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return bench::run_main(argc, argv, g_records); }
