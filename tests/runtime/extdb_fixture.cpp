/*
 * Builds, changes and reads back databases for the external database tests. Some helpers go
 * through the extdb interface on a selector, others open the file directly with SQLite, and those
 * that do both close the selector before the file is touched from outside. The readers turn chains
 * and trees into plain strings and pairs, so that a test can compare whole contents with one
 * expectation. Walks by link and by scan give the same shape of result for that reason.
 */
#include "extdb_fixture.h"

#include <sqlite3.h>

#include <optional>

#include "runtime/term_text.h"
#include "support/earlier_format.h"

namespace lumden::extdbtest {

void declare_extdb_types() {
  // The static's initialiser runs once per process, so every later call leaves the declarations
  // alone.
  static const bool done = [] {
    declare_types(R"(
      textdb_entry = textdb_e(string, integer) ; textdb_rule(textdb_entry, textdb_entry*) ; textdb_at(ref)
      textdb_group = grp_head(ref, ref) ; grp_entry(ref)
    )");
    return true;
  }();
  (void)done;
}

TypeRef str_type() { return TypeRef::parse("string"); }
TypeRef entry_type() {
  // The type's name has to be declared before parse can resolve it.
  declare_extdb_types();
  return TypeRef::parse("textdb_entry");
}
Term entry_term(std::string_view s, int n) { return t::f("textdb_e", {t::s(s), t::i(n)}); }

int run_error_code(const std::function<void()>& f) {
  try {
    f();
  } catch (const RunError& err) {
    return err.code();
  }
  // Reached only when nothing was thrown; an exception other than RunError passes through to the
  // caller.
  return -1;
}

std::string run_error_detail(const std::function<void()>& f) {
  try {
    f();
  } catch (const RunError& err) {
    return err.detail();
  }
  return {};
}

void ExtDb::TearDown() {
  extdb::close_all();
  // Closing does not remove databases held in memory, so they are deleted by name, or the next
  // test would find them.
  for (const std::string& name : extdb::memory_names()) extdb::delete_db(name, Place::in_memory);
}

Texts ExtDb::texts(DbSelector sel, std::string_view chain) {
  Texts out;
  extdb::chain_terms(sel, chain, str_type(), [&](const Term& t, Ref) {
    out.push_back(t.as_str());
    return kNext;
  });
  return out;
}

Entries ExtDb::entries(DbSelector sel, BtSelector bt) {
  Entries out;
  // The walk moves the tree's own current position, so a test cannot count on the position it had
  // before. key_current is dereferenced only after a step that gave a reference.
  for (auto r = extdb::key_first(sel, bt); r; r = extdb::key_next(sel, bt)) out.push_back(*extdb::key_current(sel, bt));
  return out;
}

void raw_sql(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  // A failed ASSERT returns from this helper only; the calling test goes on.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* msg = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg);
  EXPECT_EQ(rc, SQLITE_OK) << (msg ? msg : "") << " in " << sql;
  sqlite3_free(msg);
  sqlite3_close(db);
}

BtSelector reopened_after(const std::string& file, const std::string& sql) {
  extdb::create(DbSelector::kb, file, Place::in_file);
  extdb::bt_create(DbSelector::kb, "t", 10, 4);
  // Closed before the SQL runs, so the change meets a finished file; the selector from bt_create
  // is not reused, and the tree is opened anew below.
  extdb::close(DbSelector::kb);
  raw_sql(file, sql);
  extdb::open(DbSelector::kb, file, Place::in_file);
  return extdb::bt_open(DbSelector::kb, "t");
}

std::pair<int, int> file_numbers(const std::string& f, const char* sql) {
  sqlite3* db = nullptr;
  // EXPECT is used because ASSERT needs a function returning void. The SQL must give a row with
  // two columns, each read as an int.
  EXPECT_EQ(sqlite3_open(f.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_step(st), SQLITE_ROW);
  std::pair<int, int> out{sqlite3_column_int(st, 0), sqlite3_column_int(st, 1)};
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

void make_earlier_file(const std::string& f) {
  extdb::create(DbSelector::kb, f, Place::in_file);
  BtSelector w = extdb::bt_create(DbSelector::kb, "words", 5, 4);
  BtSelector rt = extdb::bt_create(DbSelector::kb, "refs", 25, 4);
  // The first pair spells out the element type for the braced list. "pear" is stored with 5, 4 and
  // 5 again, so the tree holds duplicate keys and even a duplicate entry.
  for (const auto& [k, ref] : {std::pair{"pear", 5}, {"apple", 3}, {"pear", 4}, {"pear", 5}})
    extdb::key_insert(DbSelector::kb, w, k, ref);
  for (const auto& [k, ref] : {std::pair{"  pear~5", 5}, {"  pear~4", 4}, {" apple~3", 3}})
    extdb::key_insert(DbSelector::kb, rt, k, ref);
  extdb::close(DbSelector::kb);
  lumden::testing::to_earlier_format(f);
}

// Fills a database with two chains and two trees.
void fill(DbSelector sel) {
  // The keys below count on consecutive references across both chains: r and r + 1 are the terms
  // of "general", r + 2 is the one in "chains".
  Ref r = extdb::chain_insertz(sel, "general", entry_type(), entry_term("\xEA\xEE\xF2", 1));
  extdb::chain_insertz(sel, "general", entry_type(), t::f("textdb_rule", {entry_term("h", 2), t::l({entry_term("b1", 3), entry_term("b2", 4)})}));
  extdb::chain_insertz(sel, "chains", str_type(), t::s("general"));
  BtSelector a = extdb::bt_create(sel, "preds", 15, 4);
  BtSelector b = extdb::bt_create(sel, "chainn", 30, 3);
  extdb::key_insert(sel, a, "like", r);
  extdb::key_insert(sel, a, "like", r + 1);
  extdb::key_insert(sel, b, "general", r + 2);
}

std::string describe(DbSelector sel) {
  std::string out;
  for (const std::string& c : extdb::chain_names(sel)) {
    out += "chain " + c + ":";
    // Terms are read with a type picked by the chain's name: "chains" holds strings, any other
    // chain is taken to hold entries.
    TypeRef type = c == "chains" ? str_type() : entry_type();
    extdb::chain_terms(sel, c, type, [&](const Term& t, Ref r) {
      out += " " + ref_text(r) + "=" + term_text(t);
      return kNext;
    });
    out += "\n";
  }
  for (const std::string& name : extdb::bt_names(sel)) {
    BtSelector bt = extdb::bt_open(sel, name);
    // Key length and order come after the name, so the first tree of fill starts as "tree preds
    // 15/4:".
    out += "tree " + name + " " + std::to_string(extdb::bt_keylen(sel, bt)) + "/" +
           std::to_string(extdb::bt_order(sel, bt)) + ":";
    for (auto r = extdb::key_first(sel, bt); r; r = extdb::key_next(sel, bt))
      out += " " + extdb::key_current(sel, bt)->first + "=" + ref_text(*r);
    out += "\n";
    extdb::bt_close(sel, bt);
  }
  return out;
}



Scanned by_links(DbSelector sel, Ref from, bool down, const TypeRef& type) {
  Scanned out;
  // Starts at the neighbour of `from`, so the term at `from` itself is not in the result.
  for (auto r = down ? extdb::chain_next(sel, from) : extdb::chain_prev(sel, from); r;
       r = down ? extdb::chain_next(sel, *r) : extdb::chain_prev(sel, *r)) {
    std::string bytes = "-";
    try {
      bytes = std::string(extdb::ref_bytes(sel, *r, type));
    } catch (const RunError& e) {
      // A term of another type keeps the "-" set above; any other error code fails the test, but
      // the walk continues.
      EXPECT_EQ(e.code(), err::kTermType);
    }
    out.emplace_back(*r, bytes);
  }
  return out;
}

Scanned scanned(DbSelector sel, Ref from, bool down, const TypeRef& type, std::size_t stop_after) {
  Scanned out;
  extdb::chain_scan(sel, from, down, type, [&](Ref r, std::optional<std::string_view> bytes) {
    out.emplace_back(r, bytes ? std::string(*bytes) : std::string("-"));
    // The size is at least 1 here, so a stop_after of 0 never matches and the scan runs to the
    // end; with 2 it stops once the second term is stored.
    return out.size() == stop_after;
  });
  return out;
}

}  // namespace lumden::extdbtest
