// Answering over a large knowledge base: 1,000,000 parsed statements
// ("subject verbs object.", 5,000 subjects, 1,000 verbs, every object its
// own noun) stored with Indexing on in a knowledge base held in memory, then
// wh-questions "who verbs object?" answered through query_kb with the word
// index, each written as English by the writer (one answer line each). The
// lines go to the peer of a run the peer started, which counts them: the
// figure is the answering's, not an answer file's. LUMDEN_BENCH_STATEMENTS=N
// in the environment changes the number of statements. The same questions
// are answered with Indexing off too, every statement a candidate.
//
// Beside it SWI-Prolog does the same in the same run, as a Prolog program
// holds such facts: it asserts the same generic terms (c(Head, a(true)),
// built by a Prolog loop from the same words) with every text an atom, as
// stmt(Object, Verb, Term), so that its index of the first argument finds a
// statement by its object word as our word index finds it by its words, and
// answers the same questions by plain unification, the subject a variable.
// Its store ends with one look-up by the object, which makes that index
// (SWI-Prolog makes it at the first call that gives the argument), as ours
// is made while storing. The peak memory of either program is its maximum
// resident set (peak_MB).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "inference/answer_output.h"
#include "inference/answers.h"
#include "inference/builtin_calls.h"
#include "inference/prove.h"
#include "kb/kb_file.h"
#include "kb/store.h"
#include "prolog_text.h"
#include "runtime/extdb.h"
#include "runtime/ui_port.h"
#include "scratch_dir.h"
#include "statement_terms.h"
#include "swipl_run.h"
#include "terms/convert.h"
#include "terms/dialogue_run.h"
#include "terms/shared_state.h"
#include "writer/writer.h"

using namespace lumden;

namespace {

using bench::object_of;
using bench::question;
using bench::subject_of;
using bench::verb_of;

Term statement_of(const std::string& s, const std::string& v, const std::string& o) {
  Term sent = bench::sentence(bench::word(s, alt::n, 1), v, o, t::f(alt::s, {t::s("n")}));
  return t::f(alt::c, {*terms::to_generic::sent_list(sent), t::f(alt::a, {t::s("true")})});
}
Term statement(int i) { return statement_of(subject_of(i), verb_of(i), object_of(i)); }

int statements() {
  const char* n = std::getenv("LUMDEN_BENCH_STATEMENTS");
  return n ? std::max(1000, std::atoi(n)) : 1000000;
}

SilentUi quiet;
long lines = 0;

// The peer's link, which counts the lines sent back.
class CountingLink final : public inference::PeerLink {
 public:
  bool write(const std::string&) override { return ++lines, true; }
};

// The largest resident set of this program so far, in MB.
double peak_mb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// The i-th question asked (7919 is prime, so the asked statements spread
// over the whole range).
int asked(long k, int n) { return static_cast<int>((k * 7919) % n); }

void fresh_kb() {
  extdb::close_all();
  reset_all_state();
  set_ui(&quiet);
  // The answers go back over the link, as in a run of the peer's.
  static DialogueRun peers;
  peers.routing = "inet";
  static const RunInProgress in_progress(peers);
  static CountingLink link;
  inference::set_peer_link(&link);
  screen_cfg().add(fact::indexing_flag);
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
  state.counters["peak_MB"] = peak_mb();
}

// The statements stored, when no benchmark before has stored them.
void fill_once(int n) {
  if (filled) return;
  fresh_kb();
  for (int i = 0; i < n; ++i) kb::insert_kb(1, "general", statement(i));
  extdb::flush(DbSelector::kb);  // what the store kept back is not the first question's work
  filled = true;
}

void BM_AnswerQuestions(benchmark::State& state) {
  const int n = statements();
  fill_once(n);
  int k = 0;
  lines = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(inference::query_kb(question(asked(k++, n))));
  }
  if (lines != k) state.SkipWithError("a question did not get exactly one answer line");
  state.SetItemsProcessed(state.iterations());
  state.counters["statements"] = n;
}

// The resident memory of this program now and at its peak since the peak
// was last reset (reset_peak()), in MB; 0 where the system does not say.
double status_mb(const char* field) {
  std::ifstream f("/proc/self/status");
  for (std::string line; std::getline(f, line);)
    if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + std::string(field).size()) / 1024.0;
  return 0.0;
}
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The same questions with Settings>Indexing off: every statement is a
// candidate, taken from the knowledge base one by one. question_peak_MB is
// how far the resident set rose above its level before the questions.
void BM_AnswerWithoutIndexing(benchmark::State& state) {
  const int n = statements();
  fill_once(n);
  screen_cfg().clear(fact::indexing_flag);
  inference::kb_changed();
  reset_peak();
  const double before = status_mb("VmRSS:");
  int k = 0;
  lines = 0;
  for (auto _ : state) benchmark::DoNotOptimize(inference::query_kb(question(asked(k++, n))));
  if (lines != k) state.SkipWithError("a question did not get exactly one answer line");
  screen_cfg().add(fact::indexing_flag);
  inference::kb_changed();
  state.SetItemsProcessed(state.iterations());
  state.counters["statements"] = n;
  state.counters["question_peak_MB"] = status_mb("VmHWM:") - before;
}

// SWI-Prolog: the statements asserted and 1,000 questions answered; its
// seconds for the store, per question, and its peak memory in kB.
std::vector<double> swi_run(int n) {
  if (std::system("swipl --version > /dev/null 2>&1") != 0) return {};
  // The statement's generic term with its three words as variables.
  std::string shape = bench::prolog_generic(statement_of("SUBJECT@", "VERB@", "OBJECT@"), bench::Texts::atoms);
  for (auto [word, var] : {std::pair{"'SUBJECT@'", "S"}, {"'VERB@'", "V"}, {"'OBJECT@'", "O"}})
    for (std::size_t at; (at = shape.find(word)) != std::string::npos;) shape.replace(at, std::string(word).size(), var);
  const bench::ScratchDir dir("answers");
  const std::string file = dir.file("answers.pl");
  {
    std::ofstream f(file);
    f << ":- dynamic stmt/3.\n"
      << "shape(S, V, O, " << shape << ").\n"
      << "words(I, S, V, O) :- SI is I mod 5000, VI is I mod 1000,\n"
      << "  format(atom(S), \"s~d\", [SI]), format(atom(V), \"v~d\", [VI]), format(atom(O), \"o~d\", [I]).\n"
      << "store(N) :- N1 is N - 1, forall(between(0, N1, I), (words(I, S, V, O), shape(S, V, O, T), assertz(stmt(O, V, T)))),\n"
      << "  ignore(stmt(o0, _, _)).\n"
      << "ask(K, N) :- I is (K * 7919) mod N, words(I, _, V, O), shape(_, V, O, c(c(s, [_|Rest]), _)),\n"
      << "  once(stmt(O, V, c(c(s, [_|Rest]), _))).\n"
      << "peak(KB) :- read_file_to_string('/proc/self/status', Text, []), split_string(Text, \"\\n\", \"\", Lines),\n"
      << "  member(L, Lines), string_concat(\"VmHWM:\", Rest, L), !, split_string(Rest, \" \", \" \\t\", Parts),\n"
      << "  member(P, Parts), number_string(KB, P), !.\n"
      << "main :- N = " << n << ", statistics(cputime, T0), store(N), statistics(cputime, T1),\n"
      << "  forall(between(0, 999, K), ask(K, N)), statistics(cputime, T2),\n"
      << "  TS is T1 - T0, TQ is (T2 - T1) / 1000, peak(KB), format(\"~6f ~9f ~d~n\", [TS, TQ, KB]).\n";
  }
  return swipl_numbers("swipl -q -g main -t halt " + file);
}

void BM_SWIProlog(benchmark::State& state) {
  const int n = statements();
  std::vector<double> r;
  for (auto _ : state) {
    r = swi_run(n);
    if (r.size() != 3) {
      state.SkipWithError("swipl is not installed or failed: no SWI-Prolog row");
      return;
    }
    state.SetIterationTime(r[0]);
  }
  state.counters["store_s"] = r[0];
  state.counters["statements/s"] = n / r[0];
  state.counters["question_us"] = r[1] * 1e6;
  state.counters["peak_MB"] = r[2] / 1024.0;
}

}  // namespace

BENCHMARK(BM_StoreStatements)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_AnswerQuestions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnswerWithoutIndexing)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SWIProlog)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
