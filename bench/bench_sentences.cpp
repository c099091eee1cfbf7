// Whole sentences per second over the shipped dictionary, as the dialogue
// reads them: the readings of the previous sentence forgotten, the text
// tokenized (every word looked up), then parsed into its sentence term.
//
//   build/bin/bench_sentences
//
// BM_Sentence/N times one sentence of each group (statements, questions,
// rules); BM_Group/G runs a whole group round after round, its items per
// second being sentences per second of that mix.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "analyser/sentences.h"
#include "analyser/tokens.h"
#include "shipped_dictionary.h"

using namespace lumden;

namespace {

const std::vector<std::vector<std::string>> kGroups = {
    // statements
    {"John is a teacher.", "the cat sleeps.", "the dog barked at the postman.", "my brother lives in London.",
     "there is a cat in the house.", "give the cat milk."},
    // questions
    {"who is a teacher?", "does John like Mary?", "what does the cat eat?", "where does the cat sleep?",
     "how many books are on the table?", "whom did the boy give the book to?"},
    // rules, compound and purpose sentences
    {"John likes Mary if Mary is a teacher.", "John likes Mary if Mary is a teacher; Mary likes books.",
     "John likes Mary; Mary likes books; the cat sleeps.", "John reads books so as to John knows English."},
};

std::vector<std::string> all_sentences() {
  std::vector<std::string> all;
  for (const auto& g : kGroups) all.insert(all.end(), g.begin(), g.end());
  return all;
}

// One sentence read as the dialogue reads it; false when it does not read.
bool read(const std::string& text) {
  return read_sentence(text).has_value();
}

bool ready(benchmark::State& state, const std::vector<std::string>& sentences) {
  if (!lumden::bench::dictionary().ok()) {
    state.SkipWithError("the shipped dictionary is not beside the program");
    return false;
  }
  for (const auto& s : sentences)
    if (!read(s)) {
      state.SkipWithError(("the sentence does not read: " + s).c_str());
      return false;
    }
  return true;
}

void BM_Sentence(benchmark::State& state) {
  static const std::vector<std::string> kAll = all_sentences();
  const std::string& text = kAll[static_cast<std::size_t>(state.range(0))];
  if (!ready(state, {text})) return;
  for (auto _ : state) benchmark::DoNotOptimize(read(text));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
  state.SetLabel(text);
}
BENCHMARK(BM_Sentence)->DenseRange(0, static_cast<int>(all_sentences().size()) - 1);

void BM_Group(benchmark::State& state) {
  const auto& group = kGroups[static_cast<std::size_t>(state.range(0))];
  if (!ready(state, group)) return;
  for (auto _ : state)
    for (const auto& s : group) benchmark::DoNotOptimize(read(s));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * group.size()));
  state.SetLabel(state.range(0) == 0 ? "statements" : state.range(0) == 1 ? "questions" : "rules");
}
BENCHMARK(BM_Group)->DenseRange(0, static_cast<int>(kGroups.size()) - 1);

}  // namespace
