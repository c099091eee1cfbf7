// Reports of 100,000 marked records (ten properties each, two of them
// lists) from a record file on disk, as Report>Generate report writes them:
// the file named, the marks walked in their order, every record loaded and
// written, the file closed.
//
//   BM_Report/4   the table (the figure docs/benchmarks.md gives)
//   BM_Report/2   the text with the record text
//   BM_Report/5   the bibliographic references
//
// Beside them the peer (BM_SqlitePeerReport/N): the same records as rows of
// an SQLite table (filled once, before any timing), their marks in a table
// of their own, walked in mark order
// through SQLite's C API (a join on the record's key) and written by a plain
// C++ writer of the same layout; its file is checked to be byte for byte the
// report's.
//
//   bench_reports                   100,000 records
//   bench_reports --records=10000   a shorter run
//   bench_reports --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
//                 --benchmark_report_aggregates_only=true   medians, the two sides in turn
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
    if (!import::rep_gen(static_cast<import::ReportKind>(state.range(0)))) state.SkipWithError("no report written");
  }
  std::string bytes;
  read_file(port.file, bytes);
  state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
  state.counters["records/s"] = benchmark::Counter(
      static_cast<double>(g_records) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  set_ui(nullptr);
}

// ---- The peer ---------------------------------------------------------------------

// The records in an SQLite file with every record marked, in the order of
// the record file's marks, once.
std::string peer_file() {
  static const std::string file = [] {
    const std::string f = bench_dir() + "peer.db";
    std::filesystem::create_directories(bench_dir());
    std::filesystem::remove(f);
    bench::SqlitePeer peer(f);
    peer.fill(g_records);
    peer.exec("CREATE TABLE marks(num INTEGER PRIMARY KEY, rec INTEGER NOT NULL)");
    peer.exec("INSERT INTO marks(num, rec) SELECT id + 1, id FROM recs ORDER BY id");
    return f;
  }();
  return file;
}

// A text as a text file holds it: each line feed as CR LF.
void put(std::string& out, std::string_view text) {
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
}

// The column's text, "" for SQL NULL.
std::string_view col(sqlite3_stmt* st, int k) {
  const unsigned char* p = sqlite3_column_text(st, k);
  return p ? std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(st, k)))
           : std::string_view();
}

// Writes the report of the kind as the benchmark's settings lay it out.
[[gnu::noinline]] void peer_report(int kind, const std::string& file) {
  bench::SqlitePeer peer(peer_file());
  sqlite3_stmt* st = peer.prepare(
      "SELECT r.authors, r.title, r.source, r.year, r.keywords, r.organization, r.address "
      "FROM marks m JOIN recs r ON r.id = m.rec ORDER BY m.num");
  std::FILE* f = std::fopen(file.c_str(), "wb");
  std::string out, line;
  long counter = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    const std::string_view authors = col(st, 0), title = col(st, 1), source = col(st, 2), year = col(st, 3),
                           keywords = col(st, 4), organization = col(st, 5), address = col(st, 6);
    line.clear();
    ++counter;
    if (kind == 4) {
      if (counter == 1) line += "\"Keywords\"\t\"authors\"\t\"title\"\t\"source\"\t\"year\"\t\"Organization\"\t\"Address\"\n";
      line += "\t\"";
      line += title;
      line += "\"\t\"";
      line += source;
      line += "\"\t";
      if (year.size() < 4) line.append(4 - year.size(), ' ');
      line += year;
      line += "\t\"";
      line += organization;
      line += "\"\t\"";
      line += address;
      line += "\"\n";
    } else if (kind == 2) {
      if (counter > 1) line += '\n';
      const std::pair<const char*, std::string_view> fields[] = {{"authors", authors}, {"title", title},
                                                                 {"source", source},   {"year", year},
                                                                 {"keywords", keywords}, {"organization", organization},
                                                                 {"address", address}};
      for (const auto& [name, value] : fields) {
        line += name;
        line += ": ";
        line += value;
        line += '\n';
      }
      line += "Text:\n\n";
    } else if (kind == 5) {
      line += std::to_string(counter);
      line += ". ";
      line += authors;
      line += "  ";
      line += title;
      line += " //";
    }
    put(out, line);
    if (out.size() > (1 << 16)) {
      std::fwrite(out.data(), 1, out.size(), f);
      out.clear();
    }
  }
  std::fwrite(out.data(), 1, out.size(), f);
  std::fclose(f);
  sqlite3_finalize(st);
}

void BM_SqlitePeerReport(benchmark::State& state) {
  prepare();
  peer_file();  // filled before the timing, as the record file is
  const int kind = static_cast<int>(state.range(0));
  const std::string file = bench_dir() + "peer_report.txt";
  for (auto _ : state) peer_report(kind, file);
  // The same text as the report's.
  ReportUi port;
  port.file = bench_dir() + "check.txt";
  set_ui(&port);
  delete_file(port.file);
  import::rep_gen(static_cast<import::ReportKind>(kind));
  set_ui(nullptr);
  std::string ours, theirs;
  read_file(port.file, ours);
  read_file(file, theirs);
  if (ours != theirs) state.SkipWithError("the peer's file is not the report's");
  state.counters["MB"] = static_cast<double>(theirs.size()) / 1e6;
  state.counters["records/s"] = benchmark::Counter(
      static_cast<double>(g_records) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Report)->Arg(4)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqlitePeerReport)->Arg(4)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench::run_main(argc, argv, g_records);
  return 0;
}
