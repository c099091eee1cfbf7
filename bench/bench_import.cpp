// Importing a tagged text file ("#name: value" lines, a text per record)
// into a record file on disk, with the doubles check on the title and value
// dictionaries for the title and the authors. Reports records per second;
// the run opens and closes (commits) the record file inside the timing.
//
// Beside it the peer (BM_PeerImportTagged): a plain C++ reader of the same
// file (field names through the same thesaurus, the date turned round the
// same way, the text lines gathered) that stores each record into an SQLite
// file through its C API in one transaction, checked for a double by its
// title, its title and authors (each author) put into an indexed table of
// dictionary keys. And the Python peer (BM_PythonPeerImportTagged): the same
// reading and storing written in Python 3 with its sqlite3 module
// (import_peer.py), started once per run; its time is the script's own, from
// reading the file to the commit, without the interpreter's start.
//
//   bench_import                     10,000 records
//   bench_import --records=100000    the full run
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "record_bench.h"
#include "import/import.h"
#include "records/record_state.h"
#include "runtime/paths.h"
#include "runtime/text.h"
#include "terms/shared_state.h"
#include "scratch_dir.h"
#include "swipl_run.h"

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

// The record being read by the peer.
struct PeerRecord {
  std::string title, authors, source, date, text;
  bool any = false;
};

// "dd.mm.yyyy" as the date conversion of the settings gives it: "yyyy-mm-dd".
std::string peer_date(const std::string& v) {
  if (v.size() != 10) return v;
  return v.substr(6, 4) + "-" + v.substr(3, 2) + "-" + v.substr(0, 2);
}

std::string trimmed(std::string_view v) {
  std::size_t a = v.find_first_not_of(" \t");
  if (a == std::string_view::npos) return "";
  std::size_t b = v.find_last_not_of(" \t\r");
  return std::string(v.substr(a, b - a + 1));
}

void BM_PeerImportTagged(benchmark::State& state) {
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("lumden_bench_import_" + std::to_string(::getpid()))).string() + "/";
  std::filesystem::create_directories(dir);
  write_file(dir + "in.txt", tagged_file(g_records));
  const std::string db = dir + "peer.db";
  int stored = 0;
  for (auto _ : state) {
    std::filesystem::remove(db);
    stored = 0;
    std::string bytes;
    read_file(dir + "in.txt", bytes);
    bench::SqlitePeer peer(db);
    peer.exec("CREATE TABLE recs(id INTEGER PRIMARY KEY, type TEXT, title TEXT, authors TEXT, source TEXT, "
              "date TEXT, text TEXT)");
    peer.exec("CREATE TABLE dict(tree TEXT, key TEXT, rec INTEGER)");
    peer.exec("CREATE INDEX dict_key ON dict(tree, key)");
    peer.exec("BEGIN");
    sqlite3_stmt* add = peer.prepare("INSERT INTO recs VALUES(NULL, 'text', ?1, ?2, ?3, ?4, ?5)");
    sqlite3_stmt* key = peer.prepare("INSERT INTO dict VALUES(?1, ?2, ?3)");
    sqlite3_stmt* dup = peer.prepare("SELECT 1 FROM dict WHERE tree = 'title' AND key = ?1");
    auto bind = [](sqlite3_stmt* st, int k, const std::string& v) {
      sqlite3_bind_text(st, k, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
    };
    auto put_key = [&](const char* tree, const std::string& k, sqlite3_int64 id) {
      sqlite3_bind_text(key, 1, tree, -1, SQLITE_STATIC);
      bind(key, 2, k);
      sqlite3_bind_int64(key, 3, id);
      if (sqlite3_step(key) != SQLITE_DONE) peer.fail("key");
      sqlite3_reset(key);
    };
    PeerRecord rec;
    auto store = [&] {
      if (!rec.any) return;
      bind(dup, 1, rec.title);
      const bool twice = sqlite3_step(dup) == SQLITE_ROW;
      sqlite3_reset(dup);
      if (!twice) {
        bind(add, 1, rec.title);
        bind(add, 2, rec.authors);
        bind(add, 3, rec.source);
        bind(add, 4, rec.date);
        bind(add, 5, rec.text);
        if (sqlite3_step(add) != SQLITE_DONE) peer.fail("insert");
        sqlite3_reset(add);
        const sqlite3_int64 id = sqlite3_last_insert_rowid(peer.db());
        put_key("title", rec.title, id);
        std::size_t at = 0;
        for (std::size_t sep; (sep = rec.authors.find(';', at)) != std::string::npos; at = sep + 1)
          put_key("authors", trimmed(std::string_view(rec.authors).substr(at, sep - at)), id);
        put_key("authors", trimmed(std::string_view(rec.authors).substr(at)), id);
        ++stored;
      }
      rec = PeerRecord{};
    };
    bool in_text = false;
    std::string_view rest = bytes;
    while (!rest.empty()) {
      std::size_t lf = rest.find('\n');
      std::string_view line = rest.substr(0, lf);
      rest.remove_prefix(lf == std::string_view::npos ? rest.size() : lf + 1);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (!line.empty() && line[0] == '#') {
        in_text = false;
        std::size_t colon = line.find(':');
        std::string name = text::to_lower(line.substr(1, colon == std::string_view::npos ? line.npos : colon - 1));
        if (name == "ti") name = "title";  // the thesaurus
        if (name == "record") {
          store();
          continue;
        }
        rec.any = true;
        std::string value = colon == std::string_view::npos ? "" : trimmed(line.substr(colon + 1));
        if (name == "title") rec.title = value;
        else if (name == "authors") rec.authors = value;
        else if (name == "source") rec.source = value;
        else if (name == "date") rec.date = peer_date(value);
        else if (name == "text") in_text = true;
        continue;
      }
      if (in_text) {
        rec.text += line;
        rec.text += '\n';
      }
    }
    store();
    sqlite3_finalize(add);
    sqlite3_finalize(key);
    sqlite3_finalize(dup);
    peer.exec("COMMIT");
  }
  if (stored != g_records) state.SkipWithError("records were not stored");
  state.counters["records/s"] =
      benchmark::Counter(static_cast<double>(g_records) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  std::filesystem::remove_all(dir);
}

void BM_PythonPeerImportTagged(benchmark::State& state) {
  const bench::ScratchDir scratch("import_python");
  write_file(scratch.file("in.txt"), tagged_file(g_records));
  const std::string script = std::string(LUMDEN_BENCH_DIR) + "/import_peer.py";
  for (auto _ : state) {
    std::filesystem::remove(scratch.file("peer.db"));
    // The script prints its seconds and the number of records it stored.
    const std::vector<double> out =
        swipl_numbers("python3 " + script + " " + scratch.file("in.txt") + " " + scratch.file("peer.db"));
    if (out.size() != 2) {
      state.SkipWithError("python3 did not run the peer: no Python row");
      return;
    }
    if (out[1] != g_records) state.SkipWithError("the Python peer did not store every record");
    state.SetIterationTime(std::max(out[0], 1e-9));
  }
  state.counters["records/s"] =
      benchmark::Counter(static_cast<double>(g_records) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ImportTagged)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PeerImportTagged)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PythonPeerImportTagged)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return bench::run_main(argc, argv, g_records); }
