// Word lookups per second over the shipped dictionary, which the build puts
// beside this program (bin/fdic.prt, bin/fdic.dic, bin/alphab.dic).
//
//   build/bin/bench_dictionary
//
// The words are a mix as a sentence brings them: base words, regular and
// irregular forms, closed-class words and an unknown word.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "terms/shared_state.h"
#include "dictionary/dic_types.h"
#include "dictionary/lookup.h"
#include "dictionary/morphology.h"
#include "dictionary/store.h"
#include "runtime/paths.h"
#include "shipped_dictionary.h"

using namespace lumden;
using lumden::bench::dictionary;
using lumden::bench::program_dir;

namespace {

const std::vector<std::string> kWords = {
    "the",      "man",     "walked",   "to",       "his",      "house",    "and",       "was",
    "happy",    "children", "are",     "playing",  "in",       "gardens",  "she",       "has",
    "written",  "three",   "letters",  "bigger",   "went",     "quickly",  "does",      "not",
    "know",     "whom",    "they",     "saw",      "studies",  "cities",   "better",    "mice",
    "running",  "taught",  "could",    "quizzes",  "xyzzy",    "answered", "questions", "faster",
};

void BM_Lookup(benchmark::State& state) {
  if (!dictionary().ok()) {
    state.SkipWithError("the shipped dictionary is not beside the program");
    return;
  }
  std::size_t readings = 0, i = 0;
  for (auto _ : state) {
    ddic(kWords[i], [&](const Reading&) {
      ++readings;
      return kNext;
    });
    if (++i == kWords.size()) i = 0;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
  state.counters["readings"] = benchmark::Counter(static_cast<double>(readings), benchmark::Counter::kIsRate);
  state.SetLabel("lookups/s = items_per_second");
}
BENCHMARK(BM_Lookup);

void BM_FormsOfAVerb(benchmark::State& state) {
  if (!dictionary().ok()) {
    state.SkipWithError("the shipped dictionary is not beside the program");
    return;
  }
  Term part;
  ddic("go", [&](const Reading& r) {
    part = r.part;
    return kStop;
  });
  for (auto _ : state) {
    int n = 0;
    check_forms("go", part, [&](int, const std::string&) {
      ++n;
      return kNext;
    });
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_FormsOfAVerb);

void BM_StartUp(benchmark::State& state) {
  declare_dictionary_types();
  app_state().replace_all(t::f("exe_dir", {t::s(program_dir())}));
  for (auto _ : state) {
    end_dic();
    if (!begin_dic()) {
      state.SkipWithError("the shipped dictionary is not beside the program");
      return;
    }
  }
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond);

}  // namespace
