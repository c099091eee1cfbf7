// Reading a chain in one pass over the term table (chain_scan): the terms
// after a given one, in the order of their references, which is their order
// in a chain that was filled at its end.
#include <exception>

#include "runtime/extdb_internal.h"

namespace lumden::extdb::internal {

// One pass of Store::scan: where it stands and what it looks for next.
struct Scan {
  enum class Outcome { none, stopped, ended, seek };
  explicit Scan(Yield<Ref, std::optional<std::string_view>> y) : yield(y) {}
  Yield<Ref, std::optional<std::string_view>> yield;
  bool forward = true;
  std::int64_t chain = 0;
  Ref end = 0;
  std::int64_t type_id = -1;
  TermPacker* packer = nullptr;  // the store's, for packed terms
  const std::string* label = nullptr;
  std::string unpacked;
  const std::uint64_t* chain_changes = nullptr;  // the store's count of link changes
  std::uint64_t changes = 0;                     // at the start
  std::uint64_t delivered = 0;
  std::uint64_t limit = 0;  // more terms than references ever handed out: links that loop
  Ref prev = 0;
  Ref want = 0;
  bool sought = true;  // nothing delivered since the last seek
  int passed = 0;      // rows of other chains since the last term
  Outcome outcome = Outcome::none;
  std::exception_ptr error;
  bool live() const { return want && want != end && delivered <= limit; }
};

namespace {

// Terms of other chains between two of one chain are passed over, so many at
// the most before the pass looks the next term up instead.
constexpr int kMaxPassedOver = 64;

}  // namespace

// scan(ref, data, chain, prev, next, type) for each row of the pass, in the
// order of the references: 0 to go on to the next row, 1 to hand the row
// back to Store::scan, whose pass says why. (The data comes before the
// numbers: SQLite then reads the row's header in one go, not column by
// column.)
void scan_row(sqlite3_context* ctx, int, sqlite3_value** v) {
  Scan& s = **static_cast<Scan**>(sqlite3_user_data(ctx));
  auto stop = [&](Scan::Outcome why) {
    s.outcome = why;
    sqlite3_result_int(ctx, 1);
  };
  const auto ref = static_cast<Ref>(sqlite3_value_int64(v[0]));
  if (ref != s.want) {
    if (s.sought) return stop(Scan::Outcome::ended);  // no term there
    const bool before = s.forward ? ref < s.want : ref > s.want;
    if (!before || ++s.passed > kMaxPassedOver) return stop(Scan::Outcome::seek);
    return sqlite3_result_int(ctx, 0);
  }
  s.sought = false;
  s.passed = 0;
  const auto back = static_cast<Ref>(sqlite3_value_int64(v[s.forward ? 3 : 4]));
  if (sqlite3_value_int64(v[2]) != s.chain || back != s.prev) return stop(Scan::Outcome::ended);
  std::optional<std::string_view> bytes;
  const std::int64_t type = sqlite3_value_int64(v[5]);
  const auto next = static_cast<Ref>(sqlite3_value_int64(v[s.forward ? 4 : 3]));
  try {
    if (type == s.type_id || (type == -s.type_id && s.type_id > 0)) {
      const void* p = sqlite3_value_blob(v[1]);
      bytes = std::string_view(static_cast<const char*>(p), p ? static_cast<std::size_t>(sqlite3_value_bytes(v[1])) : 0);
      if (type < 0) {
        if (!s.packer) throw RunError(err::kDbDamaged, *s.label + " is damaged: a packed term without a dictionary");
        s.packer->unpack(*bytes, s.unpacked, *s.label);
        bytes = s.unpacked;
      }
    }
    if (s.yield(ref, bytes)) return stop(Scan::Outcome::stopped);
  } catch (...) {
    // Nothing may be thrown through SQLite: the pass ends and Store::scan throws it.
    s.error = std::current_exception();
    return stop(Scan::Outcome::ended);
  }
  if (*s.chain_changes != s.changes) return stop(Scan::Outcome::ended);  // the callback changed the chain
  s.prev = ref;
  s.want = next;
  ++s.delivered;
  if (!s.live()) return stop(Scan::Outcome::ended);
  sqlite3_result_int(ctx, 0);
}

void Store::prepare_scan() {
  // The pass's function sees this store's pass; it is not deterministic.
  int rc = sqlite3_create_function_v2(db_, "lumden_scan", 6, SQLITE_UTF8 | SQLITE_DIRECTONLY, &scan_, scan_row,
                                      nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) throw_sqlite(db_, rc, label_ + ": cannot set up");
  terms_sql_.scan_down.prepare(label_, db_,
                               "SELECT ref FROM terms WHERE ref >= ?1 AND lumden_scan(ref, data, chain, prev, next, type) "
                               "ORDER BY ref");
  terms_sql_.scan_up.prepare(label_, db_,
                             "SELECT ref FROM terms WHERE ref <= ?1 AND lumden_scan(ref, data, chain, prev, next, type) "
                             "ORDER BY ref DESC");
}

// The terms after `from` in its chain, read in the order of their
// references, which is their order in a chain that was filled at its end:
// a term that the pass meets out of turn is looked for again, a term the
// pass cannot find, or one whose links do not agree, ends it (the caller
// goes on link by link and meets what is wrong there). Each row is looked
// at inside SQLite, by the function scan_row above, which hands only the
// rows the pass stops at back to this loop.
bool Store::scan(Ref from, bool forward, const TypeRef& type, Yield<Ref, std::optional<std::string_view>> yield) {
  assert(held_rows_.empty());  // the pass reads the file's rows
  const TermRow at = row_or_throw(from);
  auto c = chains_by_id_.find(at.chain);
  if (c == chains_by_id_.end()) return false;
  Scan pass{yield};
  pass.forward = forward;
  pass.chain = at.chain;
  pass.end = forward ? c->second->first : c->second->last;  // a link back there is a loop
  pass.type_id = known_type_id(type);
  pass.packer = packer_.get();
  pass.label = &label_;
  pass.chain_changes = &chain_changes;
  pass.changes = chain_changes;
  pass.limit = next_ref_;
  pass.prev = from;
  pass.want = forward ? at.next : at.prev;
  if (!pass.live()) return false;
  sqlite3_stmt* s = (forward ? terms_sql_.scan_down : terms_sql_.scan_up).get();
  struct Reset {
    Store& st;
    sqlite3_stmt* s;
    ~Reset() {
      sqlite3_reset(s);
      st.scan_ = nullptr;
    }
  } reset{*this, s};
  scan_ = &pass;
  for (;;) {
    sqlite3_reset(s);
    sqlite3_bind_int64(s, 1, pass.want);
    pass.sought = true;
    pass.passed = 0;
    pass.outcome = Scan::Outcome::none;
    const int rc = sqlite3_step(s);
    if (pass.error) std::rethrow_exception(pass.error);
    if (rc == SQLITE_ROW) {
      if (pass.outcome == Scan::Outcome::stopped) return true;
      if (pass.outcome == Scan::Outcome::ended) return false;
      continue;  // the next term lies behind the pass, or far ahead: looked for again
    }
    if (rc != SQLITE_DONE) fail(rc, "reading a chain failed");
    if (pass.sought) return false;  // no term there
  }
}

}  // namespace lumden::extdb::internal

namespace lumden::extdb {

bool chain_scan(DbSelector sel, Ref from, bool down, const TypeRef& type,
                Yield<Ref, std::optional<std::string_view>> yield) {
  return internal::terms_store(sel).scan(from, down, type, yield);
}

}  // namespace lumden::extdb
