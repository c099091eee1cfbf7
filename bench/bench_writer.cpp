// Sentences written per second over the shipped dictionary:
//
//   build/bin/bench_writer
//
// Typical statements (read by the phrase grammar from their text, with the
// passive normalised as the sentence grammar keeps it) and the yes/no and
// special questions made of them; each iteration writes the one sentence
// (the benchmark's argument) as the answers do, from the empty text, so the
// items per second are its sentences written per second.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "analyser/phrases.h"
#include "analyser/tokens.h"
#include "shipped_dictionary.h"
#include "terms/shared_state.h"
#include "writer/writer.h"

using namespace lumden;

namespace {

const std::vector<std::string> kStatements = {
    "John is a teacher",
    "the children were playing in the large garden",
    "Mary gave three letters to her mother",
    "the boy does not know the answer",
    "the dog will go home quickly",
    "the book was written by the teacher",
    "John can swim",
    "the boys, the girls and the teachers sing songs",
};

// The statement of the text: subject and predicate of the first reading
// that reads all of it, the passive normalised; nothing when none does.
std::optional<Term> statement(const std::string& text) {
  forget_readings();
  DialogueRun run;
  auto tokens = tokl(run, 0, text);
  if (!tokens) return std::nullopt;
  const Terms list = tokens->elements();
  std::optional<Term> sent;
  s_stat3(Tokens(list), [&](const Term& s, Tokens rest) {
    if (!rest.empty() || s.arg(1).is("n", 0)) return kNext;
    auto sp = chk_pred_form(0, s.arg(0), s.arg(1));
    if (!sp) return kNext;
    sent = t::f("s", {sp->subjp, sp->predp, t::f("s", {t::s("n")})});
    return kStop;
  });
  return sent;
}

Term as_statement(const Term& s) { return s; }
Term as_yes_no(const Term& s) { return t::f("s", {s.arg(0), s.arg(1), t::f("q", {t::s("g")})}); }
Term as_who(const Term& s) { return t::f("s", {t::f("f", {t::s("Who")}), s.arg(1), t::f("q", {t::s("sp")})}); }

// The sentence as it is, or with the subject and the type replaced.
using Make = Term (*)(const Term& statement);

void run(benchmark::State& state, Make make) {
  if (!lumden::bench::dictionary().ok()) {
    state.SkipWithError("the shipped dictionary is not beside the program");
    return;
  }
  const std::string& text = kStatements[static_cast<std::size_t>(state.range(0))];
  auto sent = statement(text);
  if (!sent) {
    state.SkipWithError(("no statement reading: " + text).c_str());
    return;
  }
  const Term s = make(*sent);
  auto written = write_sent(s);
  if (!written) {
    state.SkipWithError(("not written: " + text).c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(write_sent(s));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
  state.SetLabel(*written);
}

const int kLast = static_cast<int>(kStatements.size()) - 1;

void BM_Statement(benchmark::State& state) { run(state, as_statement); }
BENCHMARK(BM_Statement)->DenseRange(0, kLast);

// A negated verb makes no yes/no question (the writer has no rule for it).
void BM_YesNoQuestion(benchmark::State& state) { run(state, as_yes_no); }
BENCHMARK(BM_YesNoQuestion)->DenseRange(0, 2)->DenseRange(4, kLast);

void BM_WhoQuestion(benchmark::State& state) { run(state, as_who); }
BENCHMARK(BM_WhoQuestion)->DenseRange(0, 4)->DenseRange(6, kLast);

}  // namespace
