// Unifications per second: a stored statement against a question, and plain
// compound terms, beside the same terms unified by SWI-Prolog in the same
// run (bench/unify_bench.pl, called with swipl; without swipl those rows say
// so and are skipped).
//
// The statement and the question are built as generic sentence terms of the
// shapes the sentence converters give (the sentence parser is not there
// yet): "the teacher and the director teach the students mathematics
// quickly" against "what does the teacher teach the students?", whose verb
// is the base form (matched by its base word), whose subject list is a part
// of the statement's (the "and" list matching) and whose object and sentence
// type are free. SWI-Prolog unifies the statement with a question of the
// same shape that plain structural unification accepts: the statement with
// the same two places free.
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

#include "inference/convert.h"
#include "inference/env.h"
#include "inference/live.h"
#include "inference/unify.h"
#include "runtime/term.h"
#include "terms/shared_state.h"
#include "swipl_run.h"

using namespace lumden;
using namespace lumden::inference;

namespace {

Term sc(std::string_view name, Terms args) { return t::f("c", {t::s(name), t::l(std::move(args))}); }
Term sa(std::string_view text) { return t::f("a", {t::s(text)}); }
Term sv(std::string_view name) { return t::f("v", {t::s(name)}); }
Term si(int i) { return t::f("i", {t::i(i)}); }
Term ss(std::string_view text) { return t::f("s", {t::s(text)}); }
// A word whose part of speech holds its form list (the same for every form).
Term word(std::string_view w, std::string_view base, std::string_view part, int form) {
  Term p = part == "art" ? t::f("art", {t::s("def")}) : t::f(part, {t::l({t::i(1), t::i(258)})});
  return t::f("w", {t::s(w), t::s(base), p, t::i(form)});
}
Term list(std::vector<std::pair<std::string, Term>> items) {
  Term l = t::f("n");
  int flag = 0;
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (it->first == "or") flag = 1;
    l = t::f("ll", {t::s(it->first), it->second, l});
  }
  return t::f("ml", {t::i(flag), l});
}
Term the() { return sc("d", {list({{"", word("the", "the", "art", 1)}})}); }
Term np1(std::string_view noun) { return sc("np1", {the(), word(noun, noun, "n", 1), sa("n")}); }
Term np(std::vector<std::string> nouns) {
  std::vector<std::pair<std::string, Term>> items;
  for (std::size_t k = 0; k < nouns.size(); ++k) items.push_back({k + 1 < nouns.size() ? "and" : "", np1(nouns[k])});
  return sc("np", {list(items)});
}
Term sentence(Term subject, Term verb, Term object, Term indirect, Term modifier, Term type) {
  Term vp1 = sc("vp1", {verb, sc("do", {object}), sc("io", {indirect}), modifier, sa("n")});
  return sc("s", {sc("sp", {subject}), sc("pp", {sc("vp", {list({{"", vp1}})})}), type});
}
Term quickly() { return sc("am", {list({{"", word("quickly", "quickly", "adv", 1)}})}); }

Term statement() {
  return sentence(np({"teacher", "director"}), word("teach", "teach", "v", 0), np({"mathematics"}), np({"students"}),
                  quickly(), sc("st", {sa("n")}));
}
Term question() {
  return sentence(np({"teacher"}), word("teaches", "teach", "v", 5), sv("WHAT"), np({"students"}), quickly(),
                  sv("TYPE"));
}
// The statement with the question's two free places, for plain unification.
Term structural_question() {
  return sentence(np({"teacher", "director"}), word("teach", "teach", "v", 0), sv("WHAT"), np({"students"}),
                  quickly(), sv("TYPE"));
}

Term compound_stored() {
  return sc("f", {sa("a"), sc("g", {sa("b"), sc("h", {si(1), si(2), si(3)})}), ss("text"),
                  sc("k", {sa("x"), sa("y"), sc("m", {si(4), sa("z")})})});
}
Term compound_question() {
  return sc("f", {sv("X"), sc("g", {sa("b"), sv("Y")}), ss("text"), sc("k", {sv("Z"), sa("y"), sc("m", {si(4), sv("W")})})});
}

// The same term in Prolog's own form: c(name, args) a compound of that
// name, a(x) an atom, v(X) a variable, numbers and strings as they are; the
// other alternatives keep their functor.
void prolog(const Term& t, std::string& out) {
  auto quoted = [&](const std::string& s, char q) {
    out += q;
    for (char ch : s) {
      if (ch == q || ch == '\\') out += '\\';
      out += ch;
    }
    out += q;
  };
  if (t.is_str()) return quoted(t.as_str(), '"');
  if (t.is_int()) {
    out += std::to_string(t.as_int());
    return;
  }
  if (t.is_list()) {
    out += "[";
    bool first = true;
    for (const Term& e : t.elements()) {
      if (!first) out += ",";
      first = false;
      prolog(e, out);
    }
    out += "]";
    return;
  }
  if (t.is("v", 1) && t.arg(0).is_str()) {
    out += "V_" + t.arg(0).as_str();
    return;
  }
  if (t.is("a", 1)) return quoted(t.arg(0).as_str(), '\'');
  if (t.is("i", 1)) return prolog(t.arg(0), out);
  if (t.is("s", 1)) return prolog(t.arg(0), out);
  bool c = t.is("c", 2);
  quoted(c ? t.arg(0).as_str() : t.functor(), '\'');
  const Terms& args = c ? t.arg(1).elements() : t.args();
  if (args.empty()) return;
  out += "(";
  for (std::size_t k = 0; k < args.size(); ++k) {
    if (k) out += ",";
    prolog(args[k], out);
  }
  out += ")";
}

std::string prolog(const Term& t) {
  std::string out;
  prolog(t, out);
  return out;
}

// The generic term as it is, c("f", [a("x"), ...]), with v(X) a variable:
// the very terms our engine unifies.
void prolog_generic(const Term& t, std::string& out) {
  if (t.is("v", 1) && t.arg(0).is_str()) {
    out += "V_" + t.arg(0).as_str();
    return;
  }
  if (t.is_str() || t.is_int()) return prolog(t, out);
  if (t.is_list()) {
    out += "[";
    for (std::size_t k = 0; k < t.elements().size(); ++k) {
      if (k) out += ",";
      prolog_generic(t.elements()[k], out);
    }
    out += "]";
    return;
  }
  out += "'" + t.functor() + "'";
  if (t.args().empty()) return;
  out += "(";
  for (std::size_t k = 0; k < t.args().size(); ++k) {
    if (k) out += ",";
    prolog_generic(t.args()[k], out);
  }
  out += ")";
}

std::string prolog_generic(const Term& t) {
  std::string out;
  prolog_generic(t, out);
  return out;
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
  auto write = [&](const Term& t) { return generic ? prolog_generic(t) : prolog(t); };
  if (std::system("swipl --version > /dev/null 2>&1") != 0) return std::nullopt;
  auto file = std::filesystem::temp_directory_path() / ("lumden_unify_" + name + ".terms");
  {
    std::ofstream f(file);
    f << ":- style_check(-singleton).\n";
    f << "stored(" << name << ", " << write(stored) << ").\n";
    f << "question(" << name << ", " << write(question_term) << ").\n";
  }
  std::string script = std::string(LUMDEN_BENCH_DIR) + "/unify_bench.pl";
  std::string cmd = "swipl -q " + script + " " + file.string() + " " + name + " " + std::to_string(count);
  auto seconds = swipl_number(cmd);
  std::filesystem::remove(file);
  return seconds;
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

void BM_StatementAgainstQuestion(benchmark::State& state) { run_ours(state, statement(), question()); }
void BM_StatementAgainstQuestion_SWIProlog(benchmark::State& state) {
  run_swi(state, "statement", statement(), structural_question());
}
void BM_StatementAgainstQuestion_SWIPrologGenericTerms(benchmark::State& state) {
  run_swi(state, "statement", statement(), structural_question(), true);
}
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
