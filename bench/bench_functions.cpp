// The built-in functions: a call through the function table, and the same
// functions met as the goals of a proof.
//
//   build/bin/bench_functions
//
// BM_Call calls one function of the table on live arguments (the argument
// list made once; the store given back after each call), as an expression
// does: exp(1), pw(2, 10), round(2.5), sin(1.0), sqrt... Arg picks it.
// BM_ProvedGoals proves a rule body of eight function goals, as a rule's
// conditions are proved. Counters: calls/s.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "functions/install.h"
#include "functions/table.h"
#include "inference/convert.h"
#include "inference/env.h"
#include "inference/live.h"
#include "inference/prove.h"
#include "kb/kb_file.h"
#include "runtime/extdb.h"
#include "terms/shared_state.h"
#include "scratch_dir.h"

using namespace lumden;

namespace {

Term si(int i) { return t::f("i", {t::i(i)}); }
Term sr(double r) { return t::f("r", {t::r(r)}); }
Term sc(std::string_view name, Terms args) { return t::f("c", {t::s(name), t::l(std::move(args))}); }
Term goal(std::string_view name, Terms args) { return sc("fun", {t::f("fun", {t::s(name), t::l(std::move(args))})}); }

struct Call {
  const char* name;
  Terms args;
};

const std::vector<Call>& calls() {
  static const std::vector<Call> c = {
      {"exp", {si(1)}}, {"pw", {si(2), si(10)}}, {"pw", {sr(2.0), sr(0.5)}}, {"round", {sr(2.5)}},
      {"sin", {sr(1.0)}}, {"atan", {si(1)}},     {"ln", {sr(10.0)}},        {"trunc", {sr(-2.7)}},
  };
  return c;
}

void BM_Call(benchmark::State& state) {
  reset_all_state();
  functions::install_functions();
  const Call& c = calls()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(c.name);
  inference::Live env = inference::new_env();
  auto args = inference::unify_terml1(t::l(c.args), env);
  if (!args) {
    state.SkipWithError("no live argument list");
    return;
  }
  std::size_t failed = 0;
  for (auto _ : state) {
    inference::Mark m = inference::mark();
    if (!functions::call_func(c.name, *args)) ++failed;
    inference::undo(m);
  }
  if (failed) state.SkipWithError("the function refused its arguments");
  state.counters["calls/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Call)->DenseRange(0, 7);

void BM_ProvedGoals(benchmark::State& state) {
  reset_all_state();
  functions::install_functions();
  const bench::ScratchDir dir("functions", bench::ScratchDir::Where::memory);
  const std::string kb_file = dir.file("inf.kbo");
  std::filesystem::remove(kb_file);
  kb::open_kb(DbSelector::kb, kb_file, Place::in_file);
  // The body a rule's eight conditions give: c(",", [goal, rest]) ending in a("true").
  Term body = t::f("a", {t::s("true")});
  for (auto it = calls().rbegin(); it != calls().rend(); ++it) body = sc(",", {goal(it->name, it->args), body});
  std::size_t failed = 0;
  for (auto _ : state)
    if (!inference::prove_first(body, inference::new_env())) ++failed;
  kb::close_kb();
  if (failed) state.SkipWithError("the body has no proof");
  state.counters["calls/s"] = benchmark::Counter(static_cast<double>(state.iterations() * calls().size()),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProvedGoals);

}  // namespace
