// Knowledge-base throughput: storing parsed statements with their word
// index, and finding the candidates of a question whose subject and verb
// occur in 10 of them, with Indexing on (the word index) and off (the scan
// of every chain).
//
// The default run uses 100,000 statements; with LUMDEN_BENCH_LARGE=1 in the
// environment the 1,000,000 runs are added (they take a few minutes).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "kb/kb_file.h"
#include "kb/retrieval.h"
#include "kb/store.h"
#include "runtime/extdb.h"
#include "runtime/ui_port.h"
#include "terms/convert.h"
#include "terms/shared_state.h"

using namespace lumden;

namespace {

Term word(const std::string& w, Name part, int form) {
  return t::f(alt::w, {t::s(w), t::s(w), t::f(part, {t::l({t::i(form)})}), t::i(form)});
}
Term noun_phrase(const std::string& n) {
  return t::f(alt::n, {t::f(alt::ml, {t::i(0), t::f(alt::ll, {t::s(""), t::f(alt::n, {t::f(alt::n), word(n, alt::n, 1), t::f(alt::n)}), t::f(alt::n)})})});
}
// "Subject verbs object." as the analyser builds it.
Term sentence(const std::string& s, const std::string& v, const std::string& o) {
  Term d = o.empty() ? t::f(alt::n) : t::f(alt::d, {noun_phrase(o)});
  Term vp = t::f(alt::vp, {word(v, alt::v, 5), d, t::f(alt::n), t::f(alt::n), t::f(alt::n)});
  Term pred = t::f(alt::p, {t::f(alt::vp, {t::f(alt::ml, {t::i(0), t::f(alt::ll, {t::s(""), vp, t::f(alt::n)})})})});
  return t::f(alt::s, {t::f(alt::s, {noun_phrase(s)}), pred, t::f(alt::s, {t::s("n")})});
}

// Statement i: ten of them, spread over the range, are "alice likes ...";
// the others use 5,000 subjects and 1,000 verbs.
Term entry(int i, int n) {
  const bool asked = i % (n / 10) == 0;
  const std::string s = asked ? "alice" : "s" + std::to_string(i % 5000);
  const std::string v = asked ? "like" : "v" + std::to_string(i % 1000);
  Term head = *terms::to_generic::sent_list(sentence(s, v, "o" + std::to_string(i)));
  return t::f(alt::c, {head, t::f(alt::a, {t::s("true")})});
}

void fresh_kb(int n, bool fill) {
  extdb::close_all();
  reset_all_state();
  screen_cfg().add(fact::indexing_flag);
  kb::open_kb(DbSelector::kb, "bench.kbo", Place::in_memory);
  if (!fill) return;
  for (int i = 0; i < n; ++i) kb::insert_kb(1, "general", entry(i, n));
  // As the dialogue does before it says "Accepted.": what the store kept
  // back until its flush is written here, not by the first question.
  extdb::flush(DbSelector::kb);
}

// The candidate search lets events through; nothing is shown.
SilentUi quiet;

void BM_StoreStatements(benchmark::State& state) {
  set_ui(&quiet);
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    fresh_kb(n, true);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_Candidates(benchmark::State& state) {
  set_ui(&quiet);
  const int n = static_cast<int>(state.range(0));
  const bool indexed = state.range(1) != 0;
  static int filled = 0;
  if (filled != n) {
    fresh_kb(n, true);
    filled = n;
  }
  screen_cfg().clear(fact::indexing_flag);
  if (indexed) screen_cfg().add(fact::indexing_flag);
  const Term question = sentence("alice", "like", "");
  int found = 0;
  for (auto _ : state) {
    found = 0;
    kb::ind_clause(question, [&](const Term&, const Term&, Ref) { return ++found, kNext; });
    benchmark::DoNotOptimize(found);
  }
  state.counters["candidates"] = found;
}

const bool registered = [] {
  const bool large = std::getenv("LUMDEN_BENCH_LARGE") != nullptr;
  auto* store = benchmark::RegisterBenchmark("BM_StoreStatements", BM_StoreStatements)->Unit(benchmark::kMillisecond);
  store->Arg(100000)->Iterations(1);
  auto* cand = benchmark::RegisterBenchmark("BM_Candidates", BM_Candidates)->Unit(benchmark::kMicrosecond);
  cand->Args({100000, 1})->Args({100000, 0});
  if (large) {
    store->Arg(1000000);
    cand->Args({1000000, 1})->Args({1000000, 0});
  }
  return true;
}();

}  // namespace
