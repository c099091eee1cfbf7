// Phrase parses per second over the shipped dictionary:
//
//   build/bin/bench_phrases
//
// Typical noun phrases (with determiners, lists, "of" attributes and
// relative clauses) and predicates (tense, negation, the passive, objects
// and modifiers). Each parse takes the first reading that reads the whole
// phrase, as the sentence grammar does when the sentence ends there; the
// items per second of each phrase are its phrase parses per second.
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

// The first reading that leaves nothing behind.
template <class Parse>
bool whole(Parse parse, const Terms& tokens) {
  return parse(Tokens(tokens), [](const Term&, Tokens rest) { return rest.empty() ? kStop : kNext; });
}

// One phrase (the benchmark's argument) with only its own readings
// recorded, as in the dialogue.
template <class Parse>
void run(benchmark::State& state, const std::vector<std::string>& phrases, Parse parse) {
  if (!lumden::bench::dictionary().ok()) {
    state.SkipWithError("the shipped dictionary is not beside the program");
    return;
  }
  const std::string& phrase = phrases[static_cast<std::size_t>(state.range(0))];
  forget_readings();
  DialogueRun reading;
  auto tokens = tokl(reading, 0, phrase);
  if (!tokens) {
    state.SkipWithError(("the phrase does not tokenize: " + phrase).c_str());
    return;
  }
  const Terms list = tokens->elements();
  if (!whole(parse, list)) {
    state.SkipWithError(("the phrase has no whole reading: " + phrase).c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(whole(parse, list));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
  state.SetLabel(phrase);
}

void BM_NounPhrase(benchmark::State& state) {
  run(state, kNounPhrases, [](Tokens in, PhraseYield y) { return s_nounp(0, in, y); });
}
BENCHMARK(BM_NounPhrase)->DenseRange(0, static_cast<int>(kNounPhrases.size()) - 1);

void BM_Predicate(benchmark::State& state) {
  run(state, kPredicates, [](Tokens in, PhraseYield y) { return s_predp(in, y); });
}
BENCHMARK(BM_Predicate)->DenseRange(0, static_cast<int>(kPredicates.size()) - 1);

}  // namespace
