#include "scripts/runner.h"

#include <optional>

#include "inference/live.h"
#include "inference/prove.h"
#include "kb/kb_file.h"
#include "runtime/error_messages.h"
#include "runtime/errors.h"
#include "runtime/extdb.h"
#include "runtime/installed.h"
#include "runtime/output.h"
#include "runtime/term_text.h"
#include "runtime/ui_port.h"
#include "scripts/reactions.h"
#include "terms/shared_state.h"

namespace lumden::scripts {

namespace {

FactDb& ds() { return dialogue_state(); }

const Term& any_cpos() {
  static const Term f = t::f(fact::cpos, {Term::any()});
  return f;
}

void bee_beep() {
  if (ds().exists(fact::beep_flag)) ui().beep();
}

void show_object(const Term& sent) {
  if (ds().exists(fact::object_flag)) ui().note("SARVEL OBJECT", term_text(sent));
}

bool chk_interr_flag() { return screen_cfg().exists(fact::interr_flag); }

// get_cur_chain: the chain of the innermost run, or the end of the run.
std::optional<std::string> get_cur_chain(const DialogueRun& run) {
  if (run.chains_stopped) {
    ds().retract(any_cpos());
    return std::nullopt;
  }
  if (ds().exists(fact::break_flag)) {
    ds().clear(fact::cpos);
    throw RunError(err::kBreak);
  }
  auto f = ds().first(fact::cur_chain);
  if (!f) return std::nullopt;
  return f->arg(0).as_str();
}

Term entry_at(Ref ref) { return extdb::ref_term(DbSelector::kb, ref, kb::kbterm_type()); }

// get_chain_sent: the next entry to process, the position moved to it.
std::optional<Term> get_chain_sent(DialogueRun& run, const std::string& chain) {
  if (run.chain_begins) {
    run.chain_begins = false;
    auto ref = extdb::chain_first(DbSelector::kb, chain);
    if (!ref) return std::nullopt;
    ds().asserta(t::f(fact::cpos, {Term::ref(*ref)}));
    return entry_at(*ref);
  }
  if (run.chain_jumped) {
    run.chain_jumped = false;
    auto pos = ds().first(any_cpos());
    if (!pos) return std::nullopt;
    return entry_at(pos->arg(0).as_ref());
  }
  auto pos = ds().first(any_cpos());
  if (!pos) return std::nullopt;
  ds().retract(*pos);
  auto next = extdb::chain_next(DbSelector::kb, pos->arg(0).as_ref());
  if (!next) return std::nullopt;
  ds().asserta(t::f(fact::cpos, {Term::ref(*next)}));
  return entry_at(*next);
}

// run_chain3: one entry; stored clauses c(Head, Body) are not sentences.
void run_chain3(DialogueRun& run, const Term& entry) {
  if (chk_interr_flag()) ui().process_events();
  if (!entry.is(alt::s, 1)) return;
  const Term& sent = entry.arg(0);
  bee_beep();
  show_object(sent);
  sentence_reactions().react(run, sent);
}

// The loop: true when it ended normally.
void run_loop(DialogueRun& run) {
  for (;;) {
    auto chain = get_cur_chain(run);
    if (!chain) return;
    // The working terms of one sentence are given back after it, so a chain
    // of any length runs in the memory of one sentence.
    const inference::Mark m = inference::mark();
    try {
      auto entry = get_chain_sent(run, *chain);
      if (!entry) {
        inference::undo(m);
        return;
      }
      run_chain3(run, *entry);
    } catch (const RunError& e) {
      proc_err_ch(run, e.code());
    }
    inference::undo(m);
  }
}

// The run's own facts removed when it ends, however it ends.
class RunFacts {
 public:
  RunFacts(DialogueRun& run, const std::string& chain) {
    run.chains_stopped = false;
    run.chain_jumped = false;
    ds().asserta(t::f(fact::cur_chain, {t::s(chain)}));
    ds().asserta(Term::compound(fact::run_chain_flag, {}));
    run.chain_begins = true;
  }
  ~RunFacts() {
    // The end of a compile block or a behaviour switched off inside the
    // run may have taken the chain names already.
    ds().retract(t::f(fact::cur_chain, {Term::any()}));
    ds().retract(Term::compound(fact::run_chain_flag, {}));
  }
  RunFacts(const RunFacts&) = delete;
  RunFacts& operator=(const RunFacts&) = delete;
};

}  // namespace

namespace {
int run_depth = 0;
const char* run_stack_base = nullptr;
}  // namespace

RunNesting::RunNesting() {
  const char* here = static_cast<const char*>(__builtin_frame_address(0));
  if (run_depth == 0) run_stack_base = here;
  if (run_depth >= kMaxRunNesting || run_stack_base - here > kMaxRunStack)
    throw RunError(inference::err_code::kProofTooDeep);
  ++run_depth;
}

RunNesting::~RunNesting() { --run_depth; }

void run_chain(DialogueRun& run, const std::string& chain) {
  RunNesting nesting;
  RunFacts facts(run, chain);
  run_loop(run);
}

std::string get_errmsg_ch(int code) { return get_errmsg(code); }

void proc_err_ch(DialogueRun& run, int code) {
  bee_beep();
  run.chains_stopped = true;
  run.halted = true;
  ui().error("Error", get_errmsg_ch(code));
  io().close(Stream::ansfil);
}

namespace {

Installed<SentenceReactions> installed_reactions("sentence reactions");

}  // namespace

void set_sentence_reactions(SentenceReactions* reactions) { installed_reactions.set(reactions); }

SentenceReactions& sentence_reactions() { return installed_reactions.get(); }

}  // namespace lumden::scripts
