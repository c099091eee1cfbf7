// Word lookups per second over the shipped dictionary, which the build puts
// beside this program (bin/fdic.prt, bin/fdic.dic, bin/alphab.dic).
//
//   build/bin/bench_dictionary
//
// The words are a mix as a sentence brings them: base words, regular and
// irregular forms, closed-class words and an unknown word. The lookup with
// its cache, the lookup from the stored trees and a plain hash map over the
// same words run side by side.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "shipped_dictionary.h"
#include "dictionary/dic_types.h"
#include "dictionary/lookup.h"
#include "dictionary/morphology.h"
#include "dictionary/store.h"
#include "runtime/paths.h"
#include "terms/shared_state.h"

using namespace lumden;
using lumden::bench::dictionary;

namespace {

const std::vector<std::string> kWords = {
    "the",      "man",     "walked",   "to",       "his",      "house",    "and",       "was",
    "happy",    "children", "are",     "playing",  "in",       "gardens",  "she",       "has",
    "written",  "three",   "letters",  "bigger",   "went",     "quickly",  "does",      "not",
    "know",     "whom",    "they",     "saw",      "studies",  "cities",   "better",    "mice",
    "running",  "taught",  "could",    "quizzes",  "xyzzy",    "answered", "questions", "faster",
};

// One lookup per iteration, the words taken in turn; every reading is handed
// to a callback as the tokenizer takes it.
template <class Lookup>
void run_lookups(benchmark::State& state, Lookup lookup) {
  if (!dictionary().ok()) {
    state.SkipWithError("the shipped dictionary is not beside the program");
    return;
  }
  std::size_t readings = 0, i = 0;
  for (auto _ : state) {
    lookup(kWords[i], [&](const Reading& r) {
      benchmark::DoNotOptimize(r.form);
      ++readings;
      return kNext;
    });
    if (++i == kWords.size()) i = 0;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
  state.counters["readings"] = benchmark::Counter(static_cast<double>(readings), benchmark::Counter::kIsRate);
  state.SetLabel("lookups/s = items_per_second");
}

// The lookup as the program makes it: the cache in front of the trees.
void BM_Lookup(benchmark::State& state) {
  run_lookups(state, [](std::string_view w, Yield<const Reading&> y) { return ddic(w, y); });
}
BENCHMARK(BM_Lookup);

// Every lookup walks the stored trees and generates the candidate forms.
void BM_LookupStoredTrees(benchmark::State& state) {
  run_lookups(state, [](std::string_view w, Yield<const Reading&> y) { return ddic_stored(w, y); });
}
BENCHMARK(BM_LookupStoredTrees);

// The yardstick: a plain hash map from the same words to their readings,
// delivered through the same callback.
void BM_HashMap(benchmark::State& state) {
  if (!dictionary().ok()) {
    state.SkipWithError("the shipped dictionary is not beside the program");
    return;
  }
  std::unordered_map<std::string, std::vector<Reading>> map;
  for (const std::string& w : kWords)
    ddic_stored(w, [&](const Reading& r) {
      map[w].push_back(r);
      return kNext;
    });
  run_lookups(state, [&](std::string_view w, Yield<const Reading&> y) {
    auto it = map.find(std::string(w));
    if (it != map.end())
      for (const Reading& r : it->second)
        if (y(r)) return true;
    return false;
  });
}
BENCHMARK(BM_HashMap);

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
  app_state().replace_all(t::f("exe_dir", {t::s(lumden::bench::program_dir())}));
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
