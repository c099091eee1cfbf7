/*
 * Chooses which knowledge-base chains are in use, undoes additions to a chain, and walks the
 * clauses stored in them. The dialogue state holds the shared facts: a present/future pair of work
 * chains, and a stack of marks recording where a chain ended. A mark is pushed before a step adds
 * entries, then either dropped or used to roll the chain back. The walk over all chains consults
 * the same pair to leave out the future chain.
 */
#include "kb/chains.h"

#include "kb/clause_index.h"
#include "kb/kb_file.h"
#include "runtime/errors.h"
#include "runtime/ui_port.h"
#include "terms/shared_state.h"

namespace lumden::kb {

namespace {

FactDb& ds() { return dialogue_state(); }

void add_work_pair(const char* present, const char* future) {
  ds().add(fact::work_chain, {t::s("present"), t::s(present)});
  ds().add(fact::work_chain, {t::s("future"), t::s(future)});
}

bool has_work_chain(const char* kind, const char* chain) {
  return ds().exists(t::f(fact::work_chain, {t::s(kind), t::s(chain)}));
}

}  // namespace

std::string get_kb_sect() { return kb_section().value_or("main"); }

// A current problem overrides both kinds with its own chain. Otherwise asking for either missing
// kind records the whole pair, so a later request for the other kind agrees with it.
std::string get_work_chain(std::string_view kind) {
  if (auto p = probl_id0()) return "pr_sp_" + p->name;
  if (auto c = work_chain(kind)) return *c;
  if (kind == "present") {
    add_work_pair("work1", "work2");
    return "work1";
  }
  if (kind == "future") {
    add_work_pair("work1", "work2");
    return "work2";
  }
  return "general";
}

// With no pair recorded, the first call only sets present to work1 and future to work2; the next
// makes them work2 and work1.
bool swap_work_chains() {
  if (!ds().exists(fact::work_chain)) {
    add_work_pair("work1", "work2");
    return true;
  }
  if (has_work_chain("present", "work1")) {
    // Both old facts must go first, or the lookup could still find the former present chain.
    ds().clear(fact::work_chain);
    add_work_pair("work2", "work1");
    return true;
  }
  if (has_work_chain("present", "work2")) {
    ds().clear(fact::work_chain);
    add_work_pair("work1", "work2");
    return true;
  }
  return false;
}

void put_bcktrck_ch_ptr() {
  if (auto p = get_probl_id())
    if (auto last = extdb::chain_last(DbSelector::kb, p->name)) {
      // asserta puts the newest mark in front, so first() pops marks in stack order. Level 1
      // promises a matching pointer fact, level 0 means there is none.
      ds().asserta(t::f(fact::bcktrck_ch_ptr1, {t::i(1)}));
      ds().asserta(t::f(fact::bcktrck_ch_ptr, {Term::ref(*last)}));
      return;
    }
  ds().asserta(t::f(fact::bcktrck_ch_ptr1, {t::i(0)}));
}

void del_bcktrck_ch_ptr() {
  if (!find_solu_flag()) return;
  auto level = ds().first(fact::bcktrck_ch_ptr1);
  if (!level) return;
  ds().retract(*level);
  if (level->arg(0).as_int() == 0) return;
  if (auto p = ds().first(fact::bcktrck_ch_ptr)) ds().retract(*p);
}

// Pops the newest mark and deletes from the end back to it: with entries a, b, c, d and a mark at
// b, d and then c go. A level 0 mark empties the chain.
bool bcktrck_chain(DbSelector db, std::string_view chain) {
  auto level = ds().first(fact::bcktrck_ch_ptr1);
  if (!level) return false;
  ds().retract(*level);
  std::optional<Ref> keep;  // the last entry that stays; none: the chain was empty
  if (level->arg(0).as_int() != 0) {
    auto p = ds().first(fact::bcktrck_ch_ptr);
    if (!p) return false;
    ds().retract(*p);
    keep = p->arg(0).as_ref();
  }
  bool removed = false;
  // Entries are only ever appended, so what the step added follows `keep`.
  for (auto r = extdb::chain_last(db, chain); r && r != keep; r = extdb::chain_last(db, chain)) {
    if (db == DbSelector::kb)
      forget_entry(chain, *r);
    else
      extdb::term_delete(db, chain, *r);
    removed = true;
  }
  return removed;
}

// True means the chain is searched: clause() skips those for which this returns false.
bool exclude_chain(std::string_view chain) {
  if (chain == kChainsChain) return false;
  return chain != get_work_chain("future");
}

bool chain_clauses(std::string_view chain, Clauses yield) {
  return extdb::chain_terms(DbSelector::kb, chain, kbterm_type(), [&](const Term& e, Ref ref) {
    // Terms other than c with two arguments are passed over without ending the walk.
    if (!e.is(alt::c, 2)) return kNext;
    return yield(e.arg(0), e.arg(1), ref);
  });
}

bool clause(Clauses yield) {
  ui().process_events();
  for (const std::string& chain : extdb::chain_names(DbSelector::kb)) {
    if (!exclude_chain(chain)) continue;
    if (chain_clauses(chain, yield)) return kStop;
  }
  return false;
}

bool clause(std::string_view chain, Clauses yield) {
  ui().process_events();
  return chain_clauses(chain, yield);
}

}  // namespace lumden::kb
