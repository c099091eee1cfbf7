// The term table and its chains: terms stored, read, replaced and deleted,
// the links between them, the types they are stored with, and the calls of
// extdb.h on chains.
//
// A chain's ends are kept in its ChainInfo while a transaction is open and
// written at the commit; a term's links are in its row. A term whose row is
// held (extdb_held.cpp) has its links and bytes in the held row until it is
// written: every call here takes its store through terms_store(), which
// writes the held rows it could meet first.
#include <algorithm>

#include "runtime/extdb_internal.h"
#include "runtime/term_codec.h"

namespace lumden::extdb::internal {

std::uint64_t next_content_version() {
  static std::uint64_t n = 0;
  return ++n;
}

void append_type_sig(std::string& out, const TypeRef& type) {
  const TypeRef* t = &type.resolved();
  switch (t->kind) {
    case TypeRef::Kind::Integer: out += "integer"; return;
    case TypeRef::Kind::Real: out += "real"; return;
    case TypeRef::Kind::String:
    case TypeRef::Kind::Symbol: out += "string"; return;
    case TypeRef::Kind::Char: out += "char"; return;
    case TypeRef::Kind::Reference: out += "ref"; return;
    case TypeRef::Kind::Named: out += t->name; return;
    case TypeRef::Kind::List:
      append_type_sig(out, *t->elem);
      out += '*';
      return;
  }
}

void TermStatements::prepare(const std::string& label, sqlite3* db) {
  chain_new.prepare(label, db, "INSERT INTO chains(name, first, last) VALUES(?1, 0, 0)");
  chain_set.prepare(label, db, "UPDATE chains SET first = ?2, last = ?3 WHERE id = ?1");
  chain_del.prepare(label, db, "DELETE FROM chains WHERE id = ?1");
  type_new.prepare(label, db, "INSERT INTO types(sig) VALUES(?1)");
  type_del.prepare(label, db, "DELETE FROM types WHERE id = ?1");
  term_new.prepare(label, db, "INSERT INTO terms(ref, chain, prev, next, type, data) VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
  term_rows.prepare(label, db, "SELECT ref, chain, prev, next, type, data FROM terms WHERE ref >= ?1 ORDER BY ref");
  term_links.prepare(label, db, "SELECT chain, prev, next FROM terms WHERE ref = ?1");
  term_fields.prepare(label, db, "SELECT prev, next, type, data FROM terms WHERE ref = ?1");
  term_update.prepare(label, db,
                      "UPDATE terms SET prev = coalesce(?2, prev), next = coalesce(?3, next), "
                      "type = coalesce(?4, type), data = coalesce(?5, data) WHERE ref = ?1");
  term_set.prepare(label, db, "UPDATE terms SET type = ?2, data = ?3 WHERE ref = ?1");
  term_del.prepare(label, db, "DELETE FROM terms WHERE ref = ?1");
  set_next.prepare(label, db, "UPDATE terms SET next = ?2 WHERE ref = ?1");
  set_prev.prepare(label, db, "UPDATE terms SET prev = ?2 WHERE ref = ?1");
}

// ---- Chains

ChainInfo* Store::find_chain(std::string_view name) {
  auto it = chains_by_name_.find(name);
  return it == chains_by_name_.end() ? nullptr : &it->second;
}

ChainInfo& Store::add_chain(std::int64_t id, std::string name, Ref first, Ref last) {
  ChainInfo& c = chains_by_name_[name];
  c.id = id;
  c.name = std::move(name);
  c.first = first;
  c.last = last;
  c.dirty = false;
  chains_by_id_[id] = &c;
  return c;
}

ChainInfo& Store::chain_for_insert(std::string_view name) {
  if (ChainInfo* c = find_chain(name)) return *c;
  Use u(*this, terms_sql_.chain_new);
  u.blob(1, name).run();
  std::int64_t id = sqlite3_last_insert_rowid(db_);
  log_write({.kind = LoggedWrite::Kind::chain, .id = id});
  if (change_depth_ > 0) undo_.chains_created.push_back(id);
  return add_chain(id, std::string(name), 0, 0);
}

std::vector<std::string> Store::chain_names() const {
  std::vector<std::pair<std::int64_t, const std::string*>> v;
  for (const auto& [name, c] : chains_by_name_) v.emplace_back(c.id, &c.name);
  std::sort(v.begin(), v.end());
  std::vector<std::string> out;
  for (auto& p : v) out.push_back(*p.second);
  return out;
}

std::string Store::chain_name(std::int64_t id) const {
  auto it = chains_by_id_.find(id);
  return it == chains_by_id_.end() ? "?" : it->second->name;
}

void Store::content_changed() noexcept {
  ++chain_changes;
  content_version = next_content_version();
}

// ---- Rows

std::optional<TermRow> Store::row(Ref ref) {
  if (ref < kFirstRef) return std::nullopt;
  // A row that waits in memory is not in the file yet.
  assert(!held_rows_.find(ref) || !held_rows_.find(ref)->fresh);
  Use u(*this, terms_sql_.term_links);
  u.int64(1, ref);
  if (!u.step()) return std::nullopt;
  return TermRow{u.column_int64(0), u.column_ref(1), u.column_ref(2)};
}

TermRow Store::row_or_throw(Ref ref) {
  auto r = row(ref);
  if (!r) throw RunError(err::kBadRef, label_ + ": no term at " + std::to_string(ref));
  return *r;
}

void Store::set_next(Ref ref, Ref next) {
  Use u(*this, terms_sql_.set_next);
  u.int64(1, ref).int64(2, next).run();
}

void Store::set_prev(Ref ref, Ref prev) {
  Use u(*this, terms_sql_.set_prev);
  u.int64(1, ref).int64(2, prev).run();
}

// ---- Types

std::int64_t Store::type_id(const TypeRef& type) {
  sig_buf_.clear();
  append_type_sig(sig_buf_, type);
  auto it = ids_by_sig_.find(sig_buf_);
  if (it != ids_by_sig_.end()) return it->second;
  Use u(*this, terms_sql_.type_new);
  u.blob(1, sig_buf_).run();
  std::int64_t id = sqlite3_last_insert_rowid(db_);
  log_write({.kind = LoggedWrite::Kind::type, .id = id});
  if (change_depth_ > 0) undo_.types_created.push_back(id);
  ids_by_sig_.emplace(sig_buf_, id);
  sigs_by_id_.emplace(id, sig_buf_);
  return id;
}

bool Store::knows_type(const TypeRef& type) { return known_type_id(type) >= 0; }

std::int64_t Store::known_type_id(const TypeRef& type) {
  sig_buf_.clear();
  append_type_sig(sig_buf_, type);
  auto it = ids_by_sig_.find(sig_buf_);
  return it == ids_by_sig_.end() ? -1 : it->second;
}

// The type id of the encoded term in data_buf_, which is packed in its
// place where the database packs its terms and packing makes it shorter:
// then the negative of the id.
std::int64_t Store::packed_type_id(const TypeRef& type) {
  const std::int64_t tid = type_id(type);
  if (!pack_ || !packer_ || !packer_->pack(data_buf_, pack_buf_)) return tid;
  data_buf_.swap(pack_buf_);
  return -tid;
}

// ---- Writing terms

// Inserts a term between prev and next (either 0 for an end of the chain).
// `may_hold`: the term goes at the chain's end in a call of its own (no
// group of changes is open), so its row and its neighbour's new link may
// wait in memory with the held rows (see hold_inserts). `stored`, when
// given, gets the term's bytes before they are packed.
Ref Store::insert_term(ChainInfo& c, Ref prev, Ref next, const TypeRef& type, const Term& term, bool may_hold,
                       std::string* stored) {
  assert(in_txn_);
  assert(ends_agree(c));
  data_buf_.clear();
  append_encoded_term(data_buf_, term, type);  // a term of the wrong type stops here, nothing written
  if (stored) stored->assign(data_buf_);
  std::int64_t tid = packed_type_id(type);
  Ref ref = new_ref();
  touch(c);
  const bool held = may_hold && next == 0;
  if (held) {
    assert(prev == c.last);
    make_room_to_hold(c, HeldRows::kMaxAppends);
    hold_new(ref, c.id, prev, 0, tid, data_buf_);
  } else {
    Use u(*this, terms_sql_.term_new);
    u.int64(1, ref).int64(2, c.id).int64(3, prev).int64(4, next).int64(5, tid).blob(6, data_buf_).run();
    log_write({.kind = LoggedWrite::Kind::term, .id = ref, .prev = prev, .next = next});
  }
  if (!prev) c.first = ref;
  else if (held) hold_next(prev, ref);
  else set_next(prev, ref);
  if (next) set_prev(next, ref);
  else c.last = ref;
  c.dirty = true;
  content_changed();
  assert(ends_agree(c));
  return ref;
}

void Store::replace_term(Ref ref, const TypeRef& type, const Term& term) {
  if (ref < kFirstRef) throw RunError(err::kBadRef, label_ + ": no term at " + std::to_string(ref));
  assert(held_rows_.empty());  // the call writes what waits first (terms_store)
  if (in_adding_step()) {
    // A step that adds may rewrite a term (the head of an index group):
    // the old bytes are kept so that a failure puts them back. The term
    // was mostly read just before (the head looked at), and is not read
    // again then.
    if (read_buf_of_ != ref) {
      sqlite3_stmt* s = term_row(ref);
      const void* p = sqlite3_column_blob(s, 5);
      read_buf_.assign(static_cast<const char*>(p), p ? static_cast<std::size_t>(sqlite3_column_bytes(s, 5)) : 0);
      read_buf_type_ = sqlite3_column_int64(s, 4);
      stop_term_read();
    }
    log_write({.kind = LoggedWrite::Kind::replaced, .id = ref, .type = read_buf_type_, .bytes = read_buf_});
  }
  read_buf_of_ = 0;
  data_buf_.clear();
  append_encoded_term(data_buf_, term, type);
  std::int64_t tid = packed_type_id(type);
  Use u(*this, terms_sql_.term_set);
  u.int64(1, ref).int64(2, tid).blob(3, data_buf_).run();
  if (sqlite3_changes(db_) == 0) throw RunError(err::kBadRef, label_ + ": no term at " + std::to_string(ref));
  content_version = next_content_version();
}

void Store::delete_term(ChainInfo& c, Ref ref, const TermRow& r) {
  only_additions("deleting a term");
  assert(held_rows_.empty());
  read_buf_of_ = 0;
  touch(c);
  if (r.prev) set_next(r.prev, r.next);
  else c.first = r.next;
  if (r.next) set_prev(r.next, r.prev);
  else c.last = r.prev;
  assert(ends_agree(c));
  c.dirty = true;
  {
    Use u(*this, terms_sql_.term_del);
    u.int64(1, ref).run();
  }
  if (enumerations > 0) tombstones[ref] = r.next;
  content_changed();
}

void Store::delete_chain(ChainInfo& c) {
  only_additions("deleting a chain");
  assert(held_rows_.empty());
  read_buf_of_ = 0;
  touch(c);
  Ref prev = 0;
  Ref ref = c.first;
  while (ref) {
    auto r = row(ref);
    if (!r || r->chain != c.id || r->prev != prev) damaged_chain(c.name, ref);
    Use u(*this, terms_sql_.term_del);
    u.int64(1, ref).run();
    if (enumerations > 0) tombstones[ref] = r->next;
    prev = ref;
    ref = r->next;
  }
  {
    Use u(*this, terms_sql_.chain_del);
    u.int64(1, c.id).run();
  }
  content_changed();
  std::string name = c.name;  // c goes with the map entry
  chains_by_id_.erase(c.id);
  chains_by_name_.erase(name);
}

// ---- Reading terms

// Hands the stored bytes of the term at the reference to f while they are
// there to read, after checking that it was stored with the type.
template <class F>
auto Store::with_term(Ref ref, const TypeRef& type, TermRow* links, F&& f) {
  // The file's bytes are the term's: none wait in memory.
  assert(!held_rows_.find(ref) || !held_rows_.find(ref)->has_data);
  sqlite3_stmt* s = term_row(ref);
  std::int64_t tid = sqlite3_column_int64(s, 4);
  const bool packed = tid < 0;
  if (packed) tid = -tid;
  // A declared type read again and again (the records of a walk) is known
  // by its name and its stored id.
  const bool same = type.kind == TypeRef::Kind::Named && tid == last_read_.id && type.name == last_read_.name;
  auto sig_it = same ? sigs_by_id_.end() : sigs_by_id_.find(tid);
  if (!same) {
    sig_buf_.clear();
    append_type_sig(sig_buf_, type);
  }
  if (same) {
    // checked when it was met first
  } else if (sig_it != sigs_by_id_.end() && sig_it->second == sig_buf_) {
    if (type.kind == TypeRef::Kind::Named) last_read_ = {tid, type.name};
  } else {
    std::string stored = sig_it == sigs_by_id_.end() ? "?" : sig_it->second;
    throw RunError(err::kTermType,
                   label_ + ": the term at " + std::to_string(ref) + " is of type " + stored + ", not " + sig_buf_);
  }
  if (links) {
    *links = TermRow{sqlite3_column_int64(s, 1), static_cast<Ref>(sqlite3_column_int64(s, 2)),
                     static_cast<Ref>(sqlite3_column_int64(s, 3))};
  }
  const void* p = sqlite3_column_blob(s, 5);
  const std::string_view stored(static_cast<const char*>(p), p ? static_cast<std::size_t>(sqlite3_column_bytes(s, 5)) : 0);
  if (!packed) return f(stored);
  if (!packer_)
    throw RunError(err::kDbDamaged,
                   label_ + " is damaged: the term at " + std::to_string(ref) + " is packed, and there is no dictionary");
  packer_->unpack(stored, unpacked_buf_, label_);
  return f(std::string_view(unpacked_buf_));
}

// The row of the term at the reference (ref, chain, prev, next, type,
// data), read by a statement that stays on it: terms read one after
// another in the order of their references (the records of a report, one
// after the other) are the next rows of that statement, not a lookup each.
sqlite3_stmt* Store::term_row(Ref ref) {
  if (ref < kFirstRef) throw RunError(err::kBadRef, label_ + ": no term at " + std::to_string(ref));
  sqlite3_stmt* s = terms_sql_.term_rows.get();
  // So many rows at the most are passed over before the term is looked up.
  constexpr int kAhead = 16;
  // (References are row numbers: no more rows than that lie between.)
  if (term_read_.live && ref > term_read_.at && ref - term_read_.at <= kAhead) {
    for (int k = 0; k < kAhead; ++k) {
      int rc = sqlite3_step(s);
      if (rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE) fail(rc, "reading a term failed");
        break;
      }
      term_read_.at = static_cast<Ref>(sqlite3_column_int64(s, 0));
      if (term_read_.at == ref) return s;
      if (term_read_.at > ref) throw RunError(err::kBadRef, label_ + ": no term at " + std::to_string(ref));
    }
  }
  stop_term_read();
  sqlite3_bind_int64(s, 1, ref);
  int rc = sqlite3_step(s);
  if (rc == SQLITE_ROW && static_cast<Ref>(sqlite3_column_int64(s, 0)) == ref) {
    term_read_ = {true, ref};
    return s;
  }
  sqlite3_reset(s);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail(rc, "reading a term failed");
  throw RunError(err::kBadRef, label_ + ": no term at " + std::to_string(ref));
}

// Any change of the terms, and every end of a transaction, ends the
// statement that term_row keeps on its row.
void Store::stop_term_read() {
  if (!term_read_.live) return;
  sqlite3_reset(terms_sql_.term_rows.get());
  term_read_.live = false;
}

Term Store::read_term(Ref ref, const TypeRef& type, TermRow* links) {
  return with_term(ref, type, links, [&](std::string_view bytes) { return decode_term(bytes, type); });
}

// The stored bytes of the term, kept until the next read.
std::string_view Store::read_bytes(Ref ref, const TypeRef& type) {
  return with_term(ref, type, nullptr, [&](std::string_view bytes) {
    read_buf_.assign(bytes.data(), bytes.size());
    read_buf_of_ = ref;
    // with_term stands on its row; the bytes are unpacked
    read_buf_type_ = std::abs(sqlite3_column_int64(terms_sql_.term_rows.get(), 4));
    return std::string_view(read_buf_);
  });
}

// ---- Walking along a chain

// The neighbour of a term, checked to link back to it: a chain whose links
// do not agree (a loop among them, a link into another chain or to no
// term) is a damaged file, and every walk along it ends with that error.
// A link back to the chain's first term (walking forward) is a loop too,
// and a walk from term to term that takes more steps than there ever were
// terms goes round in a loop of links that agree.
std::optional<Ref> Store::neighbour(Ref ref, Step step) {
  assert(held_rows_.empty());  // the links are the file's
  const bool forward = step == Step::forward;
  // The row read at the last step is the one wanted now, while no links changed.
  bool walking = ref == probe_.at && forward == probe_.forward && probe_.changes == chain_changes;
  TermRow r = walking ? probe_.row : row_or_throw(ref);
  if (walking) ++probe_.steps;
  else probe_ = Probe{0, forward, 0, {}, chain_changes};
  Ref n = forward ? r.next : r.prev;
  if (!n) return std::nullopt;
  auto o = row(n);
  auto c = chains_by_id_.find(r.chain);
  if (!o || o->chain != r.chain || (forward ? o->prev : o->next) != ref || c == chains_by_id_.end() ||
      n == (forward ? c->second->first : c->second->last) || probe_.steps > next_ref_)
    damaged_chain(chain_name(r.chain), n);
  probe_.at = n;
  probe_.row = *o;
  return n;
}

void Store::damaged_chain(const std::string& chain, Ref at) const {
  throw RunError(err::kDbDamaged,
                 label_ + " is damaged: the links of chain \"" + chain + "\" break at " + std::to_string(at));
}

bool Store::ends_agree(const ChainInfo& c) const {
  if ((c.first == 0) != (c.last == 0)) return false;
  const HeldRow* first = held_rows_.find(c.first);
  const HeldRow* last = held_rows_.find(c.last);
  return (!first || !first->has_prev || first->prev == 0) && (!last || !last->has_next || last->next == 0);
}

Ref Store::successor(Ref ref) {
  if (auto r = row(ref)) return r->next;
  Ref next = 0;
  for (std::size_t steps = 0; steps <= tombstones.size(); ++steps) {
    auto t = tombstones.find(ref);
    if (t == tombstones.end()) return 0;
    next = t->second;
    if (!next || !tombstones.count(next)) return next;
    ref = next;
  }
  return 0;  // deleted links that loop: nothing further to walk
}

}  // namespace lumden::extdb::internal

// ---- The calls on chains ------------------------------------------------------

namespace lumden::extdb {

using namespace internal;

namespace {

enum class Side { front, back };

// At the front or at the back of the chain, which its first term creates.
// A step that only adds (the term, its neighbour's link, perhaps the chain
// and the type): a failure takes out what it wrote, without the savepoint
// whose statements and copies of pages every store would pay for.
Ref insert_at_end(DbSelector sel, std::string_view chain, const TypeRef& type, const Term& term, Side side,
                  std::string* stored = nullptr) {
  // An append of its own to a database that holds its inserts may wait in
  // memory, and so need not write what the chain holds first.
  const Store& held = store_of(sel);
  const bool may_hold = side == Side::back && held.holds_inserts && held.change_depth() == 0;
  Store& st = may_hold ? active(sel) : terms_store(sel, chain);
  return as_change(
      st,
      [&] {
        ChainInfo* c = st.find_chain(chain);
        if (!c) {
          encode_term(term, type);  // a wrong term must not leave a new, empty chain behind
          c = &st.chain_for_insert(chain);
        }
        return side == Side::front ? st.insert_term(*c, 0, c->first, type, term, false, stored)
                                   : st.insert_term(*c, c->last, 0, type, term, may_hold, stored);
      },
      Store::Guard::additions);
}

}  // namespace

Ref chain_insertz(DbSelector sel, std::string_view chain, const TypeRef& type, const Term& term) {
  return insert_at_end(sel, chain, type, term, Side::back);
}

Ref chain_insertz(DbSelector sel, std::string_view chain, const TypeRef& type, const Term& term, std::string& stored) {
  return insert_at_end(sel, chain, type, term, Side::back, &stored);
}

Ref chain_insertz_own(DbSelector sel, std::string_view chain, const TypeRef& type, FunctionRef<Term(Ref)> make) {
  Store& st = terms_store(sel, chain);
  const Ref own = st.coming_ref();
  const Ref ref = insert_at_end(sel, chain, type, make(own), Side::back);
  assert(ref == own);  // the term names the reference it got
  return ref;
}

Ref chain_inserta(DbSelector sel, std::string_view chain, const TypeRef& type, const Term& term) {
  return insert_at_end(sel, chain, type, term, Side::front);
}

Ref chain_insertafter(DbSelector sel, std::string_view chain, const TypeRef& type, Ref after, const Term& term) {
  Store& st = terms_store(sel, chain);
  ChainInfo* c = st.find_chain(chain);
  auto r = st.row(after);
  if (!c || !r || r->chain != c->id)
    throw RunError(err::kBadRef,
                   st.label() + ": no term " + std::to_string(after) + " in chain \"" + std::string(chain) + "\"");
  return as_change(st, [&] { return st.insert_term(*c, after, r->next, type, term); });
}

Term ref_term(DbSelector sel, Ref ref, const TypeRef& type) { return terms_store(sel).read_term(ref, type); }

std::string_view ref_bytes(DbSelector sel, Ref ref, const TypeRef& type) {
  return terms_store(sel).read_bytes(ref, type);
}

void term_replace(DbSelector sel, Ref ref, const TypeRef& type, const Term& term) {
  Store& st = terms_store(sel);
  as_change(st, [&] { st.replace_term(ref, type, term); },
            st.knows_type(type) ? Store::Guard::one_statement : Store::Guard::savepoint);
}

void term_delete(DbSelector sel, std::string_view chain, Ref ref) {
  Store& st = terms_store(sel);
  ChainInfo* c = st.find_chain(chain);
  auto r = st.row(ref);
  if (!c || !r || r->chain != c->id)
    throw RunError(err::kBadRef,
                   st.label() + ": no term " + std::to_string(ref) + " in chain \"" + std::string(chain) + "\"");
  as_change(st, [&] { st.delete_term(*c, ref, *r); });
}

std::optional<Ref> chain_first(DbSelector sel, std::string_view chain) {
  ChainInfo* c = terms_store(sel, chain).find_chain(chain);
  if (!c || !c->first) return std::nullopt;
  return c->first;
}

std::optional<Ref> chain_last(DbSelector sel, std::string_view chain) {
  ChainInfo* c = terms_store(sel, chain).find_chain(chain);
  if (!c || !c->last) return std::nullopt;
  return c->last;
}

std::optional<Ref> chain_next(DbSelector sel, Ref ref) { return terms_store(sel).neighbour(ref, Step::forward); }

std::optional<Ref> chain_prev(DbSelector sel, Ref ref) { return terms_store(sel).neighbour(ref, Step::backward); }

bool chain_terms(DbSelector sel, std::string_view chain, const TypeRef& type, Yield<const Term&, Ref> yield) {
  Store& st = terms_store(sel);
  std::shared_ptr<Store> keep = shared_store_of(sel);  // alive even if the callback closes the selector
  ChainInfo* c = st.find_chain(chain);
  if (!c) return false;
  struct Enumeration {
    Store& st;
    explicit Enumeration(Store& s) : st(s) { ++st.enumerations; }
    ~Enumeration() {
      if (--st.enumerations == 0) st.tombstones.clear();
    }
  } enumeration(st);
  const std::int64_t chain_id = c->id;
  const std::string name = c->name;
  // References only grow: a term with one from `until` on came during the
  // walk and is not this walk's. No chain holds more terms than references
  // were handed out, so more steps than that (over the old terms, or over
  // new ones in a row) are links that loop.
  const std::uint64_t until = st.next_ref();
  std::uint64_t steps = 0;
  std::uint64_t skipped = 0;
  Ref cur = c->first;
  Ref from = 0;        // the term delivered just before
  bool linked = true;  // and nothing changed the links since: cur must link back to it
  while (cur) {
    if (cur >= until) {
      if (++skipped > st.next_ref() - until || (!st.row(cur) && !st.tombstones.count(cur)))
        st.damaged_chain(name, cur);
      cur = st.successor(cur);
      linked = false;
      continue;
    }
    if (++steps > until) st.damaged_chain(name, cur);
    skipped = 0;
    TermRow links;
    Term t;
    try {
      t = st.read_term(cur, type, &links);
    } catch (const RunError& e) {
      if (e.code() == err::kBadRef) st.damaged_chain(name, cur);
      throw;
    }
    if (links.chain != chain_id || (linked && links.prev != from)) st.damaged_chain(name, cur);
    std::uint64_t changes = st.chain_changes;
    if (yield(t, cur)) return true;
    if (!is_same_store(sel, keep))
      throw RunError(err::kDbNotOpen, std::string("database ") + selector_name(sel) + " was closed");
    terms_store(sel);
    linked = st.chain_changes == changes;
    from = cur;
    cur = linked ? links.next : st.successor(cur);
  }
  return false;
}

void chain_delete(DbSelector sel, std::string_view chain) {
  Store& st = terms_store(sel);
  if (ChainInfo* c = st.find_chain(chain)) as_change(st, [&] { st.delete_chain(*c); });
}

std::vector<std::string> chain_names(DbSelector sel) { return store_of(sel).chain_names(); }

}  // namespace lumden::extdb
