#include "kb/retrieval.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kb/index.h"
#include "kb/kb_file.h"
#include "runtime/errors.h"
#include "runtime/ui_port.h"
#include "terms/shared_state.h"

namespace lumden::kb {

namespace {

constexpr DbSelector kKb = DbSelector::kb;
// Which stage of the indexed search found a candidate.
enum class Stage : std::uint8_t { verb, subject };
using Entry = std::pair<std::string, Ref>;

// A walk over a tree that keeps its own position: the entry it stands on and
// how many equal (key, reference) pairs stand before it (a sentence with a
// word twice gives two equal pairs).
class TreeWalk {
 public:
  TreeWalk(DbSelector db, BtSelector bt) : db_(db), bt_(bt) {}

  // The first entry with exactly this key.
  std::optional<Entry> search(std::string_view key) {
    if (!extdb::key_search(db_, bt_, key)) return std::nullopt;
    return take(0);
  }
  std::optional<Entry> first() {
    if (!extdb::key_first(db_, bt_)) return std::nullopt;
    return take(0);
  }
  // The entry after the one the walk stands on.
  std::optional<Entry> next() {
    if (!at_) return std::nullopt;
    const Entry was = *at_;
    if (extdb::key_search_ref(db_, bt_, was.first, was.second)) {
      for (int i = 0; i < equal_before_; ++i) {
        if (!extdb::key_next(db_, bt_)) return std::nullopt;
        if (extdb::key_current(db_, bt_) != std::optional<Entry>(was)) return take(0);  // one of them went
      }
      if (!extdb::key_next(db_, bt_)) return std::nullopt;
      return take(equal_before_ + 1);
    }
    // The entry was deleted meanwhile: go on with the first one after it.
    // Equal keys keep their insertion order, which follows the references.
    if (!extdb::key_search(db_, bt_, was.first)) return take(0);
    for (auto c = extdb::key_current(db_, bt_); c && c->first == was.first; c = extdb::key_current(db_, bt_)) {
      if (c->second > was.second) return take(0);
      if (!extdb::key_next(db_, bt_)) return std::nullopt;
    }
    return take(0);
  }

 private:
  // The entry under the cursor; `equal_before` counts for a repeat of the
  // pair the walk stood on.
  std::optional<Entry> take(int equal_before) {
    auto c = extdb::key_current(db_, bt_);
    if (!c) return c;
    equal_before_ = (at_ && *c == *at_) ? equal_before : 0;
    at_ = c;
    return c;
  }
  DbSelector db_;
  BtSelector bt_;
  std::optional<Entry> at_;
  int equal_before_ = 0;
};

// Saves the two cursors on entry and puts them back on every way out.
class CursorScope {
 public:
  CursorScope(BtSelector preds, BtSelector subjs) { put_curr_ind_ptr(preds, subjs); }
  ~CursorScope() {
    try {
      restore_curr_ind_ptr();
    } catch (...) {
      // A destructor must not throw; the cursors are then left where they are.
    }
  }
  CursorScope(const CursorScope&) = delete;
  CursorScope& operator=(const CursorScope&) = delete;
};

FactDb& ds() { return dialogue_state(); }

int save_cursor(BtSelector bt, const char* tree) {
  auto c = extdb::key_current(kKb, bt);
  if (!c) return 0;
  ds().asserta(t::f(fact::curr_ind_ptr, {t::i(static_cast<int>(bt.id)), t::s(tree), t::s(c->first), Term::ref(c->second)}));
  return 1;
}

void restore_cursor(int saved, const char* tree) {
  if (saved != 1) return;
  const Term pattern = t::f(fact::curr_ind_ptr, {Term::any(), t::s(tree), Term::any(), Term::any()});
  while (auto f = ds().first(pattern)) {
    ds().retract(*f);
    const BtSelector bt{static_cast<std::uint32_t>(f->arg(0).as_int())};
    if (extdb::key_search_ref(kKb, bt, f->arg(2).as_str(), f->arg(3).as_ref())) return;
  }
}

// Does the entry hold one of the words in any role ("refs")?
bool confirmed(BtSelector refs, const std::vector<std::string>& words, const std::string& t) {
  for (const std::string& w : words) {
    if (w == "@") return true;
    if (extdb::key_search(kKb, refs, refs_key(w, t)) || extdb::key_search(kKb, refs, refs_key("@", t))) return true;
  }
  return false;
}

}  // namespace

bool key_search_dupl(DbSelector db, BtSelector bt, std::string_view key, Yield<Ref> yield) {
  TreeWalk walk(db, bt);
  auto e = walk.search(key);
  if (!e) return false;
  const std::string k0 = e->first;  // the key as the tree keeps it
  for (; e && e->first == k0; e = walk.next())
    if (yield(e->second)) return kStop;
  return false;
}

bool all_keys(DbSelector db, BtSelector bt, Yield<const std::string&, Ref> yield) {
  TreeWalk walk(db, bt);
  for (auto e = walk.first(); e; e = walk.next())
    if (yield(e->first, e->second)) return kStop;
  return false;
}

void put_curr_ind_ptr(BtSelector preds, BtSelector subjs) {
  const int p = save_cursor(preds, kPreds);
  const int s = save_cursor(subjs, kSubjs);
  ds().asserta(t::f(fact::curr_ptr_pres, {t::i(p), t::i(s)}));
}

bool restore_curr_ind_ptr() {
  auto f = ds().first(fact::curr_ptr_pres);
  if (!f) return false;
  ds().retract(*f);
  restore_cursor(f->arg(0).as_int(), kPreds);
  restore_cursor(f->arg(1).as_int(), kSubjs);
  return true;
}

bool ind_clause(const Term& goal, Clauses yield) {
  ui().process_events();
  if (!indexing_flag()) return clause(yield);
  auto preds = ind_name(kPreds), subjs = ind_name(kSubjs), refs = ind_name(kRefs);
  if (!preds || !subjs || !refs) return false;
  CursorScope keep(*preds, *subjs);

  const std::vector<std::string> verbs = get_pred_for_ind(goal);
  const std::vector<std::string> subjects = get_subjnoun_for_ind(goal);
  const std::vector<std::string> objects = get_dirobjnoun_for_ind(goal);

  // Confirms a candidate reference and delivers its clause; only a
  // candidate the verb stage found is confirmed against the subject.
  auto deliver = [&](Ref r, Stage found_by) -> bool {
    const std::string t = ref_text(r);
    if (found_by == Stage::verb && !subjects.empty() && !confirmed(*refs, subjects, t)) return kNext;
    if (!objects.empty() && !confirmed(*refs, objects, t)) return kNext;
    Term entry;
    try {
      entry = extdb::ref_term(kKb, r, kbterm_type());
    } catch (const RunError& e) {
      if (e.code() == err::kBadRef) return kNext;  // deleted since it was indexed
      throw;
    }
    if (!entry.is(alt::c, 2)) return kNext;
    return yield(entry.arg(0), entry.arg(1), r);
  };
  auto every_subject = [&] { return all_keys(kKb, *subjs, [&](const std::string&, Ref r) { return deliver(r, Stage::subject); }); };
  auto by_key = [&](BtSelector bt, const std::string& key, Stage stage) {
    return key_search_dupl(kKb, bt, key, [&](Ref r) { return deliver(r, stage); });
  };
  auto subject_stage = [&]() -> bool {
    if (subjects.empty()) return every_subject();
    for (const std::string& w : subjects) {
      if (w == "@") {
        if (every_subject()) return kStop;
      } else if (by_key(*subjs, w, Stage::subject) || by_key(*subjs, "@", Stage::subject)) {
        return kStop;
      }
    }
    return false;
  };

  if (verbs.empty()) return subject_stage();
  for (const std::string& v : verbs) {
    if (v == "@") {
      if (subject_stage()) return kStop;
    } else if (by_key(*preds, v, Stage::verb) || by_key(*preds, "@", Stage::verb)) {
      return kStop;
    }
  }
  return false;
}

}  // namespace lumden::kb
