// Importing a tagged text file ("#name: value" lines, a text per record)
// into a record file on disk, with the doubles check on the title and value
// dictionaries for the title and the authors. Reports records per second;
// the run opens and closes (commits) the record file inside the timing.
//
//   bench_import                     10,000 records
//   bench_import --records=100000    the full run
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "record_bench.h"
#include "import/import.h"
#include "records/record_state.h"
#include "runtime/paths.h"
#include "terms/shared_state.h"
#include "scratch_dir.h"

using namespace lumden;

namespace {

int g_records = 10000;

const char* const kSettings =
    "imp_fldnst_val(\"#\")\nimp_vsl_flag\nprop_type(\"authors\",\"list\")\n"
    "has_dic(\"title\")\nhas_dic(\"authors\")\nident(\"title\")\nimp_chk_double_flag\nimp_nonstop_flag\n"
    "conversion(\"date\",\"date\")\nconv_date_par(10,7,4,4,2,1,2,\"%s-%s-%s\")\n";

std::string tagged_file(int records) {
  std::string out;
  for (int n = 0; n < records; ++n) {
    const std::string k = std::to_string(n);
    out += "#record\n#TI: Title number " + k + " of the benchmark\n";
    out += "#authors: Author " + std::to_string(n % 5000) + "; Author " + std::to_string((n * 7) % 5000) + "\n";
    out += "#source: Journal of Tests, vol. " + std::to_string(n % 40) + "\n";
    out += "#date: 0" + std::to_string(1 + n % 9) + ".03.19" + std::to_string(50 + n % 50) + "\n";
    out += "#text:\nThe text of record " + k + ",\nwritten on two lines.\n";
  }
  return out;
}

void BM_ImportTagged(benchmark::State& state) {
  const bench::ScratchDir scratch("import");
  const std::string dir = scratch.dir();
  write_file(dir + "in.txt", tagged_file(g_records));
  write_file(dir + "f_syn.thr", "field_syn(\"ti\",\"title\")\n");
  for (auto _ : state) {
    state.PauseTiming();
    bench::fresh_record_db(dir, kSettings);
    state.ResumeTiming();
    if (import::import_files({dir + "in.txt"}) != g_records) state.SkipWithError("records were not stored");
  }
  state.counters["records/s"] =
      benchmark::Counter(static_cast<double>(g_records) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ImportTagged)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return bench::run_main(argc, argv, g_records); }
