// Unifications per second: a stored statement against a question, and plain
// compound terms, beside the same terms unified by SWI-Prolog in the same
// run (bench/unify_bench.pl, called with swipl; without swipl those rows say
// so and are skipped).
//
// The statement and the question are typed texts read with the shipped
// dictionary (tokenized, parsed, converted to the generic form): "the
// teacher and the director teach mathematics to the students quickly.",
// stored as the knowledge base keeps a statement, c(head, a("true")),
// against "what does the teacher teach to the students quickly?", whose
// sentence type is left free as a question asked of the knowledge base is;
// the question meets the clause's head. Its verb is another form (matched by
// its base word), its subject list is a part of the statement's (the "and"
// list matching) and its object is the free "what". (The grammar reads "teach
// the students mathematics" with "the students" as the determiner of
// "mathematics", and "what does the teacher teach the students?" as a
// statement, so the indirect object goes with "to".) SWI-Prolog unifies the
// statement with a question that plain structural unification accepts: the
// statement with the places the parsed question leaves free made free.
//
// SWI-Prolog unifies each pair twice: in its own form (c(name, args) a
// compound of that name, a(x) an atom) and as the very generic terms our
// engine unifies (c("f", [a("x"), ...]), about four times the nodes).
//
// Each of our unifications is undone before the next (undo to a mark), as a
// proof does when it moves to the next candidate; the check before the loop
// is the stored term's first meeting, so the loop measures the compiled form
// a statement tried again is unified from; SWI-Prolog's loop undoes
// with \+ \+ and its empty loop is subtracted.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "analyser/sentences.h"
#include "analyser/tokens.h"
#include "inference/convert.h"
#include "inference/env.h"
#include "inference/live.h"
#include "inference/unify.h"
#include "runtime/term.h"
#include "shipped_dictionary.h"
#include "terms/convert.h"
#include "terms/shared_state.h"
#include "prolog_text.h"
#include "swipl_run.h"
#include "scratch_dir.h"

using namespace lumden;
using namespace lumden::inference;

namespace {

Term sc(std::string_view name, Terms args) { return t::f(alt::c, {t::s(name), t::l(std::move(args))}); }
Term sa(std::string_view text) { return t::f(alt::a, {t::s(text)}); }
Term sv(std::string_view name) { return t::f(alt::v, {t::s(name)}); }
Term si(int i) { return t::f(alt::i, {t::i(i)}); }
Term ss(std::string_view text) { return t::f(alt::s, {t::s(text)}); }

const char* const kStatement = "the teacher and the director teach mathematics to the students quickly.";
const char* const kQuestion = "what does the teacher teach to the students quickly?";

// The generic form of a typed sentence, as the dialogue reads it.
std::optional<Term> read_generic(const std::string& text) {
  auto sent = read_sentence(text);
  if (!sent) return std::nullopt;
  return terms::to_generic::sent_list(*sent);
}

// The stored clause and the question goal, read once; an error text instead
// when the dictionary or a sentence fails.
struct Sentences {
  Term clause, question;
  std::string error;
};

const Sentences& sentences() {
  static const Sentences s = [] {
    Sentences out;
    if (!lumden::bench::dictionary().ok()) {
      out.error = "the shipped dictionary is not beside the program";
      return out;
    }
    auto head = read_generic(kStatement);
    auto goal = read_generic(kQuestion);
    if (!head || !goal) {
      out.error = std::string("a sentence does not read: ") + (head ? kQuestion : kStatement);
      return out;
    }
    out.clause = t::f(alt::c, {*head, sa("true")});
    // A question asks for any sentence type: its own (q("do")) is left free.
    Terms parts = goal->arg(1).elements();
    parts.back() = sv("_");
    out.question = sc("s", std::move(parts));
    return out;
  }();
  return s;
}

// The stored term with every place the question leaves free (a variable
// there) made that variable: a question plain unification accepts.
Term free_where(const Term& stored, const Term& question) {
  if (question.is(alt::v, 1)) return question;
  if (stored.is_list() && question.is_list() && stored.elements().size() == question.elements().size()) {
    Terms out;
    for (std::size_t k = 0; k < stored.elements().size(); ++k)
      out.push_back(free_where(stored.elements()[k], question.elements()[k]));
    return t::l(std::move(out));
  }
  if (stored.is_compound() && question.is_compound() && stored.functor() == question.functor() &&
      stored.args().size() == question.args().size()) {
    Terms out;
    for (std::size_t k = 0; k < stored.args().size(); ++k) out.push_back(free_where(stored.args()[k], question.args()[k]));
    return t::f(stored.functor(), std::move(out));
  }
  return stored;
}

Term compound_stored() {
  return sc("f", {sa("a"), sc("g", {sa("b"), sc("h", {si(1), si(2), si(3)})}), ss("text"),
                  sc("k", {sa("x"), sa("y"), sc("m", {si(4), sa("z")})})});
}
Term compound_question() {
  return sc("f", {sv("X"), sc("g", {sa("b"), sv("Y")}), ss("text"), sc("k", {sv("Z"), sa("y"), sc("m", {si(4), sv("W")})})});
}

// Our unification of the live question with the stored term, undone each time.
void run_ours(benchmark::State& state, const Term& stored, const Term& question_term) {
  reset_all_state();
  auto made = unify_term1(question_term, new_env());
  if (!made) {
    state.SkipWithError("the question has no live form");
    return;
  }
  Live question = *made;
  if (!unify_term1(question, stored, new_env())) {
    state.SkipWithError("the question does not match");
    return;
  }
  for (auto _ : state) {
    Mark m = mark();
    bool ok = unify_term1(question, stored, new_env());
    benchmark::DoNotOptimize(ok);
    undo(m);
  }
  state.SetItemsProcessed(state.iterations());
}

// SWI-Prolog's time for `count` unifications, or nothing without swipl.
std::optional<double> run_swipl(const std::string& name, const Term& stored, const Term& question_term,
                                long count, bool generic) {
  auto write = [&](const Term& t) { return generic ? bench::prolog_generic(t) : bench::prolog(t); };
  if (std::system("swipl --version > /dev/null 2>&1") != 0) return std::nullopt;
  const bench::ScratchDir dir("unify");
  const std::string file = dir.file(name + ".terms");
  {
    std::ofstream f(file);
    f << ":- style_check(-singleton).\n";
    f << "stored(" << name << ", " << write(stored) << ").\n";
    f << "question(" << name << ", " << write(question_term) << ").\n";
  }
  std::string script = std::string(LUMDEN_BENCH_DIR) + "/unify_bench.pl";
  return swipl_number("swipl -q " + script + " " + file + " " + name + " " + std::to_string(count));
}

void run_swi(benchmark::State& state, const std::string& name, const Term& stored, const Term& question_term,
             bool generic = false) {
  const long count = 2000000;
  for (auto _ : state) {
    auto seconds = run_swipl(name, stored, question_term, count, generic);
    if (!seconds) {
      state.SkipWithError("swipl is not installed: no SWI-Prolog row");
      return;
    }
    state.SetIterationTime(*seconds / count);
  }
  state.SetItemsProcessed(state.iterations());
}

// The read sentences, or false after skipping the row.
bool have_sentences(benchmark::State& state) {
  if (!sentences().error.empty()) state.SkipWithError(sentences().error.c_str());
  return sentences().error.empty();
}

// The question meets the stored clause's head, as the lookup tries it.
void BM_StatementAgainstQuestion(benchmark::State& state) {
  if (have_sentences(state)) run_ours(state, sentences().clause.arg(0), sentences().question);
}
void swi_statement(benchmark::State& state, bool generic) {
  if (!have_sentences(state)) return;
  const Term& head = sentences().clause.arg(0);
  run_swi(state, "statement", head, free_where(head, sentences().question), generic);
}
void BM_StatementAgainstQuestion_SWIProlog(benchmark::State& state) { swi_statement(state, false); }
void BM_StatementAgainstQuestion_SWIPrologGenericTerms(benchmark::State& state) { swi_statement(state, true); }
void BM_PlainCompound(benchmark::State& state) { run_ours(state, compound_stored(), compound_question()); }
void BM_PlainCompound_SWIProlog(benchmark::State& state) {
  run_swi(state, "compound", compound_stored(), compound_question());
}
void BM_PlainCompound_SWIPrologGenericTerms(benchmark::State& state) {
  run_swi(state, "compound", compound_stored(), compound_question(), true);
}
// The structural unification of two live terms, the engine's own step.
void BM_PlainCompoundLiveLive(benchmark::State& state) {
  reset_all_state();
  Live a = *unify_term1(compound_stored(), new_env());
  Live b = *unify_term1(compound_question(), new_env());
  for (auto _ : state) {
    Mark m = mark();
    bool ok = unify(a, b);
    benchmark::DoNotOptimize(ok);
    undo(m);
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_StatementAgainstQuestion);
BENCHMARK(BM_StatementAgainstQuestion_SWIProlog)->UseManualTime()->Iterations(1);
BENCHMARK(BM_StatementAgainstQuestion_SWIPrologGenericTerms)->UseManualTime()->Iterations(1);
BENCHMARK(BM_PlainCompound);
BENCHMARK(BM_PlainCompoundLiveLive);
BENCHMARK(BM_PlainCompound_SWIProlog)->UseManualTime()->Iterations(1);
BENCHMARK(BM_PlainCompound_SWIPrologGenericTerms)->UseManualTime()->Iterations(1);
