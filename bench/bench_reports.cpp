// Reports of 100,000 marked records (ten properties each, two of them
// lists) from a record file on disk, as Report>Generate report writes them:
// the file named, the marks walked in their order, every record loaded and
// written, the file closed.
//
//   BM_Report/4   the table (the figure docs/benchmarks.md gives)
//   BM_Report/2   the text with the record text
//   BM_Report/5   the bibliographic references
//
//   bench_reports                   100,000 records
//   bench_reports --records=10000   a shorter run
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "import/report.h"
#include "record_bench.h"
#include "records/record_file.h"
#include "records/storage.h"
#include "runtime/paths.h"
#include "runtime/ui_port.h"
#include "terms/shared_state.h"
#include "scratch_dir.h"

using namespace lumden;

namespace {

int g_records = 100000;

const char* const kSettings =
    "repfield(\"authors\")\nrepfield(\"title\")\nrepfield(\"source\")\nrepfield(\"year\")\nrepfield(\"date\")\n"
    "repfield(\"keywords\")\nrepfield(\"organization\")\nrepfield(\"address\")\n"
    "prop_type(\"authors\",\"list\")\nprop_type(\"keywords\",\"list\")\n";

// The run's own directory, made at the first use and removed at the exit.
const std::string& bench_dir() {
  static const bench::ScratchDir scratch("reports");
  static const std::string dir = scratch.dir();
  return dir;
}

// The port answers the report's file dialog with the report file.
class ReportUi : public SilentUi {
 public:
  std::string file;
  std::string new_file_name(const std::string&, const std::vector<FileFilter>&, const std::string&) override {
    return file;
  }
};

// A fresh program with the record file filled and every record marked, once.
void prepare() {
  static bool filled = false;
  const std::string dir = bench_dir();
  reset_all_state();
  app_state().add("exe_dir", {t::s(dir)});
  records::put_db_name(dir + "bench.dba");
  db_settings().consult_text(kSettings, "bench");
  if (filled) return;
  std::filesystem::create_directories(dir);
  records::new_db();
  for (int n = 0; n < g_records; ++n) {
    bench::put_form(n);
    records::add_rec();
  }
  records::set_selection();
  records::close_db();
  filled = true;
}

void BM_Report(benchmark::State& state) {
  prepare();
  ReportUi port;
  port.file = bench_dir() + "report.txt";
  set_ui(&port);
  for (auto _ : state) {
    delete_file(port.file);
    if (!import::rep_gen(static_cast<int>(state.range(0)))) state.SkipWithError("no report written");
  }
  std::string bytes;
  read_file(port.file, bytes);
  state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
  state.counters["records/s"] = benchmark::Counter(
      static_cast<double>(g_records) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  set_ui(nullptr);
}

BENCHMARK(BM_Report)->Arg(4)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench::run_main(argc, argv, g_records);
  return 0;
}
