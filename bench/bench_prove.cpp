// The proof of rule bodies, beside the same programs in SWI-Prolog in the
// same run, as its users run it for speed (swipl -O, arithmetic compiled:
// the rows "/O") and as it starts by default (the rows "/plain"); without
// swipl those rows are skipped with a note:
//   ancestors: anc(0, X) over a chain of parent facts, every answer, at
//     250, 1,000, 2,000 and 4,000 facts (a time per answer that grows with
//     the facts shows in the ratio of two sizes);
//   recursion: down(100000) by a rule that calls itself once per step
//     through a formula and a cut;
//   naive reverse of a list of 30 (496 inferences), the list in the stored
//     form c("cons", [Head, Tail]), c("nil", []).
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

Term c(std::string_view name, Terms args) { return t::f(alt::c, {t::s(name), t::l(std::move(args))}); }
Term v(std::string_view name) { return t::f(alt::v, {t::s(name)}); }
Term i(int k) { return t::f(alt::i, {t::i(k)}); }
Term rule(Term head, Term body) { return t::f(alt::c, {std::move(head), std::move(body)}); }
Term fact(Term head) { return rule(std::move(head), t::f(alt::a, {t::s("true")})); }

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
                                                                 c("fun", {t::f(alt::fun, {t::s("cut"), t::l({})})})})));
  kb::insert_kb(0, "general",
                rule(c("down", {v("N")}), c(",", {c("l", {c("=", {v("M"), c("-", {v("N"), i(1)})})}),
                                                  c("down", {v("M")})})));
}

Term nil() { return c("nil", {}); }
Term cons(Term head, Term tail) { return c("cons", {std::move(head), std::move(tail)}); }

void reverse_kb() {
  fresh_kb();
  kb::insert_kb(0, "general", fact(c("app", {nil(), v("L"), v("L")})));
  kb::insert_kb(0, "general", rule(c("app", {cons(v("H"), v("T")), v("L"), cons(v("H"), v("R"))}),
                                   c("app", {v("T"), v("L"), v("R")})));
  kb::insert_kb(0, "general", fact(c("nrev", {nil(), nil()})));
  kb::insert_kb(0, "general", rule(c("nrev", {cons(v("H"), v("T")), v("R")}),
                                   c(",", {c("nrev", {v("T"), v("RT")}), c("app", {v("RT"), cons(v("H"), nil()), v("R")})})));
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

constexpr int kReversed = 30;
constexpr int kReverseInferences = 496;

void BM_NaiveReverse(benchmark::State& state) {
  reverse_kb();
  Term list = nil();
  for (int k = kReversed; k >= 1; --k) list = cons(i(k), std::move(list));
  const Term goal = c("nrev", {list, v("R")});
  if (all_proofs(goal) != 1) {
    state.SkipWithError("naive reverse does not give one answer");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(all_proofs(goal));
  state.SetItemsProcessed(state.iterations() * kReverseInferences);  // inferences
}

// SWI-Prolog's cpu seconds for one run of the goal (every answer), the mean
// of `repeats` runs, after consulting the program; `flags` go before the
// program ("-O": arithmetic compiled).
std::optional<double> swipl_seconds(const std::string& flags, const std::string& program, const std::string& goal,
                                    int repeats) {
  if (std::system("swipl --version > /dev/null 2>&1") != 0) return std::nullopt;
  const bench::ScratchDir dir("prove");
  const std::string file = dir.file("program.pl");
  {
    std::ofstream f(file);
    f << program << "\nmain :- statistics(cputime, T0), (between(1, " << repeats << ", _), " << goal
      << ", fail ; true), statistics(cputime, T1), T is (T1 - T0) / " << repeats << ", format(\"~9f~n\", [T]).\n";
  }
  return swipl_number("swipl " + flags + " -q -g main -t halt " + file);
}

void run_swi(benchmark::State& state, const std::string& flags, const std::string& program, const std::string& goal,
             int repeats, long items) {
  for (auto _ : state) {
    auto seconds = swipl_seconds(flags, program, goal, repeats);
    if (!seconds) {
      state.SkipWithError("swipl is not installed: no SWI-Prolog row");
      return;
    }
    state.SetIterationTime(std::max(*seconds, 1e-9));
  }
  state.SetItemsProcessed(state.iterations() * items);
}

void BM_Ancestors_SWIProlog(benchmark::State& state, const char* flags) {
  const int n = static_cast<int>(state.range(0));
  std::string program = ":- dynamic parent/2.\n";
  for (int k = 0; k < n; ++k) program += "parent(" + std::to_string(k) + "," + std::to_string(k + 1) + ").\n";
  program += "anc(X,Y) :- parent(X,Y).\nanc(X,Z) :- parent(X,Y), anc(Y,Z).\n";
  run_swi(state, flags, program, "anc(0, _)", 20, n);
}

void BM_Recursion_SWIProlog(benchmark::State& state, const char* flags) {
  run_swi(state, flags, "down(N) :- N =< 0, !.\ndown(N) :- M is N - 1, down(M).\n", "down(100000)", 5, 100000);
}

void BM_NaiveReverse_SWIProlog(benchmark::State& state, const char* flags) {
  run_swi(state, flags,
          "app([], L, L).\napp([H|T], L, [H|R]) :- app(T, L, R).\n"
          "nrev([], []).\nnrev([H|T], R) :- nrev(T, RT), app(RT, [H], R).\n",
          "numlist(1, " + std::to_string(kReversed) + ", L), nrev(L, _)", 20000, kReverseInferences);
}

}  // namespace

BENCHMARK(BM_Ancestors)->Arg(250)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ancestors_SWIProlog, O, "-O")
    ->Arg(250)->Arg(1000)->Arg(2000)->Arg(4000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ancestors_SWIProlog, plain, "")
    ->Arg(250)->Arg(1000)->Arg(2000)->Arg(4000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Recursion)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Recursion_SWIProlog, O, "-O")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Recursion_SWIProlog, plain, "")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NaiveReverse)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_NaiveReverse_SWIProlog, O, "-O")->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_NaiveReverse_SWIProlog, plain, "")->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
