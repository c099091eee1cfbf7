// Rows and keys held back in memory and written together.
//
// Held rows. Filing a reference under a key of an index (group_add) writes
// four rows when done a row at a time: the new entry, the links of its two
// neighbours, the group's head; and the next reference filed under the same
// key writes most of them again. A term appended at the end of a chain by a
// call of its own to a database that holds its inserts writes its row and
// its predecessor's link. These rows are held in memory instead, each as the
// file is to have it (a new row whole, or the fields of a stored row that
// changed), and written once with its final links and bytes, new rows many
// a statement. A row that is not held is as the file has it. Everything else
// that reads or writes terms writes the held rows first (terms_store), and so
// do the commit, a step undone by a savepoint (before it starts: its
// rollback would take the rows of the steps before with it) and a call that
// finds too many held. A failed step gives back what it changed here; what
// the steps before it held stays, and what it had to write meanwhile it takes
// out of the file. The groups met are remembered by tree and key, so that a
// key filed under again needs no look-up; what a group's head names is read
// from the head.
//
// Held keys. A bulk store inserts many keys one call at a time, each into
// the keys table and its index by reference, at places all over both. Such
// keys wait in memory instead, with their numbers already given, and go into
// the table together, sorted by tree, key and number, so that consecutive
// inserts meet the same pages: before anything reads or deletes keys of a
// tree that has keys waiting, before a group of changes or a tree's deletion
// (whose savepoint must not take them with it when undone), at the commit
// and when too many wait. What a caller sees is the same either way. Every
// waiting key has a higher number than any key of the table, so the first
// entry (key, ref) found in the table is the first of the tree.
//
// The price is where a failure shows: a waiting row or key that cannot be
// written fails the call that writes it (a read, the flush, the close) and
// gives up the transaction, as a failed commit would.
#include <algorithm>
#include <bit>
#include <cstring>

#include "runtime/extdb_internal.h"
#include "runtime/term_codec.h"

namespace lumden::extdb::internal {

// ---- HeldRows

HeldRow& HeldRows::hold(Ref ref, std::uint64_t step) {
  auto [it, is_new] = rows_.try_emplace(ref);
  HeldRow& h = it->second;
  if (is_new || h.step != step) {
    try {
      journal_.push_back({ref, is_new ? std::nullopt : std::optional<HeldRow>(h)});
    } catch (...) {
      if (is_new) rows_.erase(it);
      throw;
    }
    h.step = step;
  }
  return h;
}

void HeldRows::hold_new(Ref ref, std::uint64_t step, std::int64_t chain, Ref prev, Ref next, std::int64_t type,
                        std::string_view data) {
  assert(!find(ref));  // a new term's row is held once, whole
  HeldRow& h = hold(ref, step);
  h.fresh = h.has_prev = h.has_next = h.has_data = true;
  h.chain = chain;
  h.prev = prev;
  h.next = next;
  h.type = type;
  h.data.assign(data.data(), data.size());
  data_bytes_ += data.size();
}

void HeldRows::hold_prev(Ref ref, std::uint64_t step, Ref prev) {
  HeldRow& h = hold(ref, step);
  h.prev = prev;
  h.has_prev = true;
}

void HeldRows::hold_next(Ref ref, std::uint64_t step, Ref next) {
  HeldRow& h = hold(ref, step);
  h.next = next;
  h.has_next = true;
}

void HeldRows::hold_data(Ref ref, std::uint64_t step, std::int64_t type, std::string_view data) {
  HeldRow& h = hold(ref, step);
  h.type = type;
  h.data.assign(data.data(), data.size());
  h.has_data = true;
  data_bytes_ += data.size();
}

bool HeldRows::holds_chain(std::int64_t chain) const {
  return std::find(chains_.begin(), chains_.end(), chain) != chains_.end();
}

void HeldRows::note_chain(std::int64_t chain) {
  if (!holds_chain(chain)) chains_.push_back(chain);
}

void HeldRows::restore_step() {
  for (auto it = journal_.rbegin(); it != journal_.rend(); ++it) {
    if (it->row) rows_.insert_or_assign(it->ref, std::move(*it->row));
    else rows_.erase(it->ref);
  }
  journal_.clear();
  groups_.clear();
}

void HeldRows::rows_written() noexcept {
  rows_.clear();
  data_bytes_ = 0;
  journal_.clear();
}

void HeldRows::drop() noexcept {
  rows_written();
  groups_.clear();
  chains_.clear();
}

std::optional<GroupAt> HeldRows::group(const std::string& probe) const {
  auto g = groups_.find(probe);
  if (g == groups_.end()) return std::nullopt;
  return g->second;
}

void HeldRows::note_group(const std::string& probe, GroupAt at) {
  if (groups_.size() >= kMaxGroups) groups_.clear();
  groups_.insert_or_assign(probe, at);
}

void HeldRows::forget_groups() noexcept {
  if (!groups_.empty()) groups_.clear();
  if (rows_.empty()) chains_.clear();
}

// ---- HeldKeys

namespace {

// Eight bytes of a key from `from` on as a number, the first the highest,
// zeros after a shorter key: two keys whose heads differ are in the order
// of their heads, so sorting compares whole keys only when the heads are
// equal (words padded in front share their first eight bytes).
std::uint64_t key_head(std::string_view key, std::size_t from) {
  if (from + 8 <= key.size()) {  // eight bytes at once, the first the highest
    std::uint64_t h;
    std::memcpy(&h, key.data() + from, 8);
    if constexpr (std::endian::native == std::endian::little) h = __builtin_bswap64(h);
    return h;
  }
  std::uint64_t h = 0;
  for (std::size_t i = from; i < from + 8; ++i) h = h << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
  return h;
}

// Sorts [first, last) by insertion where that takes few moves (keys that
// came nearly in order: numbers and references that grow, a few places
// apart); false, the range in some other order, where it would take more.
template <class It, class Less>
bool sort_nearly_sorted(It first, It last, Less less) {
  if (last - first < 2) return true;
  const auto limit = static_cast<std::size_t>(last - first) / 2;
  std::size_t moves = 0;
  for (It i = first + 1; i != last; ++i) {
    if (!less(*i, *(i - 1))) continue;
    auto v = std::move(*i);
    It j = i;
    do {
      *j = std::move(*(j - 1));
      --j;
      ++moves;
    } while (j != first && less(v, *(j - 1)));
    *j = std::move(v);
    if (moves > limit) return false;
  }
  return true;
}

}  // namespace

bool HeldKeys::holds_tree(std::int64_t tree) const {
  return std::find(trees_.begin(), trees_.end(), tree) != trees_.end();
}

void HeldKeys::hold(std::int64_t tree, std::string_view key, std::int64_t seq, Ref ref) {
  // Their numbers grow in the order they are held: in_order() keeps equal
  // keys in that order.
  assert(keys_.empty() || keys_.back().seq < seq);
  auto t = std::find(trees_.begin(), trees_.end(), tree);
  if (t == trees_.end()) t = trees_.insert(t, tree);
  const auto slot = static_cast<std::uint32_t>(t - trees_.begin());
  const auto at = static_cast<std::uint32_t>(bytes_.size());  // below kMaxBytes and one key
  bytes_.append(key);
  try {
    keys_.push_back({{key_head(key, 0), key_head(key, 8)}, seq, ref, at, static_cast<std::uint32_t>(key.size()), slot});
  } catch (...) {
    bytes_.resize(at);
    throw;
  }
}

void HeldKeys::drop() noexcept {
  keys_.clear();
  bytes_.clear();
  trees_.clear();
}

// Each tree's keys are put in its place, in the order they came, and then
// sorted by key and place, by insertion where they came nearly in order
// (keys that grow with the references stored): the trees are few, and a
// tree's keys sort faster without them.
std::vector<HeldKeys::SortKey> HeldKeys::in_order() const {
  const std::string_view bytes = bytes_;
  auto key_of = [&](const SortKey& k) { return bytes.substr(keys_[k.at].at, k.len); };
  auto less = [&](const SortKey& a, const SortKey& b) {
    if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
    if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
    if (a.len > 16 || b.len > 16) {
      if (int c = key_of(a).compare(key_of(b)); c != 0) return c < 0;
    } else if (a.len != b.len) {  // the shorter one is a start of the other
      return a.len < b.len;
    }
    return a.at < b.at;
  };
  // Where each tree's keys begin, the trees in the order of their numbers.
  std::vector<std::uint32_t> slots(trees_.size());
  for (std::uint32_t i = 0; i < slots.size(); ++i) slots[i] = i;
  std::sort(slots.begin(), slots.end(), [&](std::uint32_t a, std::uint32_t b) { return trees_[a] < trees_[b]; });
  std::vector<std::size_t> count(trees_.size(), 0);
  for (const Key& h : keys_) ++count[h.slot];
  std::vector<std::size_t> from(trees_.size(), 0);
  std::size_t n = 0;
  for (std::uint32_t s : slots) {
    from[s] = n;
    n += count[s];
  }
  std::vector<SortKey> out(keys_.size());
  std::vector<std::size_t> next = from;
  for (std::uint32_t i = 0; i < keys_.size(); ++i) {
    const Key& h = keys_[i];
    out[next[h.slot]++] = {{h.head[0], h.head[1]}, h.len, i};
  }
  for (std::size_t s = 0; s < from.size(); ++s) {
    const auto first = out.begin() + static_cast<std::ptrdiff_t>(from[s]);
    const auto last = out.begin() + static_cast<std::ptrdiff_t>(next[s]);
    if (!sort_nearly_sorted(first, last, less)) std::sort(first, last, less);
  }
  return out;
}

// ---- The Store's held rows

void Store::write_held_terms() {
  write_held();
  held_rows_.forget_groups();
}

void Store::settle_terms_of(std::string_view chain) {
  if (!held_rows_.holds_any_chain()) return;
  const ChainInfo* c = find_chain(chain);
  if (c && held_rows_.holds_chain(c->id)) settle_terms();
}

void Store::drop_held() noexcept { held_rows_.drop(); }

void Store::hold_new(Ref ref, std::int64_t chain, Ref prev, Ref next, std::int64_t type, std::string_view data) {
  assert(ref < next_ref_);
  assert(held_rows_.holds_chain(chain));  // so that a call on the chain writes it first (settle_terms_of)
  held_rows_.hold_new(ref, step_no_, chain, prev, next, type, data);
}

void Store::hold_prev(Ref ref, Ref prev) { held_rows_.hold_prev(ref, step_no_, prev); }

void Store::hold_next(Ref ref, Ref next) { held_rows_.hold_next(ref, step_no_, next); }

void Store::hold_data(Ref ref, std::int64_t type, std::string_view data) {
  held_rows_.hold_data(ref, step_no_, type, data);
  if (read_buf_of_ == ref) read_buf_of_ = 0;
}

// Before rows of chain `c` are held: the held rows are written first when
// `max_rows` of them or too many bytes wait.
void Store::make_room_to_hold(const ChainInfo& c, std::size_t max_rows) {
  if (held_rows_.full(max_rows)) write_held();
  held_rows_.note_chain(c.id);
}

std::optional<TermRow> Store::current_links(Ref ref) {
  const HeldRow* h = held_rows_.find(ref);
  if (!h) return row(ref);
  if (h->fresh) return TermRow{h->chain, h->prev, h->next};
  auto r = row(ref);
  if (!r) return r;
  if (h->has_prev) r->prev = h->prev;
  if (h->has_next) r->next = h->next;
  return r;
}

// Nullopt when there is no term of that type at the reference.
std::optional<std::string_view> Store::current_bytes(Ref ref, const TypeRef& type, std::int64_t type_id) {
  if (ref < kFirstRef) return std::nullopt;
  if (const HeldRow* h = held_rows_.find(ref); h && h->has_data) {
    if (h->type != type_id) return std::nullopt;
    return std::string_view(h->data);
  }
  try {
    return read_bytes(ref, type);
  } catch (const RunError& e) {
    if (e.code() == err::kBadRef || e.code() == err::kTermType) return std::nullopt;
    throw;
  }
}

// Held rows written while a step that adds is open: the step's own
// changes among them are logged as the step's writes, so that its
// failure still takes them out (a new row) or puts back the row as it was
// before the step.
void Store::log_held_for_undo() {
  for (const HeldRows::Before& b : held_rows_.journal()) {
    if (b.ref >= undo_.next_ref) {
      log_write({.kind = LoggedWrite::Kind::term, .id = b.ref});
      continue;
    }
    HeldRow was;
    if (b.row && b.row->fresh) {
      was = *b.row;
    } else {
      Use u(*this, terms_sql_.term_fields);
      u.int64(1, b.ref);
      if (!u.step()) throw RunError(err::kDbDamaged, label_ + " is damaged: no term at " + std::to_string(b.ref));
      was.prev = u.column_ref(0);
      was.next = u.column_ref(1);
      was.type = u.column_int64(2);
      was.data.assign(u.column_blob(3));
      if (b.row && b.row->has_prev) was.prev = b.row->prev;
      if (b.row && b.row->has_next) was.next = b.row->next;
      if (b.row && b.row->has_data) {
        was.type = b.row->type;
        was.data = b.row->data;
      }
    }
    log_write({.kind = LoggedWrite::Kind::restored,
               .id = b.ref,
               .prev = was.prev,
               .next = was.next,
               .type = was.type,
               .bytes = std::move(was.data)});
  }
}

// Inserts the rows, many a statement (whose own work is paid once for
// them: `many`, prepared when first needed, as most databases never
// hold rows back), the rest with `one`. bind(use, first column, row)
// binds a row's `columns` values.
template <class Row, class Bind>
void Store::insert_many(Stmt& many, Stmt& one, std::string_view insert, std::string_view values, int columns,
                        const std::vector<Row>& rows, Bind&& bind) {
  constexpr std::size_t kRows = 64;  // 384 parameters at the most, below every SQLite's limit
  if (!many.get() && rows.size() >= kRows) {
    std::string sql = std::string(insert) + " VALUES" + std::string(values);
    for (std::size_t r = 1; r < kRows; ++r) sql += ", " + std::string(values);
    many.prepare(label_, db_, sql.c_str());
  }
  std::size_t i = 0;
  for (; i + kRows <= rows.size(); i += kRows) {
    Use u(*this, many);
    for (std::size_t r = 0; r < kRows; ++r) bind(u, static_cast<int>(r) * columns + 1, rows[i + r]);
    u.run();
  }
  for (; i < rows.size(); ++i) {
    Use u(*this, one);
    bind(u, 1, rows[i]);
    u.run();
  }
}

// Writes the held rows into the file. When one cannot be written the
// transaction is given up: the calls those rows belong to were reported
// done, and a file with only some of them would be wrong.
void Store::write_held() {
  if (held_rows_.empty()) return;
  stop_all_walks();
  read_buf_of_ = 0;
  try {
    if (in_adding_step()) log_held_for_undo();
    std::vector<std::pair<Ref, const HeldRow*>> rows;
    rows.reserve(held_rows_.size());
    for (const auto& [ref, h] : held_rows_.rows()) rows.emplace_back(ref, &h);
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<Ref, const HeldRow*>> fresh;
    for (const auto& [ref, h] : rows) {
      if (h->fresh) {
        fresh.emplace_back(ref, h);
        continue;
      }
      Use u(*this, terms_sql_.term_update);
      u.int64(1, ref);
      if (h->has_prev) u.int64(2, h->prev);
      else u.null(2);
      if (h->has_next) u.int64(3, h->next);
      else u.null(3);
      if (h->has_data) u.int64(4, h->type).blob(5, h->data);
      else u.null(4).null(5);
      u.run();
    }
    insert_many(terms_sql_.term_new_many, terms_sql_.term_new, "INSERT INTO terms(ref, chain, prev, next, type, data)",
                "(?, ?, ?, ?, ?, ?)", 6, fresh, [](Use& u, int col, const std::pair<Ref, const HeldRow*>& row) {
                  const HeldRow& h = *row.second;
                  u.int64(col, row.first).int64(col + 1, h.chain).int64(col + 2, h.prev).int64(col + 3, h.next);
                  u.int64(col + 4, h.type).blob(col + 5, h.data);
                });
  } catch (...) {
    drop_held();
    give_up_transaction();
  }
  held_rows_.rows_written();
}

// Files `ref` in the group of the key (see group_add).
void Store::add_to_group(OpenTree& t, std::string_view key, ChainInfo& c, const TypeRef& type, Ref ref,
                         const GroupForm& form) {
  make_room_to_hold(c, HeldRows::kMaxRows);
  const std::int64_t tid = type_id(type);  // the group's terms are stored unpacked
  const std::int64_t tree = t.keys();
  group_probe_.assign(reinterpret_cast<const char*>(&tree), sizeof tree);
  group_probe_.append(key.data(), key.size());
  std::optional<GroupAt> at;
  std::optional<std::pair<Ref, Ref>> ends;  // the first reference and the last term the group's head names
  bool remembered = false;
  bool first_of_key = true;  // the group's entry will be the first of its key in the tree
  if (auto g = held_rows_.group(group_probe_)) {
    // A group is forgotten whenever anything else could change its head.
    if (auto bytes = current_bytes(g->head, type, tid)) ends = form.read_head(*bytes);
    assert(ends);
    if (ends) {
      at = g;
      remembered = true;
      // The cursor stands on the key's entry, as a search leaves it.
      settle_keys_of(tree);
      stop_walks(t);
      t.cur.state = Cursor::State::on_entry;
      t.cur.key.assign(key.data(), key.size());
      t.cur.seq = at->seq;
      t.cur.ref = at->head;
    }
  }
  if (!remembered && seek(t, Seek::at_or_after, key) && t.cur.key == key) {
    const Ref old = t.cur.ref;
    const std::int64_t seq = t.cur.seq;
    if (auto bytes = current_bytes(old, type, tid)) ends = form.read_head(*bytes);
    if (ends) {
      at = GroupAt{old, seq};
    } else {
      // A key stored another way has no group: it gets one now, rather
      // than a second key beside it. (More entries of the key may follow,
      // and come before the new group's.)
      delete_key(tree, key, seq, old);
      first_of_key = false;
    }
  }
  held_rows_.note_chain(c.id);  // again: a key taken out above forgets the chains with the groups
  if (at) {
    const Ref last = ends->second;
    const auto l = current_links(last);
    if (!l || l->chain != c.id)
      throw RunError(err::kBadRef, label_ + ": no term " + std::to_string(last) + " in chain \"" + c.name + "\"");
    data_buf_.clear();
    append_encoded_term(data_buf_, form.entry(ref), type);
    const Ref entry = new_ref();
    touch(c);
    hold_new(entry, c.id, last, l->next, tid, data_buf_);
    hold_next(last, entry);
    if (l->next) hold_prev(l->next, entry);
    else c.last = entry;
    data_buf_.clear();
    append_encoded_term(data_buf_, form.head(ends->first, entry), type);
    hold_data(at->head, tid, data_buf_);
  } else {
    // A new group at the chain's end: its head is its own last element.
    data_buf_.clear();
    append_encoded_term(data_buf_, form.head(ref, coming_ref()), type);
    const Ref head = new_ref();
    touch(c);
    const Ref prev = c.last;
    hold_new(head, c.id, prev, 0, tid, data_buf_);
    if (prev) hold_next(prev, head);
    else c.first = head;
    c.last = head;
    at = GroupAt{head, insert_key(tree, key, head)};
  }
  assert(ends_agree(c));
  c.dirty = true;
  content_changed();
  if (!remembered && first_of_key) held_rows_.note_group(group_probe_, *at);
}

// ---- The Store's held keys

void Store::hold_key(std::int64_t tree, std::string_view key, std::int64_t seq, Ref ref) {
  held_keys_.hold(tree, key, seq, ref);
  if (held_keys_.full()) settle_keys();
}

// Writes the waiting keys into the table. When one cannot be written the
// transaction is given up: the stores those keys belong to were not
// flushed, and an index that missed some of them would be wrong.
void Store::settle_keys() {
  if (held_keys_.empty()) return;
  stop_all_walks();
  // Every number is above the stored keys' (the counter is checked when the
  // file is opened): no row can clash.
  assert(held_keys_.key_at(0).seq >= stored_seq_below_);
  const std::vector<HeldKeys::SortKey> order = held_keys_.in_order();  // nothing written yet when it fails
  try {
    // No row can clash (every number is new, no key is null), and a
    // statement that cannot be undone alone needs no copy of each page it
    // touches kept aside: OR IGNORE says so, and a failure half-way gives
    // up the whole transaction, as below.
    insert_many(keys_sql_.key_new_many, keys_sql_.key_new, "INSERT OR IGNORE INTO keys(tree, key, seq, ref)",
                "(?, ?, ?, ?)", 4, order, [&](Use& u, int col, const HeldKeys::SortKey& k) {
                  const HeldKeys::Key& h = held_keys_.key_at(k.at);
                  u.int64(col, held_keys_.tree_of(h)).blob(col + 1, held_keys_.bytes_of(h));
                  u.int64(col + 2, h.seq).int64(col + 3, h.ref);
                });
  } catch (...) {
    drop_held_keys();
    give_up_transaction();
  }
  stored_seq_below_ = held_keys_.last_seq() + 1;
  drop_held_keys();
}

}  // namespace lumden::extdb::internal

// ---- The calls that hold ------------------------------------------------------

namespace lumden::extdb {

using namespace internal;

void hold_inserts(DbSelector sel) { store_of(sel).holds_inserts = true; }

void group_add(DbSelector sel, BtSelector bt, std::string_view key, std::string_view chain, const TypeRef& type,
               Ref ref, const GroupForm& form) {
  Store& st = tree_store(sel);
  OpenTree& t = open_tree(st, sel, bt);
  std::string_view k = cut(key, t);
  as_change(
      st,
      [&] {
        ChainInfo* c = st.find_chain(chain);
        if (!c) c = &st.chain_for_insert(chain);
        st.add_to_group(t, k, *c, type, ref, form);
      },
      Store::Guard::additions);
}

}  // namespace lumden::extdb
