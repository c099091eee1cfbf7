// External database throughput: chain inserts and walks, B+tree inserts and
// cursor walks, 100,000 items each, in a memory database and in a file.
// Inserts include the commit (flush) that makes them durable.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>


#include "runtime/extdb.h"
#include "runtime/types.h"
#include "scratch_dir.h"

using namespace lumden;

namespace {

constexpr int kItems = 100000;
constexpr DbSelector kSel = DbSelector::kb;

// The lambda runs on the first call alone, so the type is declared once, and declared before its
// name is parsed. Later calls hand back the same reference.
const TypeRef& entry_type() {
  static const TypeRef type = [] {
    declare_types("bextdb_entry = bextdb_e(string, integer) ; bextdb_n");
    return TypeRef::parse("bextdb_entry");
  }();
  return type;
}

Place place_of(const benchmark::State& state) { return state.range(0) ? Place::in_file : Place::in_memory; }

// The scratch directory is a function static, made on the first request for a file and kept until
// the program ends. So the create and the delete of every benchmark get the same path.
std::string db_name(Place place) {
  if (place != Place::in_file) return "bench";
  static const bench::ScratchDir scratch("extdb");
  return scratch.file("bench.dba");
}

// Word-like keys, about one in four repeated.
std::vector<std::string> make_keys() {
  std::vector<std::string> keys;
  keys.reserve(kItems);
  std::uint32_t x = 12345;
  for (int k = 0; k < kItems; ++k) {
    // The seed is fixed and unsigned arithmetic wraps, so every run gets the same keys in the same
    // order.
    x = x * 1103515245u + 12345u;
    // The low 8 bits are dropped before the reduction to 0..74999. The first x is 3554416254,
    // which gives 13884438 and then n = 9438.
    std::uint32_t n = (x >> 8) % (kItems * 3 / 4);
    std::string w;
    // Base-26 digits, lowest first: 9438 gives a, z, n, so the key is "azning". Testing n at the
    // end gives 0 its one letter, "a".
    do {
      w += static_cast<char>('a' + n % 26);
      n /= 26;
    } while (n);
    keys.push_back(w + "ing");
  }
  return keys;
}

const std::vector<std::string>& keys() {
  static const std::vector<std::string> k = make_keys();
  return k;
}

void fill_chain() {
  const TypeRef& type = entry_type();
  for (int k = 0; k < kItems; ++k)
    extdb::chain_insertz(kSel, "general", type, Term::compound("bextdb_e", {Term::str(keys()[k]), Term::integer(k)}));
}

BtSelector fill_tree() {
  BtSelector bt = extdb::bt_create(kSel, "preds", 15, 4);
  // The refs are just a running count, not places of stored terms, so a repeated key goes in with
  // a different ref each time.
  Ref r = 2;
  for (const std::string& k : keys()) extdb::key_insert(kSel, bt, k, r++);
  return bt;
}

void drop(Place place) {
  extdb::close(kSel);
  extdb::delete_db(db_name(place), place);
}

void BM_ChainInsert(benchmark::State& state) {
  Place place = place_of(state);
  for (auto _ : state) {
    extdb::create(kSel, db_name(place), place);
    fill_chain();
    extdb::flush(kSel);
    // Only the removal is left out of the time; creating the database is measured along with the
    // inserts and the flush.
    state.PauseTiming();
    drop(place);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}

void BM_ChainWalk(benchmark::State& state) {
  Place place = place_of(state);
  extdb::create(kSel, db_name(place), place);
  fill_chain();
  extdb::flush(kSel);
  for (auto _ : state) {
    // The integers 0 to 99999 add up to 4,999,950,000, more than 32 bits hold.
    std::int64_t sum = 0;
    extdb::chain_terms(kSel, "general", entry_type(), [&](const Term& t, Ref) {
      sum += t.arg(1).as_int();
      return kNext;
    });
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kItems);
  drop(place);
}

void BM_ChainRefWalk(benchmark::State& state) {
  Place place = place_of(state);
  extdb::create(kSel, db_name(place), place);
  fill_chain();
  extdb::flush(kSel);
  // Steps from ref to ref without asking for a term, unlike BM_ChainWalk, which receives each one
  // as a Term.
  for (auto _ : state) {
    int n = 0;
    for (auto r = extdb::chain_first(kSel, "general"); r; r = extdb::chain_next(kSel, *r)) ++n;
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * kItems);
  drop(place);
}

void BM_KeyInsert(benchmark::State& state) {
  Place place = place_of(state);
  // Builds the key list now; otherwise the first timed iteration would pay for it.
  keys();
  for (auto _ : state) {
    extdb::create(kSel, db_name(place), place);
    fill_tree();
    extdb::flush(kSel);
    state.PauseTiming();
    drop(place);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}

void BM_KeyWalk(benchmark::State& state) {
  Place place = place_of(state);
  extdb::create(kSel, db_name(place), place);
  BtSelector bt = fill_tree();
  extdb::flush(kSel);
  for (auto _ : state) {
    int n = 0;
    // key_next is given no ref: the position belongs to the open tree, and key_first sets it back
    // for each iteration.
    for (auto r = extdb::key_first(kSel, bt); r; r = extdb::key_next(kSel, bt)) ++n;
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * kItems);
  drop(place);
}

void BM_KeySearch(benchmark::State& state) {
  Place place = place_of(state);
  extdb::create(kSel, db_name(place), place);
  BtSelector bt = fill_tree();
  extdb::flush(kSel);
  for (auto _ : state) {
    int found = 0;
    // The keys searched are the ones inserted, in insertion order, with repeated ones searched
    // again.
    for (const std::string& k : keys()) found += extdb::key_search(kSel, bt, k).has_value();
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kItems);
  drop(place);
}

void places(benchmark::internal::Benchmark* b) {
  // Registers two runs of a benchmark: 0 in memory and 1 in a file, as place_of reads them.
  b->ArgName("file")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_ChainInsert)->Apply(places);
BENCHMARK(BM_ChainWalk)->Apply(places);
BENCHMARK(BM_ChainRefWalk)->Apply(places);
BENCHMARK(BM_KeyInsert)->Apply(places);
BENCHMARK(BM_KeyWalk)->Apply(places);
BENCHMARK(BM_KeySearch)->Apply(places);
