// Scripts run from a chain: a compiled chain with a cycle whose body
// assigns script variables and opens an if block, run with "run:".
//
//   build/bin/bench_scripts
//
// The chain "count" is compiled once from typed sentences (shipped
// dictionary, a fresh "inf.kbo" in memory where the system has /dev/shm).
// Each iteration declares @S and @T, runs the chain, whose cycle makes
// Arg passes over @I, each pass proving the cycle's condition, assigning
// @S := @S + @I, and proving an if block's condition that adds one to @T
// for the passes above half. Counter: cycle passes/s, sentences run/s.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "analyser/sentences.h"
#include "inference/builtin_calls.h"
#include "inference/prove.h"
#include "kb/kb_file.h"
#include "reactions/reaction.h"
#include "runtime/extdb.h"
#include "runtime/output.h"
#include "scratch_dir.h"
#include "shipped_dictionary.h"
#include "terms/shared_state.h"
#include "writer/writer.h"

using namespace lumden;

namespace {

bool say(const std::string& text) {
  auto sent = read_sentence(text);
  if (!sent) return false;
  DialogueRun run{text};
  reactions::reaction(run, 0, text, *sent);
  return true;
}

std::vector<std::string> chain_text(int passes) {
  const std::string half = std::to_string(passes / 2);
  return {
      "block: \"compile to\" \"count\".",
      "start block: \"cycle\"; \"@I\"; \"1\"; \"1\"; @I < " + std::to_string(passes + 1) + ".",
      "@S := @S + @I.",
      "start block: \"if\"; @I > " + half + ".",
      "@T := @T + 1.",
      "end block: \"if\".",
      "end block: \"cycle\"; \"@I\".",
      "end block: \"compile\".",
  };
}

// The value of a top-level script variable, as a real.
double variable(const char* name) {
  for (const Term& f : dialogue_state().all("proc_var"))
    if (f.arg(1).as_str() == name && f.arg(2).is("r", 1)) return f.arg(2).arg(0).as_real();
  return -1;
}

void BM_ChainCycle(benchmark::State& state) {
  if (!bench::dictionary().ok()) {
    state.SkipWithError("the shipped dictionary is not beside the program");
    return;
  }
  const int passes = static_cast<int>(state.range(0));
  const bench::ScratchDir dir("scripts", bench::ScratchDir::Where::memory);
  const std::string kb_file = dir.file("inf.kbo");

  reactions::install_reactions();
  io().open(Stream::outfil, "/dev/null", OpenMode::write);
  WriteTo quiet(Stream::outfil);

  dialogue_state().clear_all();
  screen_cfg().clear("indexing_flag");
  if (extdb::is_open(DbSelector::kb)) kb::close_kb();
  std::filesystem::remove(kb_file);
  kb::open_kb(DbSelector::kb, kb_file, Place::in_file);
  bool ok = true;
  for (const std::string& s : chain_text(passes)) ok = say(s) && ok;

  double s_value = 0, t_value = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ok = say("variables: \"real\" \"@S\" \"@T\".") && ok;
    state.ResumeTiming();
    ok = say("run: \"count\".") && ok;
    s_value = variable("@S");
    t_value = variable("@T");
  }
  kb::close_kb();
  io().close(Stream::outfil);
  const double n = passes;
  if (!ok) state.SkipWithError("a sentence of the script does not read");
  else if (s_value != n * (n + 1) / 2 || t_value != n - passes / 2)
    state.SkipWithError("the cycle did not make its passes");
  const double runs = static_cast<double>(state.iterations());
  state.counters["passes/s"] = benchmark::Counter(runs * n, benchmark::Counter::kIsRate);
  // Each pass runs the assignment, the if start, its body or skip, its
  // end and the cycle's end: five sentences, plus the cycle's start again.
  state.counters["sentences/s"] = benchmark::Counter(runs * n * 6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ChainCycle)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
