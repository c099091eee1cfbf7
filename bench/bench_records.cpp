// Adding records: ten properties each, in each of the three storage formats,
// with the doubles check on the title and value dictionaries for five of the
// properties (two of them lists), into a record file on disk. Reports
// records per second; the file is closed (committed) inside the timing.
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

BENCHMARK(BM_AddRecords)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return bench::run_main(argc, argv, g_records); }
