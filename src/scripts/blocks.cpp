/*
 * Keeps the position, block and stop state of running scripts, and opens and closes chapter, cycle
 * and if blocks. Part of that state is facts in the shared dialogue store, such as cpos and
 * block_flag; the rest is fields of the DialogueRun, set by the jumps and put_stop. exe_block and
 * exe_end_block recognise a block by a quoted word and hand the work to the code for that kind.
 */
#include "scripts/blocks.h"

#include "inference/env.h"
#include "inference/live.h"
#include "inference/prove.h"
#include "kb/kb_file.h"
#include "runtime/errors.h"
#include "runtime/extdb.h"
#include "runtime/text.h"
#include "scripts/chapters.h"
#include "scripts/compile.h"
#include "scripts/cycles.h"
#include "scripts/headers.h"
#include "scripts/if_blocks.h"
#include "scripts/subroutines.h"
#include "scripts/variables.h"
#include "terms/convert.h"
#include "terms/shared_state.h"

namespace lumden::scripts {

namespace {

FactDb& ds() { return dialogue_state(); }

}  // namespace

bool chain_running() { return ds().exists(fact::run_chain_flag); }

std::optional<Ref> get_cpos() {
  auto f = ds().first(fact::cpos);
  if (!f) return std::nullopt;
  return f->arg(0).as_ref();
}

std::optional<std::string> cur_chain() {
  auto f = ds().first(fact::cur_chain);
  if (!f) return std::nullopt;
  return f->arg(0).as_str();
}

// Reference 0 and a closed kb give nothing, the same as a deleted entry.
std::optional<Term> entry_at(Ref ref) {
  if (ref == 0 || !extdb::is_open(DbSelector::kb)) return std::nullopt;
  try {
    return extdb::ref_term(DbSelector::kb, ref, kb::kbterm_type());
  } catch (const RunError& e) {
    // A deleted entry is the ordinary "gone"; anything else is a fault of
    // the database and goes to the run's trap.
    if (e.code() != err::kBadRef) throw;
    return std::nullopt;
  }
}

// The target is read before cpos is touched, so a jump to an entry that is gone leaves the old
// position standing.
bool jump_chain(DialogueRun& run, Ref target) {
  if (!entry_at(target)) return false;
  if (auto f = ds().first(fact::cpos)) ds().retract(*f);
  ds().asserta(t::f(fact::cpos, {Term::ref(target)}));
  run.chain_jumped = true;
  return true;
}

void jump_text(DialogueRun& run, int offset) {
  run.pos = offset;
  run.jumped = true;
}

// With a chain running or being told, the chains are stopped; with neither flag set, the run
// itself is halted.
void put_stop(DialogueRun& run) {
  if (ds().exists(fact::run_chain_flag) || ds().exists(fact::tell_flag))
    run.chains_stopped = true;
  else
    run.halted = true;
}

std::string get_block_flag() {
  auto f = ds().first(fact::block_flag);
  return f ? f->arg(0).as_str() : std::string();
}

// Retracting first keeps one flag for each marker and moves a reopened block to the front, where
// get_block_flag finds it.
void open_block(const std::string& marker) {
  ds().retract_all(t::f(fact::block_flag, {t::s(marker)}));
  ds().asserta(t::f(fact::block_flag, {t::s(marker)}));
}

// The block's variables are keyed by its marker and go with it, wherever it stands among the open
// blocks.
void close_block(const std::string& marker) {
  ds().retract_all(t::f(fact::proc_var, {t::s(marker), t::any(), t::any()}));
  ds().retract_all(t::f(fact::block_flag, {t::s(marker)}));
}

std::optional<std::string> string_clause(const Term& clause) {
  if (!clause.is(alt::s, 3)) return std::nullopt;
  const Term& subject = clause.arg(0);
  if (!subject.is(alt::s, 1) || !subject.arg(0).is(alt::n, 1)) return std::nullopt;
  const Term& list = subject.arg(0).arg(0);
  if (!list.is(alt::ml, 2) || !list.arg(1).is(alt::ll, 3) || !list.arg(1).arg(2).is(alt::n, 0)) return std::nullopt;
  const Term& element = list.arg(1).arg(1);
  if (!element.is(alt::n, 3)) return std::nullopt;
  const Term& word = element.arg(1);
  if (!word.is(alt::s, 1) || !word.arg(0).is_str()) return std::nullopt;
  return word.arg(0).as_str();
}

bool is_string_clause(const Term& clause, std::string_view text) {
  auto s = string_clause(clause);
  return s && *s == text;
}

const Terms* compound_clauses(const Term& sent) {
  if (!sent.is(alt::b, 1) || !sent.arg(0).is_list()) return nullptr;
  return &sent.arg(0).elements();
}

bool same_lower(std::string_view a, std::string_view b) {
  return a.size() == b.size() && text::to_lower(a) == text::to_lower(b);
}

bool condition_holds(const Term& condition) {
  auto body = terms::to_generic::csent_list(condition);
  if (!body) return false;
  // The destructor undoes back to the mark even when the proof throws, so a condition gives only
  // its yes or no and keeps no bindings.
  struct StoreScope {
    inference::Mark mark = inference::mark();
    ~StoreScope() { inference::undo(mark); }
  } scope;
  return inference::prove_first(*body, inference::new_env());
}

bool exe_block(DialogueRun& run, const Term& arg) {
  const Terms* clauses = compound_clauses(arg);
  if (!clauses || clauses->empty()) return false;
  const Term& kind = (*clauses)[0];
  // The clause counts differ by kind: a chapter takes exactly three, a cycle four or more, and an
  // if any number from one.
  if (clauses->size() == 3 && is_string_clause(kind, "chapter") && string_clause((*clauses)[1]))
    return chapter_start(*clauses);
  if (clauses->size() >= 4 && is_string_clause(kind, "cycle")) return cycle_start(run, *clauses);
  if (is_string_clause(kind, "if")) return if_start(*clauses);
  return false;
}

bool exe_end_block(DialogueRun& run, const Term& arg) {
  if (const Terms* clauses = compound_clauses(arg)) {
    if (clauses->size() >= 2 && is_string_clause((*clauses)[0], "chapter") && string_clause((*clauses)[1]))
      return chapter_end(*clauses);
    if (clauses->size() >= 2 && is_string_clause((*clauses)[0], "cycle")) {
      if (auto var = string_clause((*clauses)[1])) {
        // The upper-cased variable makes the marker: "i" gives "cyc I".
        const std::string v = text::to_upper(*var);
        // A cycle that cannot make a further pass is closed.
        if (!exe_end_cycle(run, v)) close_block("cyc " + v);
        return true;
      }
    }
    // A compound that names no chapter or cycle by quoted text closes nothing, yet the command
    // succeeds.
    return true;
  }
  if (is_string_clause(arg, "if")) if_end();
  return true;
}

}  // namespace lumden::scripts
