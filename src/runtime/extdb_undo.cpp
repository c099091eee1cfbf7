// The undo of a failed step, and ChangeScope.
//
// Each call that changes the database is a step of its own inside the open
// transaction: when it fails, what it did is undone and the changes before
// it stay. A step is undone by SQLite's savepoint, or by SQLite itself when
// the step is a single statement, or, for a step that only adds (terms into
// chains, keys into trees: a new record and its keys, an append), by taking
// out again what it added: each of its writes is logged as it is made
// (UndoLog::written), with the old bytes of a term it rewrites and each key
// it takes out, since a savepoint would copy every page the step touches
// aside. Whatever the way, the in-memory state the step changed (chain ends,
// counters, new chains and types, trees, held rows) is put back as it was.
#include "runtime/extdb_internal.h"

namespace lumden::extdb::internal {

void Store::begin_change(Guard guard) {
  assert(change_depth_ >= 0);
  assert(in_txn_);  // every call that changes the database begins its transaction first
  stop_term_read();  // the rows it stands on may change
  if (change_depth_ == 0) {
    // A savepoint rolled back would take held rows of earlier steps with it.
    if (guard == Guard::savepoint) write_held();
    ++step_no_;
  }
  if (change_depth_++ > 0) return;
  // What the steps before kept is theirs: the journal of held rows is this step's.
  assert(held_rows_.journal().empty());
  try {
    if (guard == Guard::savepoint) Use(*this, savepoint_).run();
  } catch (...) {
    --change_depth_;
    throw;
  }
  undo_.next_ref = next_ref_;
  undo_.next_seq = next_seq_;
  undo_.stored_seq_below = stored_seq_below_;
  undo_.meta_dirty = meta_dirty_;
  undo_.chains_before.clear();  // cleared, not replaced: a change allocates nothing
  undo_.chains_created.clear();
  undo_.types_created.clear();
  undo_.trees_changed = false;
  undo_.savepoint = guard == Guard::savepoint;
  undo_.additions = guard == Guard::additions;
  undo_.cannot_take_out = false;
  undo_.written.clear();
}

void Store::end_change() {
  assert(change_depth_ > 0);
  if (--change_depth_ > 0) return;
  nested_failed_ = false;
  if (undo_.savepoint) {
    ++change_depth_;  // a failed release is undone like any failed step
    Use(*this, release_).run();
    --change_depth_;
  }
  held_rows_.keep_step();  // the step's held rows are kept
}

void Store::undo_change() noexcept {
  if (change_depth_ == 0) return;  // the transaction went and took the savepoint with it
  if (--change_depth_ > 0) {
    nested_failed_ = true;  // inside a ChangeScope: the scope cannot keep half of it
    return;
  }
  nested_failed_ = false;
  try {
    held_rows_.restore_step();
  } catch (...) {
    drop_held();
    broken_ = true;
  }
  keys_taken_out();  // what the step stored goes with it
  read_buf_of_ = 0;
  reset_all_statements(db_);
  stop_all_walks();
  if (!in_txn_) return;  // the whole transaction went already (see fail)
  if (sqlite3_get_autocommit(db_)) {
    lose_transaction();
    return;
  }
  auto run = [](sqlite3_stmt* st) {
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    return rc == SQLITE_DONE;
  };
  if (undo_.savepoint && (!run(rollback_to_.get()) || !run(release_.get()))) {
    broken_ = true;
    return;
  }
  if (undo_.additions && !take_out_written()) {
    broken_ = true;
    return;
  }
  try {
    for (std::int64_t id : undo_.chains_created) {
      auto it = chains_by_id_.find(id);
      if (it == chains_by_id_.end()) continue;
      std::string name = it->second->name;
      chains_by_id_.erase(it);
      chains_by_name_.erase(name);
    }
    for (const ChainInfo& c : undo_.chains_before) {
      if (ChainInfo* now = find_chain(c.name)) *now = c;
      else add_chain(c.id, c.name, c.first, c.last).dirty = c.dirty;
    }
    if (!undo_.types_created.empty()) last_read_ = {};  // an id may come back with another type
    for (std::int64_t id : undo_.types_created) {
      auto it = sigs_by_id_.find(id);
      if (it == sigs_by_id_.end()) continue;
      ids_by_sig_.erase(it->second);
      sigs_by_id_.erase(it);
    }
    next_ref_ = undo_.next_ref;
    next_seq_ = undo_.next_seq;
    stored_seq_below_ = undo_.stored_seq_below;
    meta_dirty_ = undo_.meta_dirty;
    content_changed();
    if (undo_.trees_changed) load_trees();
  } catch (...) {
    broken_ = true;
  }
}

void Store::end_scope() {
  if (change_depth_ == 1 && !nested_failed_) {
    end_change();
    return;
  }
  const bool lost = change_depth_ == 0;
  undo_change();
  throw RunError(err::kDbIo, label_ + (lost ? ": the changes since the last flush are lost"
                                            : ": a change failed inside a group of changes; the group is undone"));
}

void Store::touch(const ChainInfo& c) {
  if (change_depth_ == 0) return;
  for (std::int64_t id : undo_.chains_created)
    if (id == c.id) return;
  for (const ChainInfo& b : undo_.chains_before)
    if (b.id == c.id) return;
  undo_.chains_before.push_back(c);
}

void Store::log_write(LoggedWrite w) {
  if (!in_adding_step()) return;
  try {
    undo_.written.push_back(std::move(w));
  } catch (...) {
    undo_.cannot_take_out = true;  // a row written but not logged
    throw;
  }
}

void Store::only_additions(const char* what) const {
  if (in_adding_step()) throw RunError(err::kDbIo, label_ + ": " + what + " inside a step that only adds");
}

namespace {

void bind(sqlite3_stmt* st, int col, std::int64_t v) { sqlite3_bind_int64(st, col, v); }
void bind(sqlite3_stmt* st, int col, const std::string& v) {
  sqlite3_bind_blob(st, col, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
}

// Runs the statement once with the values as its parameters, in order; false
// when it fails.
template <class... Values>
bool run_with(Stmt& st, const Values&... values) {
  int col = 0;
  (bind(st.get(), ++col, values), ...);
  const int rc = sqlite3_step(st.get());
  sqlite3_reset(st.get());
  return rc == SQLITE_DONE;
}

}  // namespace

// Takes out, newest first, what the failed step wrote; false when a
// statement fails (the database is then broken).
bool Store::take_out_written() noexcept {
  if (undo_.cannot_take_out) return false;
  using Id = std::int64_t;
  TermStatements& t = terms_sql_;
  KeyStatements& k = keys_sql_;
  for (auto it = undo_.written.rbegin(); it != undo_.written.rend(); ++it) {
    const LoggedWrite& w = *it;
    bool ok = true;
    switch (w.kind) {
      case LoggedWrite::Kind::term:  // its neighbours link to each other again
        ok = run_with(t.term_del, w.id) && (!w.prev || run_with(t.set_next, Id{w.prev}, Id{w.next})) &&
             (!w.next || run_with(t.set_prev, Id{w.next}, Id{w.prev}));
        break;
      case LoggedWrite::Kind::key: ok = run_with(k.key_del, w.id, w.key, w.seq); break;
      case LoggedWrite::Kind::chain: ok = run_with(t.chain_del, w.id); break;
      case LoggedWrite::Kind::type: ok = run_with(t.type_del, w.id); break;
      case LoggedWrite::Kind::replaced: ok = run_with(t.term_set, w.id, w.type, w.bytes); break;
      case LoggedWrite::Kind::restored:
        ok = run_with(t.term_update, w.id, Id{w.prev}, Id{w.next}, w.type, w.bytes);
        break;
      case LoggedWrite::Kind::key_removed: ok = run_with(k.key_new, w.id, w.key, w.seq, Id{w.ref}); break;
    }
    if (!ok) return false;
  }
  undo_.written.clear();
  return true;
}

}  // namespace lumden::extdb::internal

// ---- Changes made as one ------------------------------------------------------

namespace lumden::extdb {

using namespace internal;

ChangeScope::ChangeScope(DbSelector sel, Undo undo) : sel_(sel) {
  Store& st = active(sel);
  st.settle_keys();  // before the step: undoing it undoes nothing held before it
  st.begin_change(undo == Undo::additions ? Store::Guard::additions : Store::Guard::savepoint);
  open_ = true;
}

ChangeScope::~ChangeScope() {
  if (!open_ || !is_open(sel_)) return;
  store_of(sel_).undo_change();
}

void ChangeScope::commit() {
  if (!open_) return;
  open_ = false;
  store_of(sel_).end_scope();
}

}  // namespace lumden::extdb
