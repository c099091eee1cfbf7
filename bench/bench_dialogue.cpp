// The dialogue loop over long notebooks: a run must cost time in proportion
// to the notebook's length, whatever it holds.
//
//   build/bin/bench_dialogue
//
// Each case runs one notebook from its start to its end, as GO with the
// caret at the start does. The two sizes run in one go, so the ratio of
// their times (docs/benchmarks.md) is measured under the same load;
// bytes_per_second stays the same for both when the loop is linear.
#include <benchmark/benchmark.h>

#include <string>

#include "runtime/output.h"
#include "runtime/term.h"
#include "shell/dialogue.h"
#include "terms/shared_state.h"

using namespace lumden;

namespace {

constexpr std::size_t kMegabyte = 1 << 20;

// A notebook of `size` bytes made of short comment sentences.
std::string comments(std::size_t size) {
  std::string text;
  text.reserve(size + 80);
  for (int n = 1; text.size() < size; ++n)
    text += "% Comment number " + std::to_string(n) + " of a long notebook, skipped by the run.\n";
  text.resize(size);
  return text;
}

// A notebook of `size` bytes of escaped quotes: one quote that never closes.
std::string escaped_quotes(std::size_t size) {
  std::string text;
  text.reserve(size);
  while (text.size() < size) text += "\\\"";
  return text;
}

void run_notebook(benchmark::State& state, const std::string& text) {
  reset_all_state();
  set_dialogue_steps(&program_dialogue_steps());
  // The run's messages go nowhere rather than onto the terminal.
  io().open(Stream::outfil, "/dev/null", OpenMode::write);
  WriteTo quiet(Stream::outfil);
  for (auto _ : state) benchmark::DoNotOptimize(dialogue(text, 1));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  io().close(Stream::outfil);
}

void BM_Comments(benchmark::State& state) {
  run_notebook(state, comments(static_cast<std::size_t>(state.range(0)) * kMegabyte));
}
BENCHMARK(BM_Comments)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

void BM_UnclosedQuote(benchmark::State& state) {
  run_notebook(state, escaped_quotes(static_cast<std::size_t>(state.range(0)) * kMegabyte / 8));
}
BENCHMARK(BM_UnclosedQuote)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace
