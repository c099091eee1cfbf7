// Search by example over a record file on disk of 100,000 records (ten
// properties each, two of them lists), as the Template dialog's OK runs it:
// a full pass down chain "general", reading and testing every record.
//
//   BM_SearchMatchNearTheEnd  a wildcard example that only the record
//                             99,990 matches: the Browse dialog opens on it
//   BM_SearchNoMatch          a list pattern, a number interval and a
//                             wildcard, the last failing on every record:
//                             the whole chain, then the Template dialog again
//
// Each in storage format 1 (names with every record) and 2 (names once),
// beside the peer: the same records as rows of an SQLite table in a file of
// its own, searched with LIKE by a full scan through SQLite's C API
// (BM_SqliteLike*: the first row of the title pattern; the list pattern as
// the text's start or an item's start, the interval with BETWEEN, the title).
// Each pass opens and closes its file, as the search does.
//   bench_search                     100,000 records
//   bench_search --records=10000     a shorter run
//   bench_search --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
//                --benchmark_report_aggregates_only=true   medians, the two sides in turn
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "record_bench.h"
#include "records/record_file.h"
#include "records/record_state.h"
#include "records/storage.h"
#include "records/walk.h"
#include "runtime/paths.h"
#include "terms/shared_state.h"
#include "scratch_dir.h"

using namespace lumden;

namespace {

int g_records = 100000;

const char* const kSettings =
    "prop_type(\"authors\",\"list\")\nprop_type(\"keywords\",\"list\")\n"
    "comparison(\"year\",\"re\",\"interval\")\n";

// The run's own directory, made at the first use and removed at the exit.
const std::string& bench_dir() {
  static const bench::ScratchDir scratch("search");
  static const std::string dir = scratch.dir();
  return dir;
}

// A fresh program with the record file of the format filled once per format.
void prepare(int format) {
  static int filled = 0;
  const std::string dir = bench_dir();
  reset_all_state();
  app_state().add("exe_dir", {t::s(dir)});
  records::put_db_name(dir + "bench" + std::to_string(format) + ".dba");
  db_settings().consult_text(kSettings, "bench");
  db_settings().add("db_format", {t::i(format)});
  if (filled & (1 << format)) return;
  std::filesystem::create_directories(dir);
  records::new_db();
  for (int n = 0; n < g_records; ++n) {
    bench::put_form(n);
    records::add_rec();
  }
  records::close_db();
  filled |= 1 << format;
}

struct Example {
  std::vector<std::pair<std::string, std::string>> fields;
};

// The record dialogs: the Template dialog opens the record file, the Browse
// dialog takes the title of the record it shows.
class TheDialogs final : public records::RecordDialogs {
 public:
  explicit TheDialogs(std::string& shown) : shown_(shown) { records::set_record_dialogs(this); }
  ~TheDialogs() override { records::set_record_dialogs(nullptr); }
  bool template_create() override {
    records::open_db();
    return true;
  }
  bool browse_create() override {
    shown_ = records::get_val("title");
    return true;
  }

 private:
  std::string& shown_;
};

// The Template dialog's OK with the example; gives the title shown in the
// Browse dialog, "" when the Template dialog came back.
std::string search(const Example& example) {
  std::string shown;
  TheDialogs dialogs(shown);
  app_state().replace_all(t::f("w_mode", {t::s("search")}));
  records::open_db();  // as the Template dialog holds it
  rec_form().clear_all();
  for (const auto& [name, value] : example.fields) rec_form().add("value", {t::s(name), t::s(value)});
  records::proc_templ();
  while (records::db_is_open()) records::close_db();
  return shown;
}

// One pass over the records in each iteration; the pass gives what it found.
template <class Pass>
void passes(benchmark::State& state, const std::string& expected, Pass pass) {
  for (auto _ : state) {
    std::string found = pass();
    if (found != expected) state.SkipWithError(("the pass found \"" + found + "\"").c_str());
  }
  state.counters["records/s"] = benchmark::Counter(
      static_cast<double>(g_records) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void run(benchmark::State& state, const Example& example, const std::string& expected) {
  prepare(static_cast<int>(state.range(0)));
  passes(state, expected, [&] { return search(example); });
}

void BM_SearchMatchNearTheEnd(benchmark::State& state) {
  const int n = g_records - 10;
  run(state, {{{"title", "*number " + std::to_string(n) + " of*"}}},
      "Title number " + std::to_string(n) + " of the benchmark");
}

void BM_SearchNoMatch(benchmark::State& state) {
  run(state, {{{"authors", "author 1*"}, {"year", "1950<2019"}, {"title", "*no such title*"}}}, "");
}

// The peer's file, filled once.
std::string peer_file() {
  static const std::string file = [] {
    const std::string f = bench_dir() + "peer.db";
    std::filesystem::create_directories(bench_dir());
    std::filesystem::remove(f);
    bench::SqlitePeer(f).fill(g_records);
    return f;
  }();
  return file;
}

// Opens the peer's file, runs the query, gives the first row's first column
// ("" without a row).
std::string peer_query(const std::string& sql) {
  bench::SqlitePeer peer(peer_file());
  sqlite3_stmt* st = peer.prepare(sql);
  std::string first;
  if (sqlite3_step(st) == SQLITE_ROW) first = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  return first;
}

void peer_run(benchmark::State& state, const std::string& sql, const std::string& expected) {
  peer_file();
  passes(state, expected, [&] { return peer_query(sql); });
}

void BM_SqliteLikeNearTheEnd(benchmark::State& state) {
  const std::string n = std::to_string(g_records - 10);
  peer_run(state, "SELECT title FROM recs WHERE title LIKE '%number " + n + " of%'",
           "Title number " + n + " of the benchmark");
}

void BM_SqliteLikeNoMatch(benchmark::State& state) {
  peer_run(state,
           "SELECT title FROM recs WHERE (authors LIKE 'author 1%' OR authors LIKE '%; author 1%') "
           "AND CAST(year AS REAL) BETWEEN 1950 AND 2019 AND title LIKE '%no such title%'",
           "");
}

BENCHMARK(BM_SearchMatchNearTheEnd)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteLikeNearTheEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNoMatch)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteLikeNoMatch)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench::run_main(argc, argv, g_records);
  return 0;
}
