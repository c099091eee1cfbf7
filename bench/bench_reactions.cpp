// The dialogue's reactions end to end: typed sentences read with the
// shipped dictionary (tokenized, parsed) and handed to reaction, which
// stores each statement in a fresh "inf.kbo" (flushed before "Accepted.")
// and answers each question from it, the answers written as English.
//
//   build/bin/bench_reactions
//
// One run is 10,000 statements "Name likes Name2." over 100 x 100 names,
// then 1,000 questions: 500 yes/no questions "does Name like Name2?" and 500
// subject questions "who likes Name2?" (100 answers each). Arg 0 runs it
// with Indexing off, 1 with Indexing on. Counters: sentences/s over the
// whole run, the statements and questions on their own, and the
// who-questions alone.
//
// Beside it SWI-Prolog answers the same who-questions in the same run: the
// 10,000 statements as the same generic terms (c(Head, a("true"))) under
// their object's name, stmt(Object, Term), so that its index finds them by a
// word as our word index does; each question a stored head whose subject is
// a variable, every answer taken.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "analyser/sentences.h"
#include "inference/answer_output.h"
#include "inference/builtin_calls.h"
#include "kb/kb_file.h"
#include "prolog_text.h"
#include "reactions/reaction.h"
#include "runtime/extdb.h"
#include "runtime/output.h"
#include "scratch_dir.h"
#include "shipped_dictionary.h"
#include "swipl_run.h"
#include "terms/convert.h"
#include "terms/dialogue_run.h"
#include "terms/shared_state.h"
#include "writer/writer.h"

using namespace lumden;

namespace {

constexpr int kNames = 100;  // 100 x 100 statements
constexpr int kYesNo = 500;
constexpr int kWho = 500;

// A capitalised word is a name: no dictionary word is needed.
std::string name(int k) {
  static const char* const syllables[] = {"ka", "lo", "mi", "ne", "ru", "si", "ta", "vo", "xe", "zu"};
  std::string s = std::string(syllables[k / 10]) + syllables[k % 10] + "n";
  s[0] = static_cast<char>(s[0] - 'a' + 'A');
  return s;
}

std::vector<std::string> statements() {
  std::vector<std::string> out;
  for (int a = 0; a < kNames; ++a)
    for (int b = 0; b < kNames; ++b) out.push_back(name(a) + " likes " + name(b) + ".");
  return out;
}

std::vector<std::string> yes_no_questions() {
  std::vector<std::string> out;
  for (int k = 0; k < kYesNo; ++k) out.push_back("does " + name(k % kNames) + " like " + name((k * 7) % kNames) + "?");
  return out;
}

std::vector<std::string> who_questions() {
  std::vector<std::string> out;
  for (int k = 0; k < kWho; ++k) out.push_back("who likes " + name(k % kNames) + "?");
  return out;
}

double seconds_for(const std::vector<std::string>& texts, std::size_t& failed) {
  const auto start = std::chrono::steady_clock::now();
  DialogueRun run;  // the texts as the sentences of one run of the peer's
  run.routing = "inet";
  const RunInProgress in_progress(run);
  for (const std::string& text : texts) {
    auto sent = read_sentence(text);
    if (!sent) {
      ++failed;
      continue;
    }
    reactions::reaction(run, 0, text, *sent);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The peer's link, which counts the answer lines (not the yes/no verdicts, #msg).
class AnswerLines final : public inference::PeerLink {
 public:
  explicit AnswerLines(std::size_t& lines) : lines_(lines) {}
  bool write(const std::string& text) override {
    if (text.rfind("#msg", 0) != 0) ++lines_;
    return true;
  }

 private:
  std::size_t& lines_;
};

void BM_Dialogue(benchmark::State& state) {
  if (!bench::dictionary().ok()) {
    state.SkipWithError("the shipped dictionary is not beside the program");
    return;
  }
  const std::vector<std::string> told = statements();
  const std::vector<std::string> yes_no = yes_no_questions();
  const std::vector<std::string> who = who_questions();
  const bench::ScratchDir dir("reactions", bench::ScratchDir::Where::memory);
  const std::string kb_file = dir.file("inf.kbo");

  // The sentences are the peer's, whose answers go back over the link: the
  // link counts the answer lines (not the yes/no verdicts, #msg), so the
  // figure is the reactions', not an answer file's.
  std::size_t answer_lines = 0;
  AnswerLines link(answer_lines);
  inference::set_peer_link(&link);
  // The replies go nowhere rather than onto the terminal.
  io().open(Stream::outfil, "/dev/null", OpenMode::write);
  WriteTo quiet(Stream::outfil);

  double told_s = 0, yes_no_s = 0, who_s = 0;
  std::size_t failed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    dialogue_state().clear_all();
    screen_cfg().clear(fact::indexing_flag);
    if (state.range(0)) screen_cfg().add(fact::indexing_flag);
    if (extdb::is_open(DbSelector::kb)) kb::close_kb();
    std::filesystem::remove(kb_file);
    kb::open_kb(DbSelector::kb, kb_file, Place::in_file);
    state.ResumeTiming();
    told_s += seconds_for(told, failed);
    yes_no_s += seconds_for(yes_no, failed);
    who_s += seconds_for(who, failed);
  }
  kb::close_kb();
  io().close(Stream::outfil);
  inference::set_peer_link(nullptr);
  if (failed) state.SkipWithError("a sentence of the dialogue does not read");
  const double runs = static_cast<double>(state.iterations());
  const double asked = static_cast<double>(yes_no.size() + who.size());
  state.counters["sentences/s"] =
      benchmark::Counter(runs * (static_cast<double>(told.size()) + asked), benchmark::Counter::kIsRate);
  state.counters["statements/s"] = runs * static_cast<double>(told.size()) / told_s;
  state.counters["questions/s"] = runs * asked / (yes_no_s + who_s);
  state.counters["who/s"] = runs * static_cast<double>(who.size()) / who_s;
  state.counters["answer_lines"] = static_cast<double>(answer_lines) / runs;
}
BENCHMARK(BM_Dialogue)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The generic head of a typed statement, as the reactions store it.
std::optional<Term> head_of(const std::string& text) {
  auto sent = read_sentence(text);
  if (!sent) return std::nullopt;
  return terms::to_generic::sent_list(*sent);
}

// SWI-Prolog's seconds per who-question over the same statements, or
// nothing without swipl.
std::optional<double> swi_seconds_per_question() {
  if (std::system("swipl --version > /dev/null 2>&1") != 0) return std::nullopt;
  const bench::ScratchDir dir("reactions_swi");
  const std::string file = dir.file("likes.pl");
  std::ofstream f(file);
  f << ":- dynamic stmt/2.\n";
  for (int a = 0; a < kNames; ++a)
    for (int b = 0; b < kNames; ++b) {
      auto head = head_of(name(a) + " likes " + name(b) + ".");
      if (!head) return std::nullopt;
      f << "stmt(\"" << name(b) << "\", " << bench::prolog_generic(t::f(alt::c, {*head, t::f(alt::a, {t::s("true")})}))
        << ").\n";
    }
  // Who likes Name2: the head of "Name likes Name2." with its subject free.
  for (int k = 0; k < kWho; ++k) {
    auto head = head_of(name(0) + " likes " + name(k % kNames) + ".");
    if (!head) return std::nullopt;
    Terms parts = head->arg(1).elements();
    parts[0] = t::f(alt::v, {t::s("Who")});
    f << "question(" << k << ", \"" << name(k % kNames) << "\", "
      << bench::prolog_generic(t::f(alt::c, {head->arg(0), t::l(parts)})) << ").\n";
  }
  f << "answers(K, N) :- question(K, O, Q), findall(x, stmt(O, c(Q, _)), L), length(L, N).\n"
    << "main :- findall(Q, question(_, _, Q), Qs), statistics(cputime, T0),\n"
    << "  forall(between(0, " << kWho - 1 << ", K), (answers(K, N), N =:= " << kNames << ")),\n"
    << "  statistics(cputime, T1), T is (T1 - T0) / " << kWho << ", length(Qs, _), format(\"~9f~n\", [T]).\n";
  f.close();
  return swipl_number("swipl -q -g main -t halt " + file);
}

void BM_WhoQuestions_SWIProlog(benchmark::State& state) {
  if (!bench::dictionary().ok()) {
    state.SkipWithError("the shipped dictionary is not beside the program");
    return;
  }
  double seconds = 0;
  for (auto _ : state) {
    auto s = swi_seconds_per_question();
    if (!s) {
      state.SkipWithError("swipl is not installed or failed: no SWI-Prolog row");
      return;
    }
    seconds = *s;
    state.SetIterationTime(seconds * kWho);
  }
  state.counters["who/s"] = 1.0 / seconds;
}
BENCHMARK(BM_WhoQuestions_SWIProlog)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
