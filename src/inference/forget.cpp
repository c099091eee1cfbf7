#include "inference/forget.h"

#include <unordered_set>
#include <vector>

#include "inference/bodies.h"
#include "inference/convert.h"
#include "inference/env.h"
#include "inference/prove.h"
#include "inference/unify.h"
#include "kb/chains.h"
#include "kb/clause_index.h"
#include "kb/entries.h"
#include "kb/index.h"
#include "kb/kb_file.h"
#include "kb/retrieval.h"
#include "runtime/errors.h"
#include "runtime/format.h"
#include "runtime/term_text.h"
#include "runtime/ui_port.h"
#include "runtime/user_break.h"
#include "terms/accessors.h"
#include "terms/convert.h"
#include "terms/shared_state.h"
#include "terms/word_values.h"

namespace lumden::inference {

namespace {

constexpr DbSelector kKb = DbSelector::kb;

// The counter of the latest deletion run; nothing before the first one.
std::optional<int>& del_cntr() {
  static std::optional<int> n;
  static const bool registered = [] {
    on_reset_state([] { del_cntr().reset(); });
    return true;
  }();
  (void)registered;
  return n;
}

void reset_del_cntr() { del_cntr() = 0; }

// A clause that may be deleted, with its chain when the walk knew it.
struct Found {
  Term head, body;
  Ref ref = 0;
  std::string chain;
};

// The candidates for the goal, as the proof would take them: by the word
// index with Indexing on, otherwise every clause of every chain that the
// clause walk reads (with the chain it came from, so that an entry stored
// without index keys is found and deleted too). Taken before anything is
// deleted, so no walk runs over a tree or chain being changed.
std::vector<Found> candidates(const Term& goal) {
  std::vector<Found> out;
  if (kb::indexing_flag()) {
    kb::ind_clause(goal, [&](const Term& head, const Term& body, Ref ref) {
      out.push_back({head, body, ref, {}});
      return kNext;
    });
    return out;
  }
  ui().process_events();
  for (const std::string& chain : extdb::chain_names(kKb)) {
    if (!kb::exclude_chain(chain)) continue;
    kb::clause(chain, [&](const Term& head, const Term& body, Ref ref) {
      out.push_back({head, body, ref, chain});
      return kNext;
    });
  }
  return out;
}

bool is_truth(const Term& body) { return body.is(alt::a, 1) && body.arg(0).is_str() && body.arg(0).as_str() == "true"; }

// The entry and its index keys. An entry the index does not know is
// deleted all the same (its keys are simply not there).
void delete_entry(const std::string& chain, const Term& sent, Ref ref) {
  kb::forget_entry(chain, ref);
  kb::delete_ind1(1, chain, sent, ref);
  inc_del_cntr();
}

// The trees of the knowledge base itself are no chapter's.
bool index_tree(const std::string& name) {
  for (const char* t : {kb::kPreds, kb::kSubjs, kb::kObjs, kb::kRefs, kb::kChainsTree, kb::kChainn})
    if (name == t) return true;
  return false;
}

// Removes the first chapt_w fact of the tree and closes the tree; false
// when no chapter records it.
bool close_chapter_tree(const std::string& name) {
  auto f = dialogue_state().first(t::f(fact::chapt_w, {t::s(name), Term::any()}));
  if (!f) return false;
  dialogue_state().retract(*f);
  if (f->arg(1).is_int() && extdb::is_open(kKb)) {
    try {
      extdb::bt_close(kKb, BtSelector{static_cast<std::uint32_t>(f->arg(1).as_int())});
    } catch (const RunError& e) {
      if (e.code() != err::kBadTree) throw;  // closed already (with its database, say)
    }
  }
  return true;
}

}  // namespace

Live live_clause(Live head, Live body) { return make(Alt::c, {c_ref(head), c_ref(body)}); }

int get_del_cntr() { return del_cntr().value_or(0); }

void inc_del_cntr() {
  auto& n = del_cntr();
  n = n ? *n + 1 : 1;
}

std::optional<std::string> ref_chain(DbSelector db, Ref ref) {
  static const TypeRef string_type = TypeRef::parse("string");
  if (auto chains = kb::ind_name(kb::kChainsTree))
    if (auto name_entry = extdb::key_search(db, *chains, ref_text(ref))) {
      const Term name = extdb::ref_term(db, *name_entry, string_type);
      if (name.is_str()) return name.as_str();
    }
  // No index keys: the chain whose first entry the walk to the front meets.
  std::optional<Ref> front;
  try {
    front = ref;
    while (auto prev = extdb::chain_prev(db, *front)) front = prev;
  } catch (const RunError& e) {
    if (e.code() == err::kBadRef) return std::nullopt;  // no such entry
    throw;
  }
  for (const std::string& chain : extdb::chain_names(db))
    if (extdb::chain_first(db, chain) == front) return chain;
  return std::nullopt;
}

int del_kb(Live clause, Live env) {
  reset_del_cntr();
  Live c = deref(clause);
  if (!is_struct(c, Alt::c)) return 0;
  const Live head = slot(c, 0), body = slot(c, 1);
  UserBreakOff hold;
  Mark start = mark();
  struct Restore {
    Mark m;
    ~Restore() { undo(m); }
  } restore{start};
  std::optional<Term> goal;
  {
    // The goal only finds the candidates; its free cells are named apart
    // from env, so that no name made up here meets a candidate's variable.
    auto stored = unify_term1(head, new_env());
    if (stored) goal = terms::from_generic::sent_list(*stored);
  }
  if (!goal) return 0;
  const std::vector<Found> found = candidates(*goal);
  std::unordered_set<Ref> deleted;
  for (const Found& f : found) {
    if (deleted.count(f.ref)) continue;  // the index gave it twice
    Mark m = mark();
    const bool match = unify_term1(head, f.head, env) && unify_bodies(body, f.body, env);
    undo(m);
    if (!match) continue;
    auto sent = terms::from_generic::sent_list(f.head);
    if (!sent) continue;
    std::optional<std::string> chain = f.chain.empty() ? ref_chain(kKb, f.ref) : std::optional<std::string>(f.chain);
    if (!chain) continue;
    delete_entry(*chain, *sent, f.ref);
    deleted.insert(f.ref);
  }
  if (!deleted.empty()) kb_changed();
  return get_del_cntr();
}

int del_kb(const Term& stored_head, const Term& stored_body) {
  Mark m = mark();
  struct Restore {
    Mark m;
    ~Restore() { undo(m); }
  } restore{m};
  Live env = new_env();
  auto head = unify_term1(stored_head, env);
  if (!head) {
    reset_del_cntr();
    return 0;
  }
  auto body = unify_bodies(stored_body, env);
  if (!body) {
    reset_del_cntr();
    return 0;
  }
  return del_kb(live_clause(*head, *body), env);
}

void del_chain(const std::string& chain) {
  // adj_ind_del takes the index keys of every entry first; when it then
  // finds the chain never registered (its entries were stored without
  // index keys, as problem conclusions are), the chain goes all the same:
  // keeping it would leave its entries to answer questions after they were
  // forgotten.
  UserBreakOff hold;
  kb::adj_ind_del(chain);
  kb::delete_chain(chain);
  kb_changed();
}

void del_bt(const std::string& tree) {
  if (index_tree(tree) || !extdb::is_open(kKb)) return;
  close_chapter_tree(tree);
  for (const std::string& name : extdb::bt_names(kKb)) {
    if (name != tree) continue;
    extdb::bt_delete(kKb, tree);
    return;
  }
}

void close_bt(const std::string& tree) { close_chapter_tree(tree); }

std::string del_rules(const Term& sent) {
  std::optional<std::string> chain;
  terms::get_indirobjnp_p(sent, [&](const Term& e, const std::string& prep) {
    if (prep != "from" || !e.is(alt::n, 3)) return kNext;
    chain = word_str(e.arg(1));
    return chain ? kStop : kNext;
  });
  return del_rules1(chain.value_or("general"));
}

std::string del_rules1(const std::string& chain) {
  const std::string question = format("Erase all rules from chain \"%\"?", {chain});
  reset_del_cntr();
  if (ui().ask_buttons("Warning", question, {"OK", "Cancel"}) == 0) {
    UserBreakOff hold;
    std::vector<Found> rules;
    kb::clause(chain, [&](const Term& head, const Term& body, Ref ref) {
      if (!is_truth(body)) rules.push_back({head, body, ref, chain});
      return kNext;
    });
    for (const Found& r : rules)
      if (auto sent = terms::from_generic::sent_list(r.head)) delete_entry(chain, *sent, r.ref);
    if (!rules.empty()) kb_changed();
  }
  return format("% rules deleted.", {get_del_cntr()});
}

}  // namespace lumden::inference
