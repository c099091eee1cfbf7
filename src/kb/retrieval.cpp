#include "kb/retrieval.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <string>
#include <utility>
#include <vector>

#include "kb/index.h"
#include "kb/kb_file.h"
#include "runtime/errors.h"
#include "runtime/term_codec.h"
#include "runtime/term_text.h"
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

namespace {

// The most references a word's "refs" entries are read into memory for;
// a word of more is confirmed candidate by candidate.
constexpr std::size_t kWordSetLimit = 20000;

// The union of the words' "refs" entries (and "@"'s), or nullptr where it
// is too large; kept while the trees stand as they were read
// (extdb::keys_generation), since the questions of a dialogue ask about the
// same words again and again: as many sets as hold kMaxKeptRefs references
// together (a dialogue that asks about a hundred names in turn keeps them
// all).
class WordSets {
 public:
  using Set = std::shared_ptr<const std::unordered_set<Ref>>;
  Set of(BtSelector refs, const std::vector<std::string>& words) {
    const std::uint64_t now = extdb::keys_generation(kKb);
    if (generation_ != now || sets_.size() >= kMaxSets || kept_refs_ > kMaxKeptRefs) clear(now);
    std::string key = std::to_string(refs.id);
    for (const std::string& w : words) key += '\0' + w;
    auto it = sets_.find(key);
    if (it != sets_.end()) return it->second;
    Set set = read(refs, words);
    kept_refs_ += set ? set->size() : 0;
    return sets_[key] = std::move(set);
  }
  void clear(std::uint64_t generation = 0) {
    generation_ = generation;
    sets_.clear();
    kept_refs_ = 0;
  }

 private:
  static Set read(BtSelector refs, const std::vector<std::string>& words) {
    std::vector<std::string> keys = words;
    keys.push_back("@");
    auto set = std::make_shared<std::unordered_set<Ref>>();
    for (const std::string& w : keys) {
      const std::vector<Ref> found = extdb::key_prefix_refs(kKb, refs, refs_prefix(w), kWordSetLimit + 1);
      set->insert(found.begin(), found.end());
      if (found.size() > kWordSetLimit || set->size() > kWordSetLimit) return nullptr;  // too many
    }
    return set;
  }
  static constexpr std::size_t kMaxSets = 4096;
  static constexpr std::size_t kMaxKeptRefs = 1u << 18;
  std::uint64_t generation_ = 0;
  std::size_t kept_refs_ = 0;
  std::unordered_map<std::string, Set> sets_;
};

WordSets& word_sets() { return kept_until_reset<WordSets>(); }

// The condition that a candidate holds one of the words (or "@") in any
// role: the union of the words' "refs" entries read once, smallest lists
// first, or, where that union is too large, exact searches per candidate.
class WordFilter {
 public:
  WordFilter(BtSelector refs, const std::vector<std::string>& words) : refs_(refs), words_(words) {
    if (words.empty()) return;
    for (const std::string& w : words)
      if (w == "@") {
        every_ = true;
        return;
      }
    set_ = word_sets().of(refs, words);
  }
  // Whether the filter lets every candidate through.
  bool open() const { return words_.empty() || every_; }
  // The references it lets through, when it has read them.
  const std::unordered_set<Ref>* set() const { return open() ? nullptr : set_.get(); }
  bool passes(Ref r) const {
    if (open()) return true;
    if (set_) return set_->count(r) > 0;
    return confirmed(refs_, words_, ref_text(r));
  }

 private:
  BtSelector refs_;
  const std::vector<std::string>& words_;
  bool every_ = false;
  WordSets::Set set_;
};

// The long key lists of a tree read whole, kept while the trees stand as
// they were read (extdb::keys_generation): the questions about one verb
// among thousands of statements that share it look each reference of their
// filter up in memory instead of in the tree. A list is read whole when it
// is asked for a second time in one generation; a few are kept, each of at
// most kMaxEntries entries.
class LongKeyLists {
 public:
  struct List {
    std::vector<Ref> refs;                                 // in tree order
    std::vector<std::pair<Ref, std::uint32_t>> by_ref;     // (reference, place in refs), sorted
  };
  // The list of the key when it is kept.
  const List* kept(BtSelector bt, const std::string& key) {
    const std::uint64_t now = extdb::keys_generation(kKb);
    if (generation_ != now) clear(now);
    auto it = lists_.find({bt.id, key});
    return it == lists_.end() ? nullptr : it->second.get();
  }
  // The list of a long key, read whole when it was asked for before;
  // nullptr when it is not kept.
  const List* ask(BtSelector bt, const std::string& key) {
    if (const List* list = kept(bt, key)) return list;
    if (asked_.insert({bt.id, key}).second) return nullptr;  // the first time
    if (lists_.size() >= kMaxLists) lists_.clear();
    const std::vector<extdb::KeyEntry> entries = extdb::key_entries(kKb, bt, key, kMaxEntries + 1);
    if (entries.size() > kMaxEntries) return nullptr;
    auto list = std::make_unique<List>();
    list->refs.reserve(entries.size());
    list->by_ref.reserve(entries.size());
    for (const extdb::KeyEntry& e : entries) {
      list->by_ref.emplace_back(e.ref, static_cast<std::uint32_t>(list->refs.size()));
      list->refs.push_back(e.ref);
    }
    std::sort(list->by_ref.begin(), list->by_ref.end());
    return (lists_[{bt.id, key}] = std::move(list)).get();
  }
  void clear(std::uint64_t generation = 0) {
    generation_ = generation;
    lists_.clear();
    asked_.clear();
  }

 private:
  static constexpr std::size_t kMaxLists = 4;
  static constexpr std::size_t kMaxEntries = 1u << 17;
  using Key = std::pair<std::uint32_t, std::string>;
  struct KeyHash {
    std::size_t operator()(const Key& k) const { return std::hash<std::string>()(k.second) * 31 + k.first; }
  };
  std::uint64_t generation_ = 0;
  std::unordered_map<Key, std::unique_ptr<List>, KeyHash> lists_;
  std::unordered_set<Key, KeyHash> asked_;
};

LongKeyLists& long_key_lists() { return kept_until_reset<LongKeyLists>(); }

// The references under exactly `key` in tree order that may pass `filter`:
// the key's list read at once when it is no longer than a few times the
// filter's set, otherwise each reference of the set looked up in the kept
// list or in the tree and put in tree order.
std::vector<Ref> key_list(BtSelector bt, const std::string& key, const std::unordered_set<Ref>* filter) {
  std::vector<Ref> out;
  auto from_kept = [&](const LongKeyLists::List& kept) {
    std::vector<std::uint32_t> places;
    for (Ref r : *filter) {
      auto at = std::lower_bound(kept.by_ref.begin(), kept.by_ref.end(), std::pair<Ref, std::uint32_t>(r, 0));
      for (; at != kept.by_ref.end() && at->first == r; ++at) places.push_back(at->second);
    }
    std::sort(places.begin(), places.end());
    out.reserve(places.size());
    for (std::uint32_t k : places) out.push_back(kept.refs[k]);
    return out;
  };
  LongKeyLists& lists = long_key_lists();
  if (filter)
    if (const LongKeyLists::List* kept = lists.kept(bt, key)) return from_kept(*kept);
  const std::size_t enough = filter ? 4 * filter->size() + 64 : std::numeric_limits<std::int64_t>::max();
  const std::vector<extdb::KeyEntry> entries = extdb::key_entries(kKb, bt, key, enough);
  if (entries.size() < enough || !filter) {
    out.reserve(entries.size());
    for (const extdb::KeyEntry& e : entries) out.push_back(e.ref);
    return out;
  }
  if (const LongKeyLists::List* kept = lists.ask(bt, key)) return from_kept(*kept);
  std::vector<extdb::KeyEntry> found;
  for (Ref r : *filter)
    for (std::int64_t position : extdb::key_ref_positions(kKb, bt, key, r)) found.push_back({position, r});
  std::sort(found.begin(), found.end(), [](const extdb::KeyEntry& a, const extdb::KeyEntry& b) { return a.position < b.position; });
  out.reserve(found.size());
  for (const extdb::KeyEntry& e : found) out.push_back(e.ref);
  return out;
}

// The entries delivered lately, decoded: a question asked again, or a goal
// met at every step of a proof, takes the same candidates, and decoding a
// statement costs more than proving it. The whole cache holds while the
// chains are as they were when it was filled (extdb::chain_version). The
// entries share their small parts (the words, names and phrases statements
// have in common), which are known by their stored bytes and so hold
// however the chains change.
class DecodedEntries {
 public:
  // The entry at r, or nothing when it is gone.
  std::optional<Term> at(Ref r) {
    const std::uint64_t now = extdb::chain_version(kKb);
    if (version_ != now) {
      entries_.clear();
      version_ = now;
    }
    if (auto it = entries_.find(r); it != entries_.end()) return it->second;
    Term entry;
    try {
      entry = decode_term(extdb::ref_bytes(kKb, r, kbterm_type()), kbterm_type(), parts_);
    } catch (const RunError& e) {
      if (e.code() == err::kBadRef) return std::nullopt;  // deleted since it was indexed
      throw;
    }
    if (entries_.size() >= kMaxEntries) entries_.clear();
    entries_.emplace(r, entry);
    return entry;
  }
  void clear() {
    entries_.clear();
    parts_.clear();
    version_ = 0;
  }

 private:
  static constexpr std::size_t kMaxEntries = 32768;
  std::uint64_t version_ = 0;
  std::unordered_map<Ref, Term> entries_;
  SharedParts parts_;
};

DecodedEntries& decoded() { return kept_until_reset<DecodedEntries>(); }

}  // namespace

bool ind_clause(const Term& goal, Clauses yield) {
  ui().process_events();
  if (!indexing_flag()) return clause(yield);
  auto preds = ind_name(kPreds), subjs = ind_name(kSubjs), refs = ind_name(kRefs);
  if (!preds || !subjs || !refs) return false;
  CursorScope keep(*preds, *subjs);

  const std::vector<std::string> verbs = get_pred_for_ind(goal);
  const std::vector<std::string> subjects = get_subjnoun_for_ind(goal);
  const std::vector<std::string> objects = get_dirobjnoun_for_ind(goal);
  const WordFilter by_subject(*refs, subjects), by_object(*refs, objects);

  // Confirms a candidate reference and delivers its clause; only a
  // candidate the verb stage found is confirmed against the subject.
  auto deliver = [&](Ref r, Stage found_by) -> bool {
    if (found_by == Stage::verb && !by_subject.passes(r)) return kNext;
    if (!by_object.passes(r)) return kNext;
    const std::optional<Term> entry = decoded().at(r);
    if (!entry || !entry->is(alt::c, 2)) return kNext;
    return yield(entry->arg(0), entry->arg(1), r);
  };
  auto every_subject = [&] { return all_keys(kKb, *subjs, [&](const std::string&, Ref r) { return deliver(r, Stage::subject); }); };
  // A key's candidates, read before any is delivered (what the caller does
  // with one cannot change which the others are), smallest list first.
  auto by_key = [&](BtSelector bt, const std::string& key, Stage stage) {
    const std::unordered_set<Ref>* filter = by_object.set();
    if (stage == Stage::verb) {
      const std::unordered_set<Ref>* s = by_subject.set();
      if (s && (!filter || s->size() < filter->size())) filter = s;
    }
    const std::uint64_t read_at = extdb::keys_generation(kKb);
    for (Ref r : key_list(bt, key, filter)) {
      // What the caller did may have taken the entry out of the index.
      if (extdb::keys_generation(kKb) != read_at && extdb::key_ref_positions(kKb, bt, key, r).empty()) continue;
      if (deliver(r, stage)) return kStop;
    }
    return false;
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
