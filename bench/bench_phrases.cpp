// Phrase parses per second over the shipped dictionary:
//
//   build/bin/bench_phrases
//
// Typical noun phrases (with determiners, lists, "of" attributes and
// relative clauses) and predicates (tense, negation, the passive, objects
// and modifiers). Each parse takes the first reading that reads the whole
// phrase, as the sentence grammar does when the sentence ends there. The
// readings of every phrase are recorded once, before the timing.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "analyser/phrases.h"
#include "analyser/tokens.h"
#include "shipped_dictionary.h"
#include "terms/shared_state.h"

using namespace lumden;

namespace {

const std::vector<std::string> kNounPhrases = {
    "the big dog",
    "the children of the large garden",
    "three letters",
    "a father of a child",
    "a son of the man who is a teacher",
    "the boys, the girls or the teachers",
    "the big and lazy dog",
    "her mother and the teacher",
};

const std::vector<std::string> kPredicates = {
    "is a teacher",
    "were playing in the large garden",
    "gave three letters to her mother",
    "does not know the answer",
    "will go home quickly",
    "was written by the teacher",
    "has nt a car",
    "jumps over the lazy dog",
};

// The token lists of the phrases, with every phrase's readings recorded.
std::vector<Terms> tokenize(benchmark::State& state, const std::vector<std::string>& phrases) {
  std::vector<Terms> lists;
  for (const std::string& p : phrases) {
    auto tokens = tokl(0, p);
    if (!tokens) {
      state.SkipWithError(("a phrase does not tokenize: " + p).c_str());
      return {};
    }
    lists.push_back(tokens->elements());
  }
  return lists;
}

// The first reading that leaves nothing behind.
template <class Parse>
bool whole(Parse parse, const Terms& tokens) {
  return parse(Tokens(tokens), [](const Term&, Tokens rest) { return rest.empty() ? kStop : kNext; });
}

template <class Parse>
void run(benchmark::State& state, const std::vector<std::string>& phrases, Parse parse) {
  if (!lumden::bench::dictionary().ok()) {
    state.SkipWithError("the shipped dictionary is not beside the program");
    return;
  }
  forget_readings();
  const std::vector<Terms> lists = tokenize(state, phrases);
  if (lists.empty()) return;
  for (std::size_t k = 0; k < lists.size(); ++k)
    if (!whole(parse, lists[k])) {
      state.SkipWithError(("a phrase has no whole reading: " + phrases[k]).c_str());
      return;
    }
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(whole(parse, lists[i]));
    if (++i == lists.size()) i = 0;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
  state.SetLabel("phrases/s = items_per_second");
}

void BM_NounPhrase(benchmark::State& state) {
  run(state, kNounPhrases, [](Tokens in, PhraseYield y) { return s_nounp(0, in, y); });
}
BENCHMARK(BM_NounPhrase);

void BM_Predicate(benchmark::State& state) {
  run(state, kPredicates, [](Tokens in, PhraseYield y) { return s_predp(in, y); });
}
BENCHMARK(BM_Predicate);

}  // namespace
