// Statements said to a large knowledge base: each goes through the
// dialogue's statement reaction (ins_statem), which leaves out a statement
// its chain holds already and flushes the file before "Accepted.". The
// knowledge base is a file in /dev/shm (so the figures are the program's,
// not the disk's), Settings>Indexing off.
//
//   build/bin/bench_statements
//
// BM_FirstStatements/N: a base of N statements ("subject verbs object.",
// 5,000 subjects, 1,000 verbs, every object its own noun) stored and closed;
// then, as in a program just started on it, the base is opened and 100 new
// statements are said, and one it holds already. first_ms is the first
// new statement, hundredth_ms the hundredth, again_ms the one held.
//
// BM_FirstOpenWithoutKeys/N: the first open of a base of N statements
// written before the keys of its entries were kept (open_ms; reopen_ms the
// next open).
//
// BM_StoreAndAsk/N: N statements said one by one into a new base, then ten
// who-questions answered with Indexing off; peak_MB is the program's
// largest resident set (LUMDEN_BENCH_STATEMENTS=N changes the number).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "inference/answer_output.h"
#include "inference/answers.h"
#include "inference/prove.h"
#include "kb/entries.h"
#include "kb/kb_file.h"
#include "kb/store.h"
#include "reactions/statements.h"
#include "runtime/extdb.h"
#include "runtime/output.h"
#include "runtime/ui_port.h"
#include "terms/convert.h"
#include "terms/dialogue_run.h"
#include "terms/shared_state.h"
#include "scratch_dir.h"
#include "statement_terms.h"

using namespace lumden;

namespace {

using bench::question;
using bench::said;

Term entry(int i) { return t::f(alt::c, {*terms::to_generic::sent_list(said(i)), t::f(alt::a, {t::s("true")})}); }

SilentUi quiet;

double peak_mb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// A program just started: nothing of an earlier base kept.
void start_program() {
  extdb::close_all();
  reset_all_state();
  set_ui(&quiet);
}

// The replies ("Accepted.") go nowhere rather than onto the terminal.
class Quiet {
 public:
  Quiet() {
    io().open(Stream::outfil, "/dev/null", OpenMode::write);
    to_.emplace(Stream::outfil);
  }
  ~Quiet() {
    to_.reset();
    io().close(Stream::outfil);
  }

 private:
  std::optional<WriteTo> to_;
};

double ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_FirstStatements(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bench::ScratchDir dir("statements", bench::ScratchDir::Where::memory);
  const std::string file = dir.file("inf.kbo");
  const Quiet quiet_replies;
  start_program();
  kb::open_kb(DbSelector::kb, file, Place::in_file);
  for (int i = 0; i < n; ++i) kb::insert_kb(1, "general", entry(i));
  kb::close_kb();
  constexpr int kSaid = 100;
  std::vector<double> first, hundredth, again;
  int next = n;
  bool stored_again = false;
  for (auto _ : state) {
    start_program();
    kb::open_kb(DbSelector::kb, file, Place::in_file);
    for (int k = 0; k < kSaid; ++k) {
      const Term sent = said(next++);
      const auto start = std::chrono::steady_clock::now();
      reactions::ins_statem(sent);
      const double ms = ms_since(start);
      if (k == 0) first.push_back(ms);
      if (k == kSaid - 1) hundredth.push_back(ms);
    }
    const Term known = said(n / 2);
    const auto last = extdb::chain_last(DbSelector::kb, "general");
    const auto start = std::chrono::steady_clock::now();
    reactions::ins_statem(known);
    again.push_back(ms_since(start));
    stored_again = stored_again || extdb::chain_last(DbSelector::kb, "general") != last;
    kb::close_kb();
  }
  if (stored_again) state.SkipWithError("a statement the base holds was stored again");
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  state.counters["statements"] = n;
  state.counters["first_ms"] = median(first);
  state.counters["hundredth_ms"] = median(hundredth);
  state.counters["again_ms"] = median(again);
  state.counters["peak_MB"] = peak_mb();
}
BENCHMARK(BM_FirstStatements)->Arg(1000)->Arg(200000)->Iterations(5)->Unit(benchmark::kMillisecond);

// A base of N statements written before the keys were kept: its first
// open fills the tree "entries" from the chain's stored bytes. open_ms is
// that open, reopen_ms the next one.
void BM_FirstOpenWithoutKeys(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bench::ScratchDir dir("statements_open", bench::ScratchDir::Where::memory);
  const std::string file = dir.file("inf.kbo");
  const std::string kept = dir.file("without_keys.kbo");
  start_program();
  kb::open_kb(DbSelector::kb, kept, Place::in_file);
  for (int i = 0; i < n; ++i) kb::insert_kb(1, "general", entry(i));
  extdb::bt_delete(DbSelector::kb, kb::kEntriesTree);
  kb::close_kb();
  double open_ms = 0, reopen_ms = 0;
  for (auto _ : state) {
    std::filesystem::copy_file(kept, file, std::filesystem::copy_options::overwrite_existing);
    start_program();
    auto start = std::chrono::steady_clock::now();
    kb::open_kb(DbSelector::kb, file, Place::in_file);
    open_ms += ms_since(start);
    kb::close_kb();
    start = std::chrono::steady_clock::now();
    kb::open_kb(DbSelector::kb, file, Place::in_file);
    reopen_ms += ms_since(start);
    if (!kb::held_entry("general", entry(n / 2))) state.SkipWithError("a statement the base holds is not found");
    kb::close_kb();
  }
  state.counters["statements"] = n;
  state.counters["open_ms"] = open_ms / static_cast<double>(state.iterations());
  state.counters["reopen_ms"] = reopen_ms / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FirstOpenWithoutKeys)->Arg(200000)->Iterations(3)->Unit(benchmark::kMillisecond);

int statements() {
  const char* n = std::getenv("LUMDEN_BENCH_STATEMENTS");
  return n ? std::max(1000, std::atoi(n)) : 1000000;
}

// The peer's link, which counts the lines sent back.
class CountingLink final : public inference::PeerLink {
 public:
  explicit CountingLink(long& lines) : lines_(lines) {}
  bool write(const std::string&) override { return ++lines_, true; }

 private:
  long& lines_;
};

void BM_StoreAndAsk(benchmark::State& state) {
  const int n = statements();
  constexpr int kAsked = 10;
  long lines = 0;
  double store_s = 0;
  const Quiet quiet_replies;
  CountingLink link(lines);
  for (auto _ : state) {
    const bench::ScratchDir dir("store_and_ask", bench::ScratchDir::Where::memory);
    start_program();
    // The answers go back over the link of a run the peer started.
    DialogueRun peers;
    peers.routing = "inet";
    const RunInProgress in_progress(peers);
    inference::set_peer_link(&link);
    kb::open_kb(DbSelector::kb, dir.file("inf.kbo"), Place::in_file);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) reactions::ins_statem(said(i));
    store_s += ms_since(start) / 1000.0;
    for (int k = 0; k < kAsked; ++k) benchmark::DoNotOptimize(inference::query_kb(question((k * 7919) % n)));
    kb::close_kb();
  }
  inference::set_peer_link(nullptr);
  if (lines != kAsked * state.iterations()) state.SkipWithError("a question did not get exactly one answer line");
  state.counters["statements"] = n;
  state.counters["statements/s"] = n * static_cast<double>(state.iterations()) / store_s;
  state.counters["peak_MB"] = peak_mb();
}
BENCHMARK(BM_StoreAndAsk)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
