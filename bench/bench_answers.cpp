// Answering over a large knowledge base: 1,000,000 parsed statements
// ("subject verbs object.", 5,000 subjects, 1,000 verbs, every object its
// own noun) stored with Indexing on in a knowledge base held in memory, then
// wh-questions "who verbs object?" answered through query_kb with the word
// index, each written as English by the writer (one answer line each). The
// lines go to the peer of a run the peer started, which counts them: the
// figure is the answering's, not an answer file's. LUMDEN_BENCH_STATEMENTS=N
// in the environment changes the number of statements.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "inference/answer_output.h"
#include "inference/answers.h"
#include "inference/prove.h"
#include "inference/services.h"
#include "kb/kb_file.h"
#include "kb/store.h"
#include "runtime/extdb.h"
#include "runtime/ui_port.h"
#include "terms/convert.h"
#include "terms/shared_state.h"
#include "writer/writer.h"

using namespace lumden;

namespace {

Term word(const std::string& w, const char* part, int form) {
  return t::f("w", {t::s(w), t::s(w), t::f(part, {t::l({t::i(form)})}), t::i(form)});
}
Term noun_phrase(const Term& noun) {
  return t::f("n", {t::f("ml", {t::i(0), t::f("ll", {t::s(""), t::f("n", {t::f("n"), noun, t::f("n")}), t::f("n")})})});
}
// "Subject verbs object." (or "who verbs object?") as the analyser builds it.
Term sentence(const Term& subject, const std::string& v, const std::string& o, Term type) {
  Term vp = t::f("vp", {word(v, "v", 5), t::f("d", {noun_phrase(word(o, "n", 1))}), t::f("n"), t::f("n"), t::f("n")});
  Term pred = t::f("p", {t::f("vp", {t::f("ml", {t::i(0), t::f("ll", {t::s(""), vp, t::f("n")})})})});
  return t::f("s", {t::f("s", {noun_phrase(subject)}), pred, std::move(type)});
}
std::string verb_of(int i) { return "v" + std::to_string(i % 1000); }
std::string object_of(int i) { return "o" + std::to_string(i); }

Term statement(int i) {
  Term s = sentence(word("s" + std::to_string(i % 5000), "n", 1), verb_of(i), object_of(i), t::f("s", {t::s("n")}));
  return t::f("c", {*terms::to_generic::sent_list(s), t::f("a", {t::s("true")})});
}
Term question(int i) {
  return sentence(t::f("v", {t::s("X")}), verb_of(i), object_of(i), t::f("q", {t::s("s")}));
}

int statements() {
  const char* n = std::getenv("LUMDEN_BENCH_STATEMENTS");
  return n ? std::max(1000, std::atoi(n)) : 1000000;
}

SilentUi quiet;
long lines = 0;

void fresh_kb() {
  extdb::close_all();
  reset_all_state();
  set_ui(&quiet);
  dialogue_state().asserta(t::f("stream_type", {t::s("inet")}));
  inference::set_peer_write([](const std::string&) { return ++lines, true; });
  screen_cfg().add("indexing_flag");
  kb::open_kb(DbSelector::kb, "answers.kbo", Place::in_memory);
}

bool filled = false;

void BM_StoreStatements(benchmark::State& state) {
  const int n = statements();
  for (auto _ : state) {
    fresh_kb();
    for (int i = 0; i < n; ++i) kb::insert_kb(1, "general", statement(i));
    extdb::flush(DbSelector::kb);
  }
  filled = true;
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["statements"] = n;
}

void BM_AnswerQuestions(benchmark::State& state) {
  const int n = statements();
  if (!filled) {
    fresh_kb();
    for (int i = 0; i < n; ++i) kb::insert_kb(1, "general", statement(i));
    filled = true;
  }
  int k = 0;
  lines = 0;
  for (auto _ : state) {
    // A statement from anywhere in the base: 7919 is prime, so the asked
    // ones spread over the whole range.
    const int i = static_cast<int>((static_cast<long>(k++) * 7919) % n);
    benchmark::DoNotOptimize(inference::query_kb(question(i)));
  }
  if (lines != k) state.SkipWithError("a question did not get exactly one answer line");
  state.SetItemsProcessed(state.iterations());
  state.counters["statements"] = n;
}

}  // namespace

BENCHMARK(BM_StoreStatements)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_AnswerQuestions)->Unit(benchmark::kMillisecond);
