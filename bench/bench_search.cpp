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
// Each in storage format 1 (names with every record) and 2 (names once).
//   bench_search                     100,000 records
//   bench_search --records=10000     a shorter run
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

// The Template dialog's OK with the example; gives the title shown in the
// Browse dialog, "" when the Template dialog came back.
std::string search(const Example& example) {
  std::string shown;
  records::RecordDialogs& d = records::record_dialogs();
  d.browse_create = [&] {
    shown = records::get_val("title");
    return true;
  };
  d.template_create = [] {
    records::open_db();
    return true;
  };
  app_state().replace_all(t::f("w_mode", {t::s("search")}));
  records::open_db();  // as the Template dialog holds it
  rec_form().clear_all();
  for (const auto& [name, value] : example.fields) rec_form().add("value", {t::s(name), t::s(value)});
  records::proc_templ();
  while (records::db_is_open()) records::close_db();
  return shown;
}

void run(benchmark::State& state, const Example& example, const std::string& expected) {
  prepare(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::string shown = search(example);
    if (shown != expected) state.SkipWithError(("the search showed \"" + shown + "\"").c_str());
  }
  state.counters["records/s"] = benchmark::Counter(
      static_cast<double>(g_records) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SearchMatchNearTheEnd(benchmark::State& state) {
  const int n = g_records - 10;
  run(state, {{{"title", "*number " + std::to_string(n) + " of*"}}},
      "Title number " + std::to_string(n) + " of the benchmark");
}

void BM_SearchNoMatch(benchmark::State& state) {
  run(state, {{{"authors", "author 1*"}, {"year", "1950<2019"}, {"title", "*no such title*"}}}, "");
}

BENCHMARK(BM_SearchMatchNearTheEnd)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNoMatch)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench::run_main(argc, argv, g_records);
  records::record_dialogs() = records::RecordDialogs{};
  return 0;
}
