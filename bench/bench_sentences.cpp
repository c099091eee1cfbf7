// Whole sentences per second over the shipped dictionary, as the dialogue
// reads them: the readings of the previous sentence forgotten, the text
// tokenized (every word looked up), then parsed into its sentence term.
//
//   build/bin/bench_sentences
//
// BM_Sentence/N times one typical sentence. BM_Mix/K runs a mix round after
// round, its items per second being sentences per second: the sentences of
// the analyser's corpus (tests/analyser/data/corpus.txt) that have a
// reading, all of them (K = 0) or one kind (1 statements, 2 questions,
// 3 rules, compound and purpose sentences, 4 commands and assignments).
// BM_Coordinated/N reads "a man that eats or that drinks or ... is a
// teacher." with N relative clauses, BM_NounList/N a statement whose object
// is a list of N nouns: sentence shapes whose cost must grow only
// polynomially with their length. BM_LongSentence/S/N reads a sentence of
// N words of shape S, up to 100,000 words: the time a word must stay flat.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "analyser/sentences.h"
#include "analyser/tokens.h"
#include "shipped_dictionary.h"
#include "terms/shared_state.h"

using namespace lumden;

namespace {

const std::vector<std::string> kTypical = {
    "John is a teacher.",
    "the cat sleeps.",
    "the dog barked at the postman.",
    "my brother lives in London.",
    "there is a cat in the house.",
    "give the cat milk.",
    "who is a teacher?",
    "does John like Mary?",
    "what does the cat eat?",
    "where does the cat sleep?",
    "how many books are on the table?",
    "whom did the boy give the book to?",
    "John likes Mary if Mary is a teacher.",
    "John likes Mary if Mary is a teacher; Mary likes books.",
    "John likes Mary; Mary likes books; the cat sleeps.",
    "John reads books so as to John knows English.",
};

enum Kind { kAll, kStatements, kQuestions, kRules, kCommands, kKinds };

Kind kind_of(const std::string& s) {
  if (s.find(':') != std::string::npos) return kCommands;
  if (s.find(" if ") != std::string::npos || s.find(';') != std::string::npos ||
      s.find(" so as to ") != std::string::npos || s.find(" in order to ") != std::string::npos)
    return kRules;
  return s.back() == '?' ? kQuestions : kStatements;
}

// The corpus sentences that have a reading, by kind (kAll: every one).
const std::vector<std::vector<std::string>>& mixes() {
  static const std::vector<std::vector<std::string>> kMixes = [] {
    std::vector<std::vector<std::string>> m(kKinds);
    std::ifstream in(std::string(LUMDEN_BENCH_DIR) + "/../tests/analyser/data/corpus.txt");
    std::string sentence;
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      if (line.rfind("= ", 0) != 0) {
        sentence = line;
        continue;
      }
      if (line == "= none") continue;
      m[kAll].push_back(sentence);
      m[kind_of(sentence)].push_back(sentence);
    }
    return m;
  }();
  return kMixes;
}

std::string coordinated(int n) {
  static const char* const kVerbs[] = {"eats", "drinks", "sleeps", "sings", "reads", "writes", "works", "walks"};
  std::string s = "a man that eats";
  for (int i = 1; i < n; ++i) s += std::string(" or that ") + kVerbs[i % 8];
  return s + " is a teacher.";
}

std::string noun_list(int n) {
  static const char* const kNouns[] = {"apples", "pears", "books", "cats", "dogs", "cars", "houses", "trees"};
  std::string s = "John buys apples";
  for (int i = 1; i < n; ++i) s += std::string(i + 1 == n ? " and " : ", ") + kNouns[i % 8];
  return s + ".";
}

// One sentence read as the dialogue reads it; false when it does not read.
bool read(const std::string& text) { return read_sentence(text).has_value(); }

bool ready(benchmark::State& state, const std::vector<std::string>& sentences) {
  if (!lumden::bench::dictionary().ok()) {
    state.SkipWithError("the shipped dictionary is not beside the program");
    return false;
  }
  // The semantics the program starts with: the modifier classes of the
  // shipped words, which the corpus's readings are made with.
  static const bool semantics_read =
      semantics().consult(lumden::bench::program_dir() + "sem.kbo").file_found;
  if (!semantics_read) {
    state.SkipWithError("the shipped semantics are not beside the program");
    return false;
  }
  if (sentences.empty()) {
    state.SkipWithError("no sentences: the corpus is not beside the benchmarks");
    return false;
  }
  for (const auto& s : sentences)
    if (!read(s)) {
      state.SkipWithError(("the sentence does not read: " + s).c_str());
      return false;
    }
  return true;
}

// One round of the timed loop, a function of its own so that a profile can
// count it alone (callgrind --toggle-collect='*read_round*', one iteration
// with --benchmark_min_time=0.001: the words are then in the dictionary's
// cache, as in every round after the first).
[[gnu::noinline]] void read_round(const std::vector<std::string>& sentences) {
  for (const auto& s : sentences) benchmark::DoNotOptimize(read(s));
}

void run(benchmark::State& state, const std::vector<std::string>& sentences) {
  if (!ready(state, sentences)) return;
  for (auto _ : state) read_round(sentences);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * sentences.size()));
}

void BM_Sentence(benchmark::State& state) {
  const std::string& text = kTypical[static_cast<std::size_t>(state.range(0))];
  run(state, {text});
  state.SetLabel(text);
}
BENCHMARK(BM_Sentence)->DenseRange(0, static_cast<int>(kTypical.size()) - 1);

void BM_Mix(benchmark::State& state) {
  static const char* const kNames[] = {"all", "statements", "questions", "rules", "commands"};
  const auto& mix = mixes()[static_cast<std::size_t>(state.range(0))];
  run(state, mix);
  state.SetLabel(std::string(kNames[state.range(0)]) + ", " + std::to_string(mix.size()) + " sentences");
}
BENCHMARK(BM_Mix)->DenseRange(0, kKinds - 1);

void BM_Coordinated(benchmark::State& state) {
  run(state, {coordinated(static_cast<int>(state.range(0)))});
}
BENCHMARK(BM_Coordinated)->DenseRange(1, 6)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_NounList(benchmark::State& state) { run(state, {noun_list(static_cast<int>(state.range(0)))}); }
BENCHMARK(BM_NounList)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// Sentences of N words of the shapes that once cost time past the square
// of their length: adjectives, "and" lists of names and of nouns, relative
// clauses, brackets, a question word before them. Each reads, or is not
// understood, within the grammar's bounds; the time per word is the figure
// (items per second are words per second).
std::string long_sentence(int shape, int n) {
  std::string s;
  switch (shape) {
    case 0: s = "the"; for (int i = 0; i < n; ++i) s += " big"; return s + " dog sleeps.";
    case 1: for (int i = 0; i < n / 2; ++i) s += "Mary and "; return s + "John sleep.";
    case 2: s = "the dog"; for (int i = 0; i < n / 2; ++i) s += " that barks"; return s + " sleeps.";
    case 3: s = "John likes"; for (int i = 0; i < n / 2; ++i) s += " ("; s += " Mary"; for (int i = 0; i < n / 2; ++i) s += " )"; return s + ".";
    case 4: for (int i = 0; i < n / 3; ++i) s += "the cat and "; return s + "the dog sleep.";
    default: s = "what does John"; for (int i = 0; i < n; ++i) s += " big"; return s + " want?";
  }
}

void BM_LongSentence(benchmark::State& state) {
  static const char* const kShapes[] = {"adjectives", "names and", "relative clauses", "brackets", "nouns and",
                                        "a question over adjectives"};
  if (!lumden::bench::dictionary().ok()) {
    state.SkipWithError("the shipped dictionary is not beside the program");
    return;
  }
  const int n = static_cast<int>(state.range(1));
  const std::string text = long_sentence(static_cast<int>(state.range(0)), n);
  for (auto _ : state) benchmark::DoNotOptimize(read(text));
  state.SetItemsProcessed(state.iterations() * n);
  state.SetLabel(kShapes[state.range(0)]);
}
BENCHMARK(BM_LongSentence)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {1000, 10000, 100000}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
