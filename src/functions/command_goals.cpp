/*
 * Carries out the command goals of a proof. command_goal picks a handler by the goal's form; the
 * handler compares the command name, turns the live arguments into stored terms or tokens where
 * the command takes them, and calls the knowledge base, the scripts or the reactions. The result
 * says whether the goal succeeds, and arguments of the wrong shape give false before the command
 * has any effect. Commands that need a dialogue run get it through in_run.
 */
#include "functions/command_goals.h"

#include <optional>

#include "inference/builtin_calls.h"
#include "inference/convert.h"
#include "inference/env.h"
#include "inference/forget.h"
#include "inference/prove.h"
#include "kb/store.h"
#include "reactions/commands.h"
#include "reactions/forecast.h"
#include "runtime/extdb.h"
#include "runtime/output.h"
#include "scripts/behaviours.h"
#include "scripts/runner.h"
#include "scripts/variables.h"
#include "terms/convert.h"
#include "terms/dialogue_run.h"
#include "terms/sentence_types.h"

namespace lumden::functions {
namespace {

using inference::Live;

// Shared by remember and forget, so that the pattern forget builds has the same body,
// a(s("true")), as the clauses remember inserts.
const Term& true_body() {
  static const Term body = t::f(alt::a, {t::s("true")});
  return body;
}

std::optional<std::string> string_of(const Term& stored) {
  if (stored.is(alt::s, 1) && stored.arg(0).is_str()) return stored.arg(0).as_str();
  return std::nullopt;
}

bool comm(const std::string& name, Live args) {
  Live l = inference::deref(args);
  if (!inference::is_struct(l, inference::Alt::cons)) return false;
  const Live arg = inference::slot(l, 0);
  // Handled before the argument is made a stored term: the pattern c(arg, body) refers to the live
  // argument itself. A count of 0 still succeeds.
  if (name == "forget") {
    const Live body = *inference::unify_term1(true_body(), inference::new_env());
    const Live pattern = inference::make(inference::Alt::c, {inference::c_ref(arg), inference::c_ref(body)});
    const int n = inference::del_kb(pattern, inference::new_env());
    inference::kb_changed();
    out("\nDeleted " + std::to_string(n) + ".");
    return true;
  }
  if (name == "forecast") {
    in_run([](DialogueRun& run) { return reactions::forecast(run); });
    return true;
  }
  auto term = inference::unify_term1(arg, inference::new_env());
  if (!term) return false;
  if (name == "remember") {
    kb::insert_kb(1, "general", t::f(alt::c, {*term, true_body()}));
    extdb::flush(DbSelector::kb);
    inference::kb_changed();
    out("\nAccepted.");
    return true;
  }
  if (name == "write") {
    auto sent = terms::from_generic::sent_list(*term);
    return sent && reactions::write_command(*sent);
  }
  return false;
}

bool comm1(const std::string& name, Live args) {
  auto list = inference::unify_terml1(args, inference::new_env());
  if (!list || !list->is_list()) return false;
  const Terms& items = list->elements();
  // Only the first item counts, and it must be s(String). The list need not convert to tokens, so
  // this case comes before that conversion. The goal succeeds whatever run_chain yields.
  if (name == "run") {
    auto chain = items.empty() ? std::nullopt : string_of(items.front());
    if (!chain) return false;
    in_run([&](DialogueRun& run) { scripts::run_chain(run, *chain); });
    return true;
  }
  auto tokens = terms::from_generic::tokl_terml(*list);
  if (!tokens) return false;
  if (name == "behavior") return in_run([&](DialogueRun& run) { return scripts::exe_behav(run, *tokens); });
  if (name == "forecast")
    return in_run([&](DialogueRun& run) { return reactions::sel_forec_args(run, *tokens).has_value(); });
  if (name == "contents") {
    const Terms& toks = tokens->elements();
    // The title is the first token and must be a string; further tokens are ignored.
    if (toks.empty() || !toks.front().is(alt::s, 1) || !toks.front().arg(0).is_str()) return false;
    reactions::contents_command(toks.front().arg(0).as_str());
    return true;
  }
  return false;
}

bool comm2(const std::string& name, Live args) {
  if (name != ":=") return false;
  auto list = inference::unify_terml1(args, inference::new_env());
  // The variable's name and its value are the first two items; more items are ignored.
  if (!list || !list->is_list() || list->elements().size() < 2) return false;
  auto var = string_of(list->elements()[0]);
  if (!var) return false;
  return in_run([&](DialogueRun& run) { return scripts::sel_assign(run, *var, list->elements()[1]); });
}

}  // namespace

bool command_goal(inference::CommandForm form, const std::string& name, Live args) {
  switch (form) {
    case inference::CommandForm::comm:
      return comm(name, args);
    case inference::CommandForm::comm1:
      return comm1(name, args);
    case inference::CommandForm::comm2:
      return comm2(name, args);
  }
  return false;
}

}  // namespace lumden::functions
