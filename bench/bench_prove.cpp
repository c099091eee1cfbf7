// The proof of rule bodies, beside the same programs in SWI-Prolog in the
// same run (without swipl those rows are skipped with a note):
//   ancestors: anc(0, X) over a chain of parent facts, every answer;
//   recursion: down(100000) by a rule that calls itself once per step.
// Our clauses are stored terms in a knowledge base in memory, Indexing off
// (predicate clauses have no words to index).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "inference/env.h"
#include "inference/prove.h"
#include "kb/kb_file.h"
#include "kb/store.h"
#include "runtime/extdb.h"
#include "runtime/ui_port.h"
#include "terms/shared_state.h"
#include "swipl_run.h"
#include "scratch_dir.h"

namespace {

using namespace lumden;
using namespace lumden::inference;

Term c(std::string_view name, Terms args) { return t::f("c", {t::s(name), t::l(std::move(args))}); }
Term v(std::string_view name) { return t::f("v", {t::s(name)}); }
Term i(int k) { return t::f("i", {t::i(k)}); }
Term rule(Term head, Term body) { return t::f("c", {std::move(head), std::move(body)}); }
Term fact(Term head) { return rule(std::move(head), t::f("a", {t::s("true")})); }

SilentUi quiet;

void fresh_kb() {
  extdb::close_all();
  reset_all_state();
  set_ui(&quiet);
  kb::open_kb(DbSelector::kb, "bench.kbo", Place::in_memory);
}

void ancestors_kb(int n) {
  fresh_kb();
  for (int k = 0; k < n; ++k) kb::insert_kb(0, "general", fact(c("parent", {i(k), i(k + 1)})));
  kb::insert_kb(0, "general", rule(c("anc", {v("X"), v("Y")}), c("parent", {v("X"), v("Y")})));
  kb::insert_kb(0, "general", rule(c("anc", {v("X"), v("Z")}),
                                   c(",", {c("parent", {v("X"), v("Y")}), c("anc", {v("Y"), v("Z")})})));
}

void recursion_kb() {
  fresh_kb();
  kb::insert_kb(0, "general", rule(c("down", {v("N")}), c(",", {c("l", {c("<=", {v("N"), i(0)})}),
                                                                 c("fun", {t::f("fun", {t::s("cut"), t::l({})})})})));
  kb::insert_kb(0, "general",
                rule(c("down", {v("N")}), c(",", {c("l", {c("=", {v("M"), c("-", {v("N"), i(1)})})}),
                                                  c("down", {v("M")})})));
}

long all_proofs(const Term& goal) {
  long n = 0;
  unify_body1(goal, new_env(), [&](const Term&) {
    ++n;
    return kNext;
  });
  return n;
}

void BM_Ancestors(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  ancestors_kb(n);
  for (auto _ : state) benchmark::DoNotOptimize(all_proofs(c("anc", {i(0), v("W")})));
  state.SetItemsProcessed(state.iterations() * n);  // answers
}

void BM_Recursion(benchmark::State& state) {
  recursion_kb();
  for (auto _ : state) benchmark::DoNotOptimize(all_proofs(c("down", {i(100000)})));
  state.SetItemsProcessed(state.iterations() * 100000);  // steps
}

// SWI-Prolog's cpu seconds for the goal after consulting the program.
std::optional<double> swipl_seconds(const std::string& program, const std::string& goal) {
  if (std::system("swipl --version > /dev/null 2>&1") != 0) return std::nullopt;
  const bench::ScratchDir dir("prove");
  const std::string file = dir.file("program.pl");
  {
    std::ofstream f(file);
    f << program << "\nmain :- statistics(cputime, T0), (" << goal
      << ", fail ; true), statistics(cputime, T1), T is T1 - T0, format(\"~6f~n\", [T]).\n";
  }
  return swipl_number("swipl -q -g main -t halt " + file);
}

void run_swi(benchmark::State& state, const std::string& program, const std::string& goal, long items) {
  for (auto _ : state) {
    auto seconds = swipl_seconds(program, goal);
    if (!seconds) {
      state.SkipWithError("swipl is not installed: no SWI-Prolog row");
      return;
    }
    state.SetIterationTime(std::max(*seconds, 1e-6));
  }
  state.SetItemsProcessed(state.iterations() * items);
}

void BM_Ancestors_SWIProlog(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::string program = ":- dynamic parent/2.\n";
  for (int k = 0; k < n; ++k) program += "parent(" + std::to_string(k) + "," + std::to_string(k + 1) + ").\n";
  program += "anc(X,Y) :- parent(X,Y).\nanc(X,Z) :- parent(X,Y), anc(Y,Z).\n";
  run_swi(state, program, "anc(0, _)", n);
}

void BM_Recursion_SWIProlog(benchmark::State& state) {
  run_swi(state, "down(N) :- N =< 0, !.\ndown(N) :- M is N - 1, down(M).\n", "down(100000)", 100000);
}

}  // namespace

BENCHMARK(BM_Ancestors)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ancestors_SWIProlog)->Arg(1000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Recursion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Recursion_SWIProlog)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
