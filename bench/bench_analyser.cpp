// Tokenized sentences per second over the shipped dictionary:
//
//   build/bin/bench_analyser
//
// The sentences are typical dialogue input: statements, questions, rules and
// commands, with names, numbers, strings, variables and calls among their
// words. Each tokenization forgets the previous sentence's readings first,
// as the dialogue does, and records every reading of every word.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "analyser/tokens.h"
#include "shipped_dictionary.h"
#include "terms/shared_state.h"

using namespace lumden;

namespace {

const std::vector<std::string> kSentences = {
    "John is a teacher.",
    "Who is a teacher?",
    "The children were playing in the large garden.",
    "Mary has written three letters to her mother.",
    "A man is a father of a child if the child is a son of the man.",
    "Does the big dog run faster than the small cat?",
    "What did the boys buy yesterday?",
    "@X := 5 + 3 * 2.",
    "Remember: the meeting starts at 10 and ends before 12.",
    "Tom said \"hello\" and went home quickly.",
    "If the price is greater than 100 then #beep() and the answer is no.",
    "The quick brown fox jumps over the lazy dog.",
    "She does not know whom they saw in the cities, do you not?",
    "John Smith met Mary Jones at the station on Monday.",
    "How many books are there on the shelf?",
    "The teacher gave the students an interesting question.",
};

// The tokens of every sentence; false (after naming it) when one fails.
bool all_tokenize(benchmark::State& state) {
  for (const std::string& s : kSentences) {
    forget_readings();
    DialogueRun run;
    if (!tokl(run, 0, s)) {
      state.SkipWithError(("a sentence does not tokenize: " + s).c_str());
      return false;
    }
  }
  return true;
}

void BM_Tokenize(benchmark::State& state) {
  if (!lumden::bench::dictionary().ok()) {
    state.SkipWithError("the shipped dictionary is not beside the program");
    return;
  }
  if (!all_tokenize(state)) return;
  std::size_t i = 0, words = 0;
  for (auto _ : state) {
    forget_readings();
    DialogueRun run;  // each sentence read in a run of its own, never halted before it
    auto tokens = tokl(run, 0, kSentences[i]);
    benchmark::DoNotOptimize(tokens);
    words += sentence_state().count("tw");
    if (++i == kSentences.size()) i = 0;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
  state.counters["readings"] = benchmark::Counter(static_cast<double>(words), benchmark::Counter::kIsRate);
  state.SetLabel("sentences/s = items_per_second");
}
BENCHMARK(BM_Tokenize);

}  // namespace
