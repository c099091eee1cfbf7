// The imperative executor: its cases in their fixed order. Each case tests
// the words it needs (verbs, direct-object nouns, switch phrases), each test
// over every candidate of its kind on its own, so that a case matches when
// any verb and any switch phrase of the sentence pass; the first case whose
// tests and action complete gives the reply.
#include "reactions/execute.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "inference/answer_output.h"
#include "inference/answers.h"
#include "inference/env.h"
#include "inference/forget.h"
#include "inference/live.h"
#include "inference/prove.h"
#include "reactions/execute_cases.h"
#include "reactions/trace.h"
#include "runtime/output.h"
#include "scripts/blocks.h"
#include "scripts/vm.h"
#include "terms/accessors.h"
#include "terms/convert.h"
#include "terms/helpers.h"
#include "terms/shared_state.h"
#include "terms/word_values.h"

namespace lumden::reactions {

namespace {

FactDb& ds() { return dialogue_state(); }

// ---- The word tests --------------------------------------------------------

bool is_kw(const Term& word, std::string_view keyword) { return word_str(word, keyword); }

// Some verb of the sentence has the keyword as its base.
bool verb(const Term& sent, std::string_view keyword) {
  return terms::get_pred(sent, [&](const Term& v) { return is_kw(v, keyword) ? kStop : kNext; });
}

// Some direct-object noun has the keyword as its base.
bool object(const Term& sent, std::string_view keyword) {
  return terms::get_dirobjnoun(sent, [&](const Term& n) { return is_kw(n, keyword) ? kStop : kNext; });
}

bool is_n(const Term& t) { return t.is(alt::n, 0); }

// The one word of a determiner d(Words): Words a plain list or a
// conjunction list ml(_, ll(_, Word, n)) of exactly one word.
std::optional<Term> single_determiner_word(const Term& determ) {
  if (!determ.is(alt::d, 1)) return std::nullopt;
  const Term& words = determ.arg(0);
  if (words.is_list()) {
    if (words.elements().size() != 1) return std::nullopt;
    return words.elements()[0];
  }
  if (words.is(alt::ml, 2) && words.arg(1).is(alt::ll, 3) && is_n(words.arg(1).arg(2))) return words.arg(1).arg(1);
  return std::nullopt;
}

// n(d([Adjective]), Noun, n)
bool adjective_noun_shape(const Term& element, std::string_view adjective, std::string_view noun) {
  if (!element.is(alt::n, 3) || !is_n(element.arg(2))) return false;
  auto word = single_determiner_word(element.arg(0));
  return word && is_kw(*word, adjective) && is_kw(element.arg(1), noun);
}

// n(n, Noun, n)
bool bare_noun_shape(const Term& element, std::string_view noun) {
  return element.is(alt::n, 3) && is_n(element.arg(0)) && is_n(element.arg(2)) && is_kw(element.arg(1), noun);
}

// Some switch phrase: the preposition, then the element's shape. A switch
// phrase is a prepositional modifier after the verb's objects; the grammar
// also reads "on short answers" as an indirect object, and "on conscience"
// as a direct object whose determiner is the particle, so those readings
// are switch phrases too.
bool switch_phrase(const Term& sent, std::string_view prep, const std::function<bool(const Term&)>& shape) {
  auto phrase = [&](const Term& element, const std::string& p) { return p == prep && shape(element) ? kStop : kNext; };
  if (terms::get_advmnp_p(sent, phrase) || terms::get_indirobjnp_p(sent, phrase)) return true;
  return terms::get_dirobjnounp(sent, [&](const Term& element) {
    if (!element.is(alt::n, 3)) return kNext;
    auto particle = single_determiner_word(element.arg(0));
    if (!particle || !is_kw(*particle, prep)) return kNext;
    return shape(t::f(alt::n, {t::f(alt::n), element.arg(1), element.arg(2)})) ? kStop : kNext;
  });
}

// "turn" and a switch "prep adjective noun".
bool turn_switch(const Term& sent, std::string_view prep, std::string_view adjective, std::string_view noun) {
  return verb(sent, "turn") &&
         switch_phrase(sent, prep, [&](const Term& e) { return adjective_noun_shape(e, adjective, noun); });
}

// "turn" and a switch "prep noun".
bool turn_switch(const Term& sent, std::string_view prep, std::string_view noun) {
  return verb(sent, "turn") && switch_phrase(sent, prep, [&](const Term& e) { return bare_noun_shape(e, noun); });
}

// The exact imperative form: no subject, one plain verb element with only a
// direct object, and that object one bare noun. Gives (verb, noun).
std::optional<std::pair<Term, Term>> exact_form(const Term& sent) {
  if (!sent.is(alt::s, 3) || !is_n(sent.arg(0)) || !sent.arg(2).is(alt::o, 0)) return std::nullopt;
  const Term& predp = sent.arg(1);
  if (!predp.is(alt::p, 1) || !predp.arg(0).is(alt::vp, 1)) return std::nullopt;
  const Term& verbs = predp.arg(0).arg(0);
  if (!verbs.is(alt::ml, 2) || !verbs.arg(1).is(alt::ll, 3) || !is_n(verbs.arg(1).arg(2))) return std::nullopt;
  const Term& element = verbs.arg(1).arg(1);
  if (!element.is(alt::vp, 5) || !is_n(element.arg(2)) || !is_n(element.arg(3)) || !is_n(element.arg(4)))
    return std::nullopt;
  const Term& dirobj = element.arg(1);
  if (!dirobj.is(alt::d, 1) || !dirobj.arg(0).is(alt::n, 1)) return std::nullopt;
  const Term& nouns = dirobj.arg(0).arg(0);
  if (!nouns.is(alt::ml, 2) || !nouns.arg(1).is(alt::ll, 3) || !is_n(nouns.arg(1).arg(2))) return std::nullopt;
  const Term& noun = nouns.arg(1).arg(1);
  if (!noun.is(alt::n, 3) || !is_n(noun.arg(0)) || !is_n(noun.arg(2))) return std::nullopt;
  return std::make_pair(element.arg(0), noun.arg(1));
}

bool exact(const Term& sent, std::string_view verb_kw, std::string_view noun_kw) {
  auto form = exact_form(sent);
  return form && is_kw(form->first, verb_kw) && is_kw(form->second, noun_kw);
}

// A switch turned on: exactly one fact of its name remains.
void switch_on(FactDb& db, const FactKind& kind) {
  db.clear(kind);
  db.add(kind);
}

const Term& short_answers() {
  static const Term f = t::f(fact::flag, {t::i(1), t::i(1)});
  return f;
}

// ---- The cases ---------------------------------------------------------------

// A calculation: "Calculate the mean(@X); ..." over the other clauses.
std::optional<std::string> calculate(const Term& sent) {
  if (!sent.is(alt::b, 1) || !sent.arg(0).is_list() || sent.arg(0).elements().empty()) return std::nullopt;
  const Terms& clauses = sent.arg(0).elements();
  const Term first = terms::cla_sent(clauses[0]);
  if (!verb(first, "calculate")) return std::nullopt;
  trace_comm(sent);
  auto calc = terms::get_calc_fun(first);
  if (!calc) return std::nullopt;
  const Term rest = t::f(alt::b, {t::l(Terms(clauses.begin() + 1, clauses.end()))});
  // The answer bracket is closed however the calculation ends.
  inference::open_ansstream();
  const inference::Mark m = inference::mark();
  try {
    inference::calc_amount(calc->fun, calc->var, rest, inference::new_env());
  } catch (...) {
    inference::close_ansstream();
    throw;
  }
  inference::undo(m);
  inference::close_ansstream();
  return "OK.";
}

// The virtual machine runs inside this call until it is stopped.
std::string start_vm(DialogueRun& run) {
  out("\nStarting virtual machine 1.0.");
  scripts::run_vm(run);
  return "Virtual machine 1.0 is stopped.";
}

// The user's own action or a built-in function: the sentence proved as a
// goal; the first proof commits.
bool user_action(const Term& sent) {
  auto goal = terms::to_generic::csent_list(sent);
  if (!goal) return false;
  const inference::Mark m = inference::mark();
  const bool proved = inference::prove_first(*goal, inference::new_env());
  inference::undo(m);
  return proved;
}

}  // namespace

std::string execute(DialogueRun& run, const Term& sent) {
  FactDb& db = ds();
  // Run control.
  if (verb(sent, "stop")) {
    scripts::put_stop(run);
    return "Stop.";
  }
  if (verb(sent, "pause")) {
    run.paused = true;
    return "Pause.";
  }
  if (verb(sent, "continue")) {
    run.paused = false;
    return "Continue.";
  }
  // The rules of a chain, after the user's confirmation.
  if (verb(sent, "forget") && object(sent, "rule")) return inference::del_rules(sent);
  // A calculation over the clauses after the first.
  if (auto reply = calculate(sent)) return *reply;
  // Short and full answers.
  if (turn_switch(sent, "on", "short", "answer")) {
    if (db.exists(short_answers())) return "I already turned on short answers.";
    db.assertz(short_answers());
    return "OK.";
  }
  if (turn_switch(sent, "on", "full", "answer")) {
    if (!db.exists(short_answers())) return "I already turned on full answers.";
    db.retract_all(short_answers());
    return "OK.";
  }
  // The virtual machine.
  if (turn_switch(sent, "on", "virtual", "machine")) {
    if (vm_state().exists(fact::vm_flag)) return "Virtual machine 1.0 is already running.";
    return start_vm(run);
  }
  if (turn_switch(sent, "off", "virtual", "machine")) {
    vm_state().add(fact::stop_vm_flag);
    return "OK.";
  }
  // The conscience.
  if (turn_switch(sent, "on", "conscience")) {
    switch_on(db, fact::conscience_flag);
    return "OK.";
  }
  if (turn_switch(sent, "off", "conscience")) {
    db.clear(fact::conscience_flag);
    return "OK.";
  }
  // The answer file appended to or rewritten.
  if (exact(sent, "add", "answer")) {
    db.add(fact::add_flag);
    // Without an answer window there is nothing to show again: the mode
    // is set all the same.
    refresh_answer_window();
    return "OK.";
  }
  if (exact(sent, "overwrite", "answer")) {
    db.clear(fact::add_flag);
    return "OK.";
  }
  // Forecasts remembered.
  if (verb(sent, "remember") && object(sent, "forecast")) {
    switch_on(db, fact::remem_forec_flag);
    return "OK.";
  }
  if (verb(sent, "forget") && object(sent, "forecast")) {
    db.clear(fact::remem_forec_flag);
    return "OK.";
  }
  // The step trace.
  if (turn_switch(sent, "on", "trace")) {
    switch_on(db, fact::trace_flag);
    return "OK.";
  }
  if (turn_switch(sent, "off", "trace")) {
    db.clear(fact::trace_flag);
    return "OK.";
  }
  // The combination search.
  if (verb(sent, "combine")) {
    if (auto reply = combine_case(sent)) return *reply;
  }
  // Sound and the display of sentence terms.
  if (turn_switch(sent, "on", "sound")) {
    switch_on(db, fact::beep_flag);
    return "OK.";
  }
  if (turn_switch(sent, "off", "sound")) {
    db.clear(fact::beep_flag);
    return "OK.";
  }
  if (turn_switch(sent, "on", "object")) {
    switch_on(db, fact::object_flag);
    return "OK.";
  }
  if (turn_switch(sent, "off", "object")) {
    db.clear(fact::object_flag);
    return "OK.";
  }
  // The knowledge base erased after the user's confirmation.
  if (exact(sent, "erase", "knowledge")) {
    const bool erased = erase_knowledge();
    run.halted = true;
    return erased ? "Knowledge base was erased." : "Knowledge base was not erased.";
  }
  // The user's own actions and the built-in functions.
  if (user_action(sent)) return "";
  // Nothing else took it.
  return "Now I can't execute this action.";
}

}  // namespace lumden::reactions
