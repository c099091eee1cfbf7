// The key table: the trees, their entries and cursors, what is known of keys
// found, and the calls of extdb.h on B+trees.
//
// All trees keep their entries in one table, keys(tree, key, seq, ref),
// ordered by tree, key and insertion number; a tree with the index by
// reference has its entries under its id, one without under the negative of
// it (TreeInfo::keys). Keys inserted by a call of their own in a database that
// holds its inserts wait in memory (extdb_held.cpp): every read of a tree's
// entries writes the tree's waiting keys first.
#include <algorithm>

#include "runtime/extdb_internal.h"

namespace lumden::extdb::internal {

void KeyStatements::prepare(const std::string& label, sqlite3* db) {
  tree_new.prepare(label, db, "INSERT INTO trees(name, keylen, ord) VALUES(?1, ?2, ?3)");
  tree_del.prepare(label, db, "DELETE FROM trees WHERE id = ?1");
  keys_del_tree.prepare(label, db, "DELETE FROM keys WHERE tree = ?1");
  key_new.prepare(label, db, "INSERT INTO keys(tree, key, seq, ref) VALUES(?1, ?2, ?3, ?4)");
  key_exists.prepare(label, db, "SELECT 1 FROM keys WHERE tree = ?1 AND key = ?2 LIMIT 1");
  // "tree > 0" as the index has it: the index serves only a statement
  // that says so in its text (a bound number would make SQLite prepare
  // the statement again at every use).
  key_find_ref.prepare(label, db,
                       "SELECT seq FROM keys WHERE tree > 0 AND tree = ?1 AND key = ?2 AND ref = ?3 ORDER BY seq LIMIT 1");
  key_find_ref_walk.prepare(label, db, "SELECT seq FROM keys WHERE tree = ?1 AND key = ?2 AND ref = ?3 ORDER BY seq LIMIT 1");
  key_del.prepare(label, db, "DELETE FROM keys WHERE tree = ?1 AND key = ?2 AND seq = ?3");
  key_entries.prepare(label, db, "SELECT seq, ref FROM keys WHERE tree = ?1 AND key = ?2 ORDER BY seq LIMIT ?3");
  key_ref_seqs.prepare(label, db, "SELECT seq FROM keys WHERE tree > 0 AND tree = ?1 AND key = ?2 AND ref = ?3 ORDER BY seq");
  key_ref_seqs_walk.prepare(label, db, "SELECT seq FROM keys WHERE tree = ?1 AND key = ?2 AND ref = ?3 ORDER BY seq");
  key_range_refs.prepare(label, db,
                         "SELECT ref FROM keys WHERE tree = ?1 AND key >= ?2 AND key < ?3 ORDER BY key, seq LIMIT ?4");
  key_all_refs.prepare(label, db, "SELECT ref FROM keys WHERE tree = ?1 ORDER BY key, seq");
  key_first.prepare(label, db, "SELECT key, seq, ref FROM keys WHERE tree = ?1 ORDER BY key, seq LIMIT 1");
  key_last.prepare(label, db, "SELECT key, seq, ref FROM keys WHERE tree = ?1 ORDER BY key DESC, seq DESC LIMIT 1");
  key_at_or_after.prepare(label, db, "SELECT key, seq, ref FROM keys WHERE tree = ?1 AND key >= ?2 ORDER BY key, seq LIMIT 1");
}

// ---- What is known of keys

const FoundEntries::Entry* FoundEntries::find(std::int64_t tree, std::string_view key, std::optional<Ref> ref) const {
  for (const Entry& f : slots_)
    if (f.valid && f.tree == tree && (!ref || f.ref == *ref) && f.key == key) return &f;
  return nullptr;
}

void FoundEntries::note(std::int64_t tree, std::string_view key, Ref ref, std::int64_t seq) {
  Entry& f = slots_[next_];
  next_ = (next_ + 1) % slots_.size();
  f.tree = tree;
  f.key.assign(key.data(), key.size());
  f.ref = ref;
  f.seq = seq;
  f.valid = true;
}

void FoundEntries::forget() {
  for (Entry& f : slots_) f.valid = false;
}

bool KnownKeys::present(std::int64_t tree, std::string_view key) {
  probe_.assign(reinterpret_cast<const char*>(&tree), sizeof tree);
  probe_.append(key.data(), key.size());
  return present_.count(probe_) > 0;
}

void KnownKeys::note_present() {
  if (present_.size() >= kMaxPresent) present_.clear();
  present_.insert(probe_);
}

void KnownKeys::note_missing(std::int64_t tree, std::string_view key, std::uint64_t key_gen) {
  missing_.tree = tree;
  missing_.key.assign(key.data(), key.size());
  missing_.gen = key_gen;
}

void KnownKeys::forget() {
  present_.clear();
  pairs.forget();
  firsts.forget();
}

// Whatever is known of keys that are there may be wrong once a key can be
// gone: a delete, a step undone, a transaction lost, the file read again,
// a tree moved. The index groups met go with it.
void Store::keys_taken_out() {
  known_keys_.forget();
  held_rows_.forget_groups();
}

// ---- Trees

const TreeInfo* Store::find_tree(std::string_view name) const {
  auto it = trees_.find(name);
  return it == trees_.end() ? nullptr : &it->second;
}

TreeInfo* Store::tree_of(const OpenTree& t) {
  for (auto& [name, info] : trees_)
    if (&info == t.tree) return &info;
  return nullptr;
}

void Store::create_tree(std::string_view name, int keylen, int order) {
  only_additions("creating a tree");
  Use u(*this, keys_sql_.tree_new);
  u.blob(1, name).int64(2, keylen).int64(3, order).run();
  const std::int64_t id = sqlite3_last_insert_rowid(db_);
  TreeInfo t{id, keylen, order, id};
  if (change_depth_ > 0) undo_.trees_changed = true;
  trees_.emplace(std::string(name), t);
}

void Store::delete_tree(std::string_view name) {
  only_additions("deleting a tree");
  keys_taken_out();
  auto it = trees_.find(name);
  const std::int64_t id = it->second.id;
  const std::int64_t keys = it->second.keys;
  assert(!held_keys_.holds_tree(keys));  // written before the step (bt_delete)
  ++key_gen_;
  {
    Use u(*this, keys_sql_.keys_del_tree);
    u.int64(1, keys).run();
  }
  {
    Use u(*this, keys_sql_.tree_del);
    u.int64(1, id).run();
  }
  // Only once the rows are gone: a failed delete leaves the selectors open.
  const TreeInfo* gone = &it->second;
  std::erase_if(open_trees, [gone](const auto& e) { return e.second.tree == gone; });
  if (change_depth_ > 0) undo_.trees_changed = true;
  trees_.erase(it);
}

// Moves the tree's entries to the number that gives them the index by
// reference or not; its selectors, which point at the tree, follow, and
// their cursors keep their places.
void Store::index_tree_by_ref(TreeInfo& t, bool keep) {
  const std::int64_t to = keep ? t.id : -t.id;
  if (t.keys == to) return;
  only_additions("changing a tree's index");
  assert(!held_keys_.holds_tree(t.keys));  // written before the step (bt_index_refs)
  keys_taken_out();
  stop_all_walks();
  if (change_depth_ > 0) undo_.trees_changed = true;  // an undone step reads the format back too
  if (!keep) upgrade_format();
  run_once("UPDATE keys SET tree = ?2 WHERE tree = ?1", [&](Use& u) { u.int64(1, t.keys).int64(2, to); });
  run_once("UPDATE trees SET by_ref = ?2 WHERE id = ?1", [&](Use& u) { u.int64(1, t.id).int64(2, keep ? 1 : 0); });
  t.keys = to;
}

// The tree keeps its keys packed (pack_key) from now on; only a tree
// without entries, whose keys fit a packed run's count.
void Store::pack_tree_keys(TreeInfo& t) {
  if (t.packed) return;
  only_additions("packing a tree's keys");
  if (t.keylen > static_cast<int>(kMaxPackedRun))
    throw RunError(err::kBadTree, label_ + ": keys longer than " + std::to_string(kMaxPackedRun) + " bytes are not packed");
  if (count_keys(t.keys) > 0) throw RunError(err::kBadTree, label_ + ": only a tree without entries packs its keys");
  upgrade_to_packing();
  run_once("UPDATE trees SET packed = 1 WHERE id = ?1", [&](Use& u) { u.int64(1, t.id); });
  t.packed = true;
}

std::vector<std::string> Store::tree_names() const {
  std::vector<std::pair<std::int64_t, const std::string*>> v;
  for (const auto& [name, t] : trees_) v.emplace_back(t.id, &name);
  std::sort(v.begin(), v.end());
  std::vector<std::string> out;
  for (auto& p : v) out.push_back(*p.second);
  return out;
}

// ---- Cursors

// Any write to a tree leaves all its cursors without a current entry.
void Store::tree_written(std::int64_t tree) {
  ++key_gen_;
  for (auto& [id, t] : open_trees) {
    if (t.keys() != tree) continue;
    stop_walks(t);
    t.cur.state = Cursor::State::none;
  }
}

void Store::stop_walk(Walk& w) {
  if (!w.live) return;
  sqlite3_reset(w.st->get());
  w.live = false;
}

void Store::stop_walks(OpenTree& t) {
  stop_walk(t.forward);
  stop_walk(t.backward);
}

void Store::stop_all_walks() {
  ++key_gen_;
  for (auto& [id, t] : open_trees) stop_walks(t);
  stop_term_read();
}

void Store::take_entry(Cursor& c, sqlite3_stmt* s) {
  const void* k = sqlite3_column_blob(s, 0);
  auto n = static_cast<std::size_t>(sqlite3_column_bytes(s, 0));
  if (k) c.key.assign(static_cast<const char*>(k), n);
  else c.key.clear();
  c.seq = sqlite3_column_int64(s, 1);
  c.ref = static_cast<Ref>(sqlite3_column_int64(s, 2));
  c.state = Cursor::State::on_entry;
}

// Moves the cursor to the entry the seek finds; false (cursor unchanged)
// when there is none.
bool Store::seek(OpenTree& t, Seek how, std::string_view key) {
  settle_keys_of(t.keys());
  stop_walks(t);
  Stmt* st = how == Seek::first ? &keys_sql_.key_first : how == Seek::last ? &keys_sql_.key_last : &keys_sql_.key_at_or_after;
  Use u(*this, *st);
  u.int64(1, t.keys());
  if (how == Seek::at_or_after) u.blob(2, key);
  if (!u.step()) return false;
  take_entry(t.cur, st->get());
  return true;
}

// Moves the cursor from its entry one step forward or backward; false
// (cursor unchanged) at the end.
bool Store::walk(OpenTree& t, Step step) {
  settle_keys_of(t.keys());
  const bool forward = step == Step::forward;
  Walk& w = forward ? t.forward : t.backward;
  stop_walk(forward ? t.backward : t.forward);
  if (!w.live || w.gen != key_gen_) {
    if (!w.st) {
      w.st = std::make_unique<Stmt>();
      w.st->prepare(label_, db_,
                    forward ? "SELECT key, seq, ref FROM keys WHERE tree = ?1 AND (key, seq) > (?2, ?3) "
                              "ORDER BY key, seq"
                            : "SELECT key, seq, ref FROM keys WHERE tree = ?1 AND (key, seq) < (?2, ?3) "
                              "ORDER BY key DESC, seq DESC");
    }
    sqlite3_stmt* s = w.st->get();
    sqlite3_reset(s);
    sqlite3_bind_int64(s, 1, t.keys());
    // Copied: the cursor's key changes while the walk runs.
    sqlite3_bind_blob64(s, 2, t.cur.key.data(), t.cur.key.size(), SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 3, t.cur.seq);
    w.live = true;
    w.gen = key_gen_;
  }
  sqlite3_stmt* s = w.st->get();
  int rc = sqlite3_step(s);
  if (rc == SQLITE_ROW) {
    take_entry(t.cur, s);
    return true;
  }
  sqlite3_reset(s);
  w.live = false;
  if (rc != SQLITE_DONE) fail(rc, "walking a B+tree failed");
  return false;
}

// The cursor on the key's first entry when an exact search found it
// before; false when the search has to be made.
bool Store::take_first_found(OpenTree& t, std::string_view key) {
  const FoundEntries::Entry* f = known_keys_.firsts.find(t.keys(), key);
  if (!f) return false;
  stop_walks(t);
  t.cur.key.assign(key.data(), key.size());
  t.cur.seq = f->seq;
  t.cur.ref = f->ref;
  t.cur.state = Cursor::State::on_entry;
  return true;
}

// ---- Entries

// `may_hold`: the insert is a call of its own (no group of changes is
// open), so the key may wait in memory until the keys are next read.
// Gives the entry's number.
std::int64_t Store::insert_key(std::int64_t tree, std::string_view key, Ref ref, bool may_hold) {
  assert(in_txn_);
  const std::int64_t seq = new_seq();
  tree_written(tree);
  if (may_hold) {
    hold_key(tree, key, seq, ref);
    return seq;
  }
  Use u(*this, keys_sql_.key_new);
  u.int64(1, tree).blob(2, key).int64(3, seq).int64(4, ref).run();
  stored_seq_below_ = seq + 1;
  log_write({.kind = LoggedWrite::Kind::key, .id = tree, .seq = seq, .key = std::string(key)});
  return seq;
}

// Inserts the entry unless the tree holds the key already; true when it did.
bool Store::insert_new_key(std::int64_t tree, std::string_view key, Ref ref) {
  if (!known_keys_.missing(tree, key, key_gen_)) {
    if (known_keys_.present(tree, key)) return false;
    settle_keys_of(tree);
    Use u(*this, keys_sql_.key_exists);
    u.int64(1, tree).blob(2, key);
    if (u.step()) {
      known_keys_.note_present();
      return false;
    }
  }
  insert_key(tree, key, ref);
  return true;
}

// Inside a step that adds, the removed entry is kept so that a failure
// puts it back.
void Store::delete_key(std::int64_t tree, std::string_view key, std::int64_t seq, Ref ref) {
  keys_taken_out();
  settle_keys_of(tree);
  tree_written(tree);
  {
    Use u(*this, keys_sql_.key_del);
    u.int64(1, tree).blob(2, key).int64(3, seq).run();
  }
  log_write({.kind = LoggedWrite::Kind::key_removed, .id = tree, .seq = seq, .ref = ref, .key = std::string(key)});
}

std::optional<std::int64_t> Store::find_key_ref(std::int64_t tree, std::string_view key, Ref ref) {
  if (const FoundEntries::Entry* f = known_keys_.pairs.find(tree, key, ref)) return f->seq;
  std::optional<std::int64_t> seq = find_key_ref_stored(tree, key, ref);
  if (seq) known_keys_.pairs.note(tree, key, ref, *seq);
  return seq;
}

// A pair search goes through the index by reference where the tree has it,
// and along the entries of the key where it has not. A pair found in the
// table is the tree's first: every key waiting has a higher number.
std::optional<std::int64_t> Store::find_key_ref_stored(std::int64_t tree, std::string_view key, Ref ref) {
  Stmt& st = pair_statement(tree, keys_sql_.key_find_ref, keys_sql_.key_find_ref_walk);
  {
    Use u(*this, st);
    u.int64(1, tree).blob(2, key).int64(3, ref);
    if (u.step()) return u.column_int64(0);
  }
  if (!holds_keys_of(tree)) return std::nullopt;
  settle_keys();
  Use u(*this, st);
  u.int64(1, tree).blob(2, key).int64(3, ref);
  if (!u.step()) return std::nullopt;
  return u.column_int64(0);
}

std::vector<KeyEntry> Store::key_entries(std::int64_t tree, std::string_view key, std::size_t limit) {
  settle_keys_of(tree);
  std::vector<KeyEntry> out;
  Use u(*this, keys_sql_.key_entries);
  u.int64(1, tree).blob(2, key).int64(3, static_cast<std::int64_t>(limit));
  while (u.step()) out.push_back({u.column_int64(0), u.column_ref(1)});
  return out;
}

std::vector<std::int64_t> Store::key_ref_seqs(std::int64_t tree, std::string_view key, Ref ref) {
  settle_keys_of(tree);
  std::vector<std::int64_t> out;
  Use u(*this, pair_statement(tree, keys_sql_.key_ref_seqs, keys_sql_.key_ref_seqs_walk));
  u.int64(1, tree).blob(2, key).int64(3, ref);
  while (u.step()) out.push_back(u.column_int64(0));
  return out;
}

std::vector<Ref> Store::key_range_refs(std::int64_t tree, std::string_view from, std::string_view below,
                                       std::size_t limit) {
  settle_keys_of(tree);
  std::vector<Ref> out;
  Use u(*this, keys_sql_.key_range_refs);
  u.int64(1, tree).blob(2, from).blob(3, below).int64(4, static_cast<std::int64_t>(limit));
  while (u.step()) out.push_back(u.column_ref(0));
  return out;
}

std::vector<Ref> Store::all_key_refs(std::int64_t tree) {
  settle_keys_of(tree);
  std::vector<Ref> out;
  Use u(*this, keys_sql_.key_all_refs);
  u.int64(1, tree);
  while (u.step()) out.push_back(u.column_ref(0));
  return out;
}

std::int64_t Store::count_keys(std::int64_t tree) {
  settle_keys_of(tree);
  Stmt s;
  s.prepare(label_, db_, "SELECT count(*) FROM keys WHERE tree = ?1");
  Use u(*this, s);
  u.int64(1, tree);
  return u.step() ? u.column_int64(0) : 0;
}

}  // namespace lumden::extdb::internal

// ---- The calls on B+trees -----------------------------------------------------

namespace lumden::extdb {

using namespace internal;

Store& internal::tree_store(DbSelector sel, Txn txn) {
  // The session is looked up once: every key call of a store comes through here.
  Store* st = open_store(sel);
  if (!st)
    throw RunError(err::kBadTree,
                   std::string("B+tree selector is not open: database ") + selector_name(sel) + " is closed");
  if (txn == Txn::begin) st->begin();  // as active() does
  return *st;
}

OpenTree& internal::open_tree(Store& st, DbSelector sel, BtSelector bt) {
  auto it = st.open_trees.find(bt.id);
  if (it == st.open_trees.end() || it->second.owner != sel)
    throw RunError(err::kBadTree, std::string("B+tree selector is not open on ") + selector_name(sel));
  return it->second;
}

std::string_view internal::cut(std::string_view key, const OpenTree& t) {
  key = key.substr(0, static_cast<std::size_t>(t.tree->keylen));
  if (!t.tree->packed) return key;
  static std::string packed;
  pack_key(key, packed);
  return packed;
}

namespace {

std::uint32_t next_bt_id = 1;

BtSelector register_tree(Store& st, DbSelector sel, const TreeInfo& t) {
  if (next_bt_id == 0) throw RunError(err::kBadTree, "B+tree selectors exhausted");
  BtSelector bt{next_bt_id++};
  st.open_trees.emplace(bt.id, OpenTree{sel, &t, Cursor{}, Walk{}, Walk{}});
  return bt;
}

std::optional<Ref> key_end(DbSelector sel, BtSelector bt, Store::Seek end) {
  Store& st = tree_store(sel);
  OpenTree& t = open_tree(st, sel, bt);
  if (!st.seek(t, end)) {
    t.cur.state = Cursor::State::none;
    return std::nullopt;
  }
  return t.cur.ref;
}

}  // namespace

BtSelector bt_create(DbSelector sel, std::string_view name, int keylen, int order) {
  Store& st = active(sel);
  if (keylen < 1 || order < 1)
    throw RunError(err::kBadTree, "B+tree \"" + std::string(name) + "\": key length and order must be positive");
  if (st.find_tree(name)) throw RunError(err::kTreeExists, st.label() + ": B+tree \"" + std::string(name) + "\" exists");
  if (next_bt_id == 0) throw RunError(err::kBadTree, "B+tree selectors exhausted");
  as_change(st, [&] { st.create_tree(name, keylen, order); });
  return register_tree(st, sel, *st.find_tree(name));
}

BtSelector bt_open(DbSelector sel, std::string_view name) {
  Store& st = active(sel);
  const TreeInfo* t = st.find_tree(name);
  if (!t) throw RunError(err::kNoSuchTree, st.label() + ": no B+tree \"" + std::string(name) + "\"");
  return register_tree(st, sel, *t);
}

void bt_close(DbSelector sel, BtSelector bt) {
  Store& st = tree_store(sel, Txn::as_is);
  open_tree(st, sel, bt);
  st.open_trees.erase(bt.id);
}

void bt_delete(DbSelector sel, std::string_view name) {
  Store& st = active(sel);
  if (!st.find_tree(name)) throw RunError(err::kNoSuchTree, st.label() + ": no B+tree \"" + std::string(name) + "\"");
  st.settle_keys();  // before the savepoint, as for a group of changes
  as_change(st, [&] { st.delete_tree(name); });
}

void bt_pack_keys(DbSelector sel, BtSelector bt) {
  Store& st = active(sel);
  TreeInfo* t = st.tree_of(open_tree(st, sel, bt));
  if (!t || t->packed) return;
  st.settle_keys();  // a waiting key would count as none
  as_change(st, [&] { st.pack_tree_keys(*t); });
}

void bt_index_refs(DbSelector sel, BtSelector bt, bool keep) {
  Store& st = active(sel);
  TreeInfo* t = st.tree_of(open_tree(st, sel, bt));
  if (!t || t->keys == (keep ? t->id : -t->id)) return;
  st.settle_keys();  // the waiting keys carry the number the entries move from
  as_change(st, [&] { st.index_tree_by_ref(*t, keep); });
}

std::vector<std::string> bt_names(DbSelector sel) { return store_of(sel).tree_names(); }

int bt_keylen(DbSelector sel, BtSelector bt) { return open_tree(tree_store(sel, Txn::as_is), sel, bt).tree->keylen; }
int bt_order(DbSelector sel, BtSelector bt) { return open_tree(tree_store(sel, Txn::as_is), sel, bt).tree->order; }
std::int64_t bt_key_count(DbSelector sel, BtSelector bt) {
  Store& st = tree_store(sel, Txn::as_is);
  return st.count_keys(open_tree(st, sel, bt).keys());
}

void key_insert(DbSelector sel, BtSelector bt, std::string_view key, Ref ref) {
  Store& st = tree_store(sel);
  OpenTree& t = open_tree(st, sel, bt);
  const bool may_hold = st.holds_inserts && st.change_depth() == 0;
  as_change(st, [&] { st.insert_key(t.keys(), cut(key, t), ref, may_hold); }, Store::Guard::one_statement);
}

bool key_insert_new(DbSelector sel, BtSelector bt, std::string_view key, Ref ref) {
  Store& st = tree_store(sel);
  OpenTree& t = open_tree(st, sel, bt);
  return as_change(st, [&] { return st.insert_new_key(t.keys(), cut(key, t), ref); }, Store::Guard::one_statement);
}

void key_delete(DbSelector sel, BtSelector bt, std::string_view key, Ref ref) {
  Store& st = tree_store(sel);
  OpenTree& t = open_tree(st, sel, bt);
  std::string_view k = cut(key, t);
  auto seq = st.find_key_ref(t.keys(), k, ref);
  if (!seq)
    throw RunError(err::kKeyNotFound, st.label() + ": the B+tree holds no key \"" +
                                          std::string(key.substr(0, static_cast<std::size_t>(t.tree->keylen))) +
                                          "\" with " + std::to_string(ref));
  as_change(st, [&] { st.delete_key(t.keys(), k, *seq, ref); }, Store::Guard::one_statement);
}

std::optional<Ref> key_search(DbSelector sel, BtSelector bt, std::string_view key) {
  Store& st = tree_store(sel);
  OpenTree& t = open_tree(st, sel, bt);
  std::string_view k = cut(key, t);
  if (st.take_first_found(t, k)) return t.cur.ref;
  if (!st.seek(t, Store::Seek::at_or_after, k)) {
    t.cur.state = Cursor::State::past_end;
    st.note_missing(t.keys(), k);
    return std::nullopt;
  }
  if (t.cur.key != k) {
    st.note_missing(t.keys(), k);
    return std::nullopt;
  }
  st.note_first_found(t);
  return t.cur.ref;
}

std::uint64_t keys_generation(DbSelector sel) { return is_open(sel) ? store_of(sel).key_generation() : 0; }

std::vector<KeyEntry> key_entries(DbSelector sel, BtSelector bt, std::string_view key, std::size_t limit) {
  Store& st = tree_store(sel);
  OpenTree& t = open_tree(st, sel, bt);
  return st.key_entries(t.keys(), cut(key, t), limit);
}

std::vector<std::int64_t> key_ref_positions(DbSelector sel, BtSelector bt, std::string_view key, Ref ref) {
  Store& st = tree_store(sel);
  OpenTree& t = open_tree(st, sel, bt);
  return st.key_ref_seqs(t.keys(), cut(key, t), ref);
}

std::vector<Ref> key_prefix_refs(DbSelector sel, BtSelector bt, std::string_view prefix, std::size_t limit) {
  Store& st = tree_store(sel);
  OpenTree& t = open_tree(st, sel, bt);
  std::string from(cut(prefix, t));
  // Every key that begins with the prefix sorts below the prefix followed
  // by the greatest byte, as the key's next byte is less or the key ends.
  std::string below = from + '\xff';
  const std::string_view cut_prefix = prefix.substr(0, static_cast<std::size_t>(t.tree->keylen));
  if (t.tree->packed && !cut_prefix.empty() && cut_prefix.back() == ' ') {
    // A packed prefix that ends in a run of n spaces: the keys that begin
    // with it have a run of n or more there, whatever follows, and so a
    // count from n to 255 - n.
    const auto n = static_cast<unsigned char>(from.back());
    from.back() = static_cast<char>(n);
    below = from.substr(0, from.size() - 1) + static_cast<char>(256 - n);
  }
  return st.key_range_refs(t.keys(), from, below, limit);
}

std::vector<Ref> key_refs(DbSelector sel, BtSelector bt) {
  Store& st = tree_store(sel);
  return st.all_key_refs(open_tree(st, sel, bt).keys());
}

bool key_search_ref(DbSelector sel, BtSelector bt, std::string_view key, Ref ref) {
  Store& st = tree_store(sel);
  OpenTree& t = open_tree(st, sel, bt);
  std::string_view k = cut(key, t);
  auto seq = st.find_key_ref(t.keys(), k, ref);
  Store::stop_walks(t);
  if (!seq) {
    t.cur.state = Cursor::State::none;
    return false;
  }
  t.cur.state = Cursor::State::on_entry;
  t.cur.key.assign(k.data(), k.size());
  t.cur.seq = *seq;
  t.cur.ref = ref;
  return true;
}

std::optional<Ref> key_first(DbSelector sel, BtSelector bt) { return key_end(sel, bt, Store::Seek::first); }

std::optional<Ref> key_last(DbSelector sel, BtSelector bt) { return key_end(sel, bt, Store::Seek::last); }

std::optional<Ref> key_next(DbSelector sel, BtSelector bt) {
  Store& st = tree_store(sel);
  OpenTree& t = open_tree(st, sel, bt);
  bool found = false;
  switch (t.cur.state) {
    case Cursor::State::none:
    case Cursor::State::before_start:
      found = st.seek(t, Store::Seek::first);
      break;
    case Cursor::State::on_entry:
      found = st.walk(t, Step::forward);
      break;
    case Cursor::State::past_end:
      break;
  }
  if (!found) {
    t.cur.state = Cursor::State::past_end;
    return std::nullopt;
  }
  return t.cur.ref;
}

std::optional<Ref> key_prev(DbSelector sel, BtSelector bt) {
  Store& st = tree_store(sel);
  OpenTree& t = open_tree(st, sel, bt);
  bool found = false;
  switch (t.cur.state) {
    case Cursor::State::none:
      return std::nullopt;
    case Cursor::State::before_start:
      break;
    case Cursor::State::on_entry:
      found = st.walk(t, Step::backward);
      break;
    case Cursor::State::past_end:
      found = st.seek(t, Store::Seek::last);
      break;
  }
  if (!found) {
    t.cur.state = Cursor::State::before_start;
    return std::nullopt;
  }
  return t.cur.ref;
}

std::optional<std::pair<std::string, Ref>> key_current(DbSelector sel, BtSelector bt) {
  Store& st = tree_store(sel, Txn::as_is);
  OpenTree& t = open_tree(st, sel, bt);
  if (t.cur.state != Cursor::State::on_entry) return std::nullopt;
  return std::make_pair(t.tree->packed ? unpack_key(t.cur.key) : t.cur.key, t.cur.ref);
}

}  // namespace lumden::extdb
