// Terms and fact tables: building terms, comparing them (equality and the
// structural order), and looking up facts in a table of 50,000.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/factdb.h"
#include "runtime/term.h"
#include "runtime/types.h"

using namespace lumden;

namespace {

constexpr int kFacts = 50000;

// A sentence-like term: mostly names, a few strings and numbers.
Term sentence(int k) {
  return t::f("sent", {t::f("np", {t::f("det", {t::f("the")}), t::f("noun", {t::s("cat"), t::i(k)})}),
                       t::f("vp", {t::f("verb", {t::f("sees"), t::f("present")}),
                                   t::l({t::f("adj", {t::f("big")}), t::f("adj", {t::f("black")})})})});
}

void BM_BuildTerm(benchmark::State& state) {
  int k = 0;
  for (auto _ : state) {
    Term x = sentence(++k);
    benchmark::DoNotOptimize(x);
  }
}
BENCHMARK(BM_BuildTerm);

// Two separately built equal terms: nothing is shared, every node is visited.
void BM_EqualTerms(benchmark::State& state) {
  Term a = sentence(1), b = sentence(1);
  for (auto _ : state) benchmark::DoNotOptimize(a == b);
}
BENCHMARK(BM_EqualTerms);

// Ordering a set of sentences that differ in names near the leaves.
std::vector<Term> variants() {
  const char* verbs[] = {"sees", "saw", "seen", "seeks", "sells", "sends", "sets", "sews"};
  std::vector<Term> out;
  for (const char* v : verbs)
    out.push_back(t::f("sent", {t::f("np", {t::f("det", {t::f("the")}), t::f("noun", {t::f("cat")})}),
                                t::f("vp", {t::f("verb", {t::f(v), t::f("present")})})}));
  return out;
}

void BM_CompareTerms(benchmark::State& state) {
  std::vector<Term> v = variants();
  for (auto _ : state) {
    int sum = 0;
    for (const Term& a : v)
      for (const Term& b : v) sum += compare(a, b);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(v.size() * v.size()));
}
BENCHMARK(BM_CompareTerms);

const TypeRef& declare_bench_types() {
  static const TypeRef type = [] {
    declare_types("bterm_val = bterm_v(string, integer) ; bterm_n");
    return TypeRef::parse("bterm_val");
  }();
  return type;
}

// word(integer, string, bterm_val): 50,000 facts, keys 0..49999 in order.
FactDb make_table() {
  declare_bench_types();
  FactDb db("bench_terms", "word(integer, string, bterm_val); other(integer)");
  for (int k = 0; k < kFacts; ++k)
    db.assertz(t::f("word", {t::i(k), t::s("w" + std::to_string(k)), t::f("bterm_v", {t::s("x"), t::i(k)})}));
  return db;
}

FactDb& table() {
  static FactDb db = make_table();
  return db;
}

// Keys spread over the whole table.
int key(std::uint32_t& x) {
  x = x * 1103515245u + 12345u;
  return static_cast<int>((x >> 8) % kFacts);
}

void BM_FactFirstByKey(benchmark::State& state) {
  FactDb& db = table();
  std::uint32_t x = 1;
  for (auto _ : state) {
    auto f = db.first(t::f("word", {t::i(key(x)), t::any(), t::any()}));
    benchmark::DoNotOptimize(f);
  }
}
BENCHMARK(BM_FactFirstByKey);

void BM_FactExistsByKey(benchmark::State& state) {
  FactDb& db = table();
  std::uint32_t x = 2;
  for (auto _ : state) benchmark::DoNotOptimize(db.exists(t::f("word", {t::i(key(x)), t::any(), t::any()})));
}
BENCHMARK(BM_FactExistsByKey);

// A pattern on a later argument: no first-argument key to go by.
void BM_FactFirstByLaterArgument(benchmark::State& state) {
  FactDb& db = table();
  std::uint32_t x = 3;
  for (auto _ : state) {
    int k = key(x);
    auto f = db.first(t::f("word", {t::any(), t::any(), t::f("bterm_v", {t::s("x"), t::i(k)})}));
    benchmark::DoNotOptimize(f);
  }
}
BENCHMARK(BM_FactFirstByLaterArgument);

// asserta at the front of a table of 50,000 (growing to 55,000).
void BM_FactAsserta(benchmark::State& state) {
  FactDb db = make_table();
  int k = kFacts;
  for (auto _ : state)
    db.asserta(t::f("word", {t::i(++k), t::s("new"), t::f("bterm_n")}));
}
BENCHMARK(BM_FactAsserta)->Iterations(5000);

}  // namespace
