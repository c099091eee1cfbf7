// Fact tables at 50,000 facts: lookups by a first-argument pattern (a hit
// and a miss), adding at the front and the back, and a full walk.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/factdb.h"
#include "runtime/term.h"

using namespace lumden;

namespace {

// Times one kind of fact-table operation per benchmark. Each function first fills its own table,
// and the lookups also prepare their patterns, before the timed loop starts, so neither cost
// enters the figure. Additions made by one benchmark therefore never reach the table of another.
constexpr int kFacts = 50000;

std::string word(int k) { return "word" + std::to_string(k); }

std::unique_ptr<FactDb> filled_table() {
  auto db = std::make_unique<FactDb>("bench_facts", "bf_word(string, integer); bf_flag");
  for (int k = 0; k < kFacts; ++k) db->assertz(t::f("bf_word", {t::s(word(k)), t::i(k)}));
  return db;
}

// Patterns spread over the table, so a scan from the front costs half the table on average.
std::vector<Term> patterns(bool hits) {
  std::vector<Term> out;
  // The fixed seed gives each run the same keys, and hits and misses the same numbers: the first
  // step yields 35560, so "word35560" or "absent35560". Unsigned arithmetic lets the product wrap;
  // the shift drops the low bits, which vary least in such a generator.
  std::uint32_t x = 4711;
  for (int k = 0; k < 1024; ++k) {
    x = x * 1103515245u + 12345u;
    int n = static_cast<int>((x >> 8) % kFacts);
    out.push_back(t::f("bf_word", {t::s(hits ? word(n) : "absent" + std::to_string(n)), t::any()}));
  }
  return out;
}

void BM_FactFirst(benchmark::State& state) {
  auto db = filled_table();
  std::vector<Term> ps = patterns(true);
  std::size_t i = 0;
  for (auto _ : state) {
    // The mask cycles through the patterns and works only while their number is the power of two
    // 1024: after index 1023 comes 0 again.
    auto f = db->first(ps[i++ & 1023]);
    benchmark::DoNotOptimize(f);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_FactExistsMiss(benchmark::State& state) {
  auto db = filled_table();
  std::vector<Term> ps = patterns(false);
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(db->exists(ps[i++ & 1023]));
  state.SetItemsProcessed(state.iterations());
}

void BM_FactAsserta(benchmark::State& state) {
  auto db = filled_table();
  Term fact = t::f("bf_word", {t::s("front"), t::i(-1)});
  for (auto _ : state) db->asserta(fact);
  state.SetItemsProcessed(state.iterations());
}

void BM_FactAssertz(benchmark::State& state) {
  auto db = filled_table();
  Term fact = t::f("bf_word", {t::s("back"), t::i(-1)});
  for (auto _ : state) db->assertz(fact);
  state.SetItemsProcessed(state.iterations());
}

void BM_FactWalk(benchmark::State& state) {
  auto db = filled_table();
  Term all = t::f("bf_word", {t::any(), t::any()});
  for (auto _ : state) {
    std::int64_t sum = 0;
    // Returning kNext keeps the walk going to the last fact; the sum gives each visit a result
    // that must be computed.
    db->each(all, [&](const Term& f) {
      sum += f.arg(1).as_int();
      return kNext;
    });
    benchmark::DoNotOptimize(sum);
  }
  // One iteration counts as 50,000 items, so the rate is per fact, not per walk.
  state.SetItemsProcessed(state.iterations() * kFacts);
}

}  // namespace

BENCHMARK(BM_FactFirst)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FactExistsMiss)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FactAsserta)->Iterations(2000)->Unit(benchmark::kMicrosecond);  // the table stays near 50,000
// A fixed count keeps the library from choosing a larger one, which would grow the table during
// timing.
BENCHMARK(BM_FactAssertz)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FactWalk)->Unit(benchmark::kMillisecond);
