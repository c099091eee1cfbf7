/*
 * Moves the knowledge base one step ahead by forward inference. Each conclusion passes through
 * forecast1 to forecast2, which executes it or writes it in the present tense and hands it to
 * remem_forec; after the pass the present chain is dropped and the work chains are swapped. The
 * three-argument form repeats such steps with wait_step between them. The step time, the running
 * state and the user's Break are facts in the dialogue state, so an event handled during a wait
 * can end the loop.
 */
#include "reactions/forecast.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>

#include "inference/answers.h"
#include "inference/prove.h"
#include "kb/chains.h"
#include "kb/entries.h"
#include "kb/index.h"
#include "kb/store.h"
#include "reactions/execute.h"
#include "runtime/errors.h"
#include "runtime/extdb.h"
#include "runtime/output.h"
#include "runtime/ui_port.h"
#include "terms/accessors.h"
#include "terms/convert.h"
#include "terms/shared_state.h"
#include "writer/writer.h"

namespace lumden::reactions {
namespace {

bool has(const FactKind& kind) { return dialogue_state().exists(kind); }

// A dictionary verb reading in the future form ("will" and the verb).
bool future_verb(const Term& w) {
  return w.is(alt::w, 4) && w.arg(2).is(alt::v, 1) && w.arg(3).is_int() && w.arg(3).as_int() == 10;
}

// The inference pass: every conclusion of every rule, each handled in turn.
void forecast1(DialogueRun& run) {
  dialogue_state().assertz(t::f(fact::unify_tense_flag));
  // The callback returns kNext whatever forecast2 answers, so one conclusion of no use does not
  // end the pass; one that does not convert to a sentence is skipped.
  inference::frw_inf([&](const Term& conclusion) {
    if (auto sent = terms::from_generic::sent_list(conclusion)) forecast2(run, *sent);
    return kNext;
  });
}

// wait_t holds the step time in hundredths of a second.
void set_wait_t(double seconds) {
  // Rounded to the nearest hundredth: 2.5 seconds gives 250, which wait_step turns into 2500 ms,
  // and 0.004 gives 0.
  const long hundredths = std::lround(seconds * 100.0);
  FactDb& state = dialogue_state();
  state.clear(fact::wait_t);
  try {
    state.assertz(t::f(fact::wait_t, {t::i(static_cast<std::int32_t>(hundredths))}));
  } catch (const std::invalid_argument&) {
    // The count is kept as a real when the integer form is refused; wait_hundredths reads both.
    state.assertz(t::f(fact::wait_t, {t::r(static_cast<double>(hundredths))}));
  }
}

int wait_hundredths() {
  auto f = dialogue_state().first(fact::wait_t);
  if (!f) return 0;
  const Term& v = f->arg(0);
  return v.is_int() ? v.as_int() : static_cast<int>(std::lround(v.as_real()));
}

// The user's Break while modelling waits ends modelling.
void check_modelling_break() {
  if (!has(fact::break_flag)) return;
  // Cleared before the throw, since the throw leaves the modelling loop without reaching its own
  // test of the flag.
  dialogue_state().clear(fact::modell_flag);
  throw RunError(0);
}

// The step time, handling events all the while.
void wait_step() {
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + std::chrono::milliseconds(10 * wait_hundredths());
  // The test comes last, so events are handled once even when the step time is 0.
  do {
    ui().process_events();
    check_modelling_break();
    if (!has(fact::modell_flag)) return;
    if (Clock::now() >= until) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (true);
}

}  // namespace

void forec_err(int code) {
  if (code == 0)
    out("\nBreak.");
  else
    out("\nError code = " + std::to_string(code));
}

void remem_forec(const Term& term) {
  if (!has(fact::remem_forec_flag)) return;
  // The conclusion takes the c(Head, Body) form of a stored rule, with a("true") as its body.
  kb::insert_kb(0, kb::get_work_chain("future"), t::f(alt::c, {term, t::f(alt::a, {t::s("true")})}));
  inference::kb_changed();
}

bool forecast2(DialogueRun& run, const Term& sent) {
  if (sent.is(alt::comm, 2) || sent.is(alt::comm2, 2) || sent.is(alt::fun, 2)) {
    (void)execute(run, sent);
    return true;
  }
  bool any = false;
  terms::get_pred(sent, [&](const Term& verb) {
    if (!future_verb(verb)) return kNext;
    any = true;
    // The whole sentence is converted, not the single verb, so two future verbs in it give two
    // entries and two lines.
    const Term now = inference::agree_pred(sent);
    if (auto term = terms::to_generic::sent_list(now)) remem_forec(*term);
    if (auto text = write_sent(now)) out("\n" + *text);
    return kNext;
  });
  return any;
}

std::string forecast(DialogueRun& run) {
  if (has(fact::probl_id0)) {
    out(std::string("\n") + kForecastInProblem);
    return "";
  }
  {
    // Tense matching is for the forecast's proofs only, however it ends.
    struct TenseMatching {
      ~TenseMatching() { dialogue_state().clear(fact::unify_tense_flag); }
    } tense_matching;
    try {
      forecast1(run);
    } catch (const RunError& e) {
      forec_err(e.code());
    }
  }
  const std::string present = kb::get_work_chain("present");
  // A present chain that is not among the base's chain names is not deleted, only swapped.
  if (kb::adj_ind_del(present)) {
    const auto names = extdb::chain_names(DbSelector::kb);
    if (std::find(names.begin(), names.end(), present) != names.end())
      kb::delete_chain(present);
  }
  kb::adj_ind_ins(kb::get_work_chain("future"));
  kb::swap_work_chains();
  extdb::flush(DbSelector::kb);
  inference::kb_changed();
  return "";
}

std::optional<std::string> forecast(DialogueRun& run, const std::string& mode, double seconds) {
  if (mode == "off") {
    dialogue_state().clear(fact::modell_flag);
    return std::string();
  }
  // Tested after "off", which therefore works while a problem is open too.
  if (mode != "on") return std::nullopt;
  if (has(fact::probl_id0)) {
    out(std::string("\n") + kForecastInProblem);
    return std::string();
  }
  dialogue_state().clear(fact::modell_flag);
  dialogue_state().assertz(t::f(fact::modell_flag));
  set_wait_t(seconds);
  do {
    // A Break inside the step is reported there and does not come out as an error, so the check
    // after it is what ends modelling.
    forecast(run);
    ui().process_events();
    check_modelling_break();
    wait_step();
  } while (has(fact::modell_flag));
  return std::string();
}

std::optional<std::string> sel_forec_args(DialogueRun& run, const Term& tokens) {
  if (!tokens.is_list()) return std::nullopt;
  const Terms& toks = tokens.elements();
  auto str = [](const Term& tok) -> std::optional<std::string> {
    if (tok.is(alt::s, 1) && tok.arg(0).is_str()) return tok.arg(0).as_str();
    return std::nullopt;
  };
  // Taken before the length test, which would refuse a lone "off".
  if (!toks.empty() && str(toks[0]) == "off") return forecast(run, "off", 0.0);
  if (toks.size() != 2) return std::nullopt;
  auto mode = str(toks[0]);
  if (!mode) return std::nullopt;
  const Term& n = toks[1];
  double seconds = 0;
  if (n.is(alt::i, 1) && n.arg(0).is_int())
    seconds = n.arg(0).as_int();
  else if (n.is(alt::r, 1) && n.arg(0).is_real())
    seconds = n.arg(0).as_real();
  else
    return std::nullopt;
  return forecast(run, *mode, seconds);
}

}  // namespace lumden::reactions
