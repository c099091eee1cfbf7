// Rows and keys held back in memory: what every read gives is what the same
// work written at once gives, and what a failure takes with it.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <map>
#include <optional>

#include "extdb_fixture.h"
#include "runtime/term_codec.h"
#include "runtime/term_text.h"
#include "support/earlier_format.h"

using namespace lumden;
using namespace lumden::extdbtest;

namespace {

// Index groups of a test type: grp_head(first, last), then grp_entry(ref).
TypeRef group_type() {
  declare_extdb_types();
  return TypeRef::parse("textdb_group");
}
Term group_head(Ref first, Ref last) { return t::f("grp_head", {Term::ref(first), Term::ref(last)}); }
Term group_entry(Ref ref) { return t::f("grp_entry", {Term::ref(ref)}); }

void add_to_group(DbSelector sel, BtSelector bt, std::string_view key, Ref ref) {
  auto read = [](std::string_view bytes) -> std::optional<std::pair<Ref, Ref>> {
    Term head = decode_term(bytes, group_type());
    if (!head.is("grp_head", 2)) return std::nullopt;
    return std::pair{head.arg(0).as_ref(), head.arg(1).as_ref()};
  };
  auto head = [](Ref first, Ref last) { return group_head(first, last); };
  auto entry = [](Ref r) { return group_entry(r); };
  extdb::group_add(sel, bt, key, "g", group_type(), ref, {read, head, entry});
}

// The same filing made of single calls, each written at once.
void add_to_group_by_calls(DbSelector sel, BtSelector bt, std::string_view key, Ref ref) {
  const TypeRef type = group_type();
  if (auto old = extdb::key_search(sel, bt, key)) {
    std::optional<Term> head;
    try {
      head = extdb::ref_term(sel, *old, type);
    } catch (const RunError&) {
    }
    if (head && head->is("grp_head", 2)) {
      Ref entry = extdb::chain_insertafter(sel, "g", type, head->arg(1).as_ref(), group_entry(ref));
      extdb::term_replace(sel, *old, type, group_head(head->arg(0).as_ref(), entry));
      return;
    }
    extdb::key_delete(sel, bt, key, *old);
  }
  Ref h = extdb::chain_insertz_own(sel, "g", type, [ref](Ref own) { return group_head(ref, own); });
  extdb::key_insert(sel, bt, key, h);
}

}  // namespace

// Held key inserts change no read: the same work on a database that holds
// its key inserts and on one that does not reads back the same at every step.
// The third database holds its keys too, and its trees go without the index
// by reference after the first step (entries there, waiting and stored);
// "words" gets it back later.
TEST_F(ExtDb, HeldKeyInsertsReadBackAsInsertsMadeAtOnce) {
  constexpr DbSelector kBare = DbSelector::cdba;
  extdb::create(kKb, "plain", Place::in_memory);
  extdb::create(kTmp, "held", Place::in_memory);
  extdb::create(kBare, "bare", Place::in_memory);
  extdb::hold_inserts(kTmp);
  extdb::hold_inserts(kBare);
  struct Trees {
    BtSelector words, refs;
  };
  std::map<DbSelector, Trees> trees;
  for (DbSelector sel : {kKb, kTmp, kBare})
    trees[sel] = {extdb::bt_create(sel, "words", 5, 4), extdb::bt_create(sel, "refs", 25, 4)};
  auto pos_text = [](const std::optional<Ref>& r) { return r ? std::to_string(*r) : std::string("-"); };
  auto cur_text = [](DbSelector sel, BtSelector bt) {
    auto c = extdb::key_current(sel, bt);
    return c ? c->first + "/" + std::to_string(c->second) : std::string("none");
  };
  auto inserts = [](DbSelector sel, BtSelector bt, std::initializer_list<std::pair<const char*, Ref>> keys) {
    for (const auto& [k, r] : keys) extdb::key_insert(sel, bt, k, r);
  };
  // Each step does its work on one database and says what it read.
  struct Step {
    const char* what;
    std::function<std::string(DbSelector, const Trees&)> op;
  };
  const Step steps[] = {
      {"inserts out of order, duplicates, a cut key, then a walk",
       [&](DbSelector sel, const Trees& t) {
         inserts(sel, t.words, {{"pear", 5}, {"apple", 3}, {"pear", 4}, {"apples", 6}, {"", 7}, {"pear", 5}});
         std::string out;
         for (auto r = extdb::key_first(sel, t.words); r; r = extdb::key_next(sel, t.words)) out += cur_text(sel, t.words) + " ";
         return out;
       }},
      {"the cursor kept through inserts by a search of its pair",
       [&](DbSelector sel, const Trees& t) {
         extdb::key_search_ref(sel, t.words, "pear", 5);
         const std::string saved = cur_text(sel, t.words);
         inserts(sel, t.words, {{"pear", 5}, {"fig", 8}});
         inserts(sel, t.refs, {{"      pear~5", 5}, {"       fig~8", 8}});
         const std::string after = cur_text(sel, t.words);
         const bool found = extdb::key_search_ref(sel, t.words, "pear", 5);
         const std::string next = pos_text(extdb::key_next(sel, t.words));
         return saved + " " + after + " " + std::to_string(found) + " " + cur_text(sel, t.words) + " " + next;
       }},
      {"a pair only among the waiting keys, and one nowhere",
       [&](DbSelector sel, const Trees& t) {
         inserts(sel, t.words, {{"kiwi", 9}});
         const bool kiwi = extdb::key_search_ref(sel, t.words, "kiwi", 9);
         const std::string at = cur_text(sel, t.words);
         inserts(sel, t.words, {{"lime", 10}});
         const bool none = extdb::key_search_ref(sel, t.words, "lime", 11);
         return std::to_string(kiwi) + at + std::to_string(none) + cur_text(sel, t.words);
       }},
      {"searches, ends and steps",
       [&](DbSelector sel, const Trees& t) {
         inserts(sel, t.words, {{"date", 12}, {"zest", 13}});
         std::string out = pos_text(extdb::key_search(sel, t.words, "date")) + pos_text(extdb::key_prev(sel, t.words));
         inserts(sel, t.words, {{"cherry", 14}});
         out += pos_text(extdb::key_search(sel, t.words, "d")) + cur_text(sel, t.words);
         inserts(sel, t.words, {{"zz", 15}});
         out += pos_text(extdb::key_last(sel, t.words)) + pos_text(extdb::key_prev(sel, t.words));
         inserts(sel, t.words, {{"a", 16}});
         out += pos_text(extdb::key_first(sel, t.words));
         inserts(sel, t.words, {{"b", 17}});
         out += pos_text(extdb::key_next(sel, t.words));  // no current entry: the first
         return out;
       }},
      {"lists, positions, prefixes and counts",
       [&](DbSelector sel, const Trees& t) {
         inserts(sel, t.words, {{"pear", 18}, {"pear", 4}});
         inserts(sel, t.refs, {{"      pear~12", 18}});
         std::string out;
         for (const auto& e : extdb::key_entries(sel, t.words, "pear", 10)) out += std::to_string(e.ref) + ",";
         out += "|" + std::to_string(extdb::key_ref_positions(sel, t.words, "pear", 4).size());
         inserts(sel, t.refs, {{"      pear~13", 19}});
         for (Ref r : extdb::key_prefix_refs(sel, t.refs, "      pear", 10)) out += " " + std::to_string(r);
         inserts(sel, t.words, {{"plum", 20}});
         out += "|" + std::to_string(extdb::bt_key_count(sel, t.words)) + "|";
         for (Ref r : extdb::key_refs(sel, t.words)) out += std::to_string(r) + ",";
         return out;
       }},
      {"deletes and inserts only when absent",
       [&](DbSelector sel, const Trees& t) {
         inserts(sel, t.words, {{"quince", 21}});
         extdb::key_delete(sel, t.words, "quince", 21);
         inserts(sel, t.words, {{"pear", 22}});
         extdb::key_delete(sel, t.words, "pear", 5);  // the first pear/5 of three
         const bool added = extdb::key_insert_new(sel, t.words, "plum", 23);
         inserts(sel, t.words, {{"rye", 24}});
         const bool rye = extdb::key_insert_new(sel, t.words, "rye", 25);
         std::string out = std::to_string(added) + std::to_string(rye);
         for (auto r = extdb::key_first(sel, t.words); r; r = extdb::key_next(sel, t.words)) out += " " + cur_text(sel, t.words);
         return out;
       }},
      {"a group undone takes its own keys, not the waiting ones before it",
       [&](DbSelector sel, const Trees& t) {
         inserts(sel, t.words, {{"sloe", 26}});
         {
           extdb::ChangeScope group(sel);
           inserts(sel, t.words, {{"undone", 27}});
         }
         inserts(sel, t.words, {{"ugli", 28}});
         return pos_text(extdb::key_search(sel, t.words, "sloe")) + pos_text(extdb::key_search(sel, t.words, "undon")) +
                pos_text(extdb::key_search(sel, t.words, "ugli"));
       }},
      {"a bulk, written many rows a statement",
       [&](DbSelector sel, const Trees& t) {
         for (int k = 0; k < 300; ++k) {
           const int n = (k * 37) % 150;  // each key twice, out of order
           extdb::key_insert(sel, t.refs, "bulk" + std::to_string(n), static_cast<Ref>(100 + k));
         }
         std::string out = std::to_string(extdb::bt_key_count(sel, t.refs)) + ":";
         for (Ref r : extdb::key_refs(sel, t.refs)) out += std::to_string(r) + ",";
         return out;
       }},
      {"a flush, then the keys of a copy",
       [&](DbSelector sel, const Trees& t) {
         inserts(sel, t.words, {{"tea", 29}});
         extdb::flush(sel);
         inserts(sel, t.refs, {{"       tea~1D", 29}});
         const std::string copy = sel == kKb ? "plain copy" : sel == kTmp ? "held copy" : "bare copy";
         extdb::copy(sel, copy, Place::in_memory);
         extdb::open(DbSelector::bib, copy, Place::in_memory);
         std::string out;
         for (const char* tree : {"words", "refs"})
           for (Ref r : extdb::key_refs(DbSelector::bib, extdb::bt_open(DbSelector::bib, tree))) out += std::to_string(r) + ",";
         extdb::close(DbSelector::bib);
         return out;
       }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    const std::string plain = s.op(kKb, trees[kKb]);
    EXPECT_EQ(s.op(kTmp, trees[kTmp]), plain);
    EXPECT_EQ(s.op(kBare, trees[kBare]), plain);
    if (&s == &steps[0]) {
      std::map<DbSelector, std::string> next;
      for (DbSelector sel : {kKb, kTmp, kBare}) {
        extdb::key_insert(sel, trees[sel].refs, "      pear~4", 4);  // waiting when the entries move
        extdb::key_search_ref(sel, trees[sel].words, "pear", 4);  // a cursor the move keeps
        if (sel == kBare) {
          extdb::bt_index_refs(sel, trees[sel].refs, false);
          extdb::bt_index_refs(sel, trees[sel].words, false);
        }
        next[sel] = cur_text(sel, trees[sel].words) + pos_text(extdb::key_next(sel, trees[sel].words));
      }
      EXPECT_EQ(next[kBare], next[kKb]);
    }
    if (std::string_view(s.what).starts_with("deletes")) extdb::bt_index_refs(kBare, trees[kBare].words, true);
  }
}

// Held appends change no read either: the same work on a database that
// holds its inserts and on one that does not reads back the same, through
// every way of reading a chain and every other write, inside and outside
// groups of changes, and over more appends than are held at once.
TEST_F(ExtDb, HeldAppendsReadBackAsAppendsWrittenAtOnce) {
  extdb::create(kKb, "plain", Place::in_memory);
  extdb::create(kTmp, "held", Place::in_memory);
  extdb::hold_inserts(kTmp);
  auto add = [](DbSelector sel, std::string_view chain, std::initializer_list<const char*> words) {
    std::string refs;
    for (const char* w : words) refs += std::to_string(extdb::chain_insertz(sel, chain, str_type(), t::s(w))) + ",";
    return refs;
  };
  // The chain walked by its links both ways and read term by term.
  auto walk = [](DbSelector sel, std::string_view chain) {
    std::string out;
    for (auto r = extdb::chain_first(sel, chain); r; r = extdb::chain_next(sel, *r))
      out += extdb::ref_term(sel, *r, str_type()).as_str() + " ";
    out += "|";
    for (auto r = extdb::chain_last(sel, chain); r; r = extdb::chain_prev(sel, *r)) out += std::to_string(*r) + " ";
    return out;
  };
  struct Step {
    const char* what;
    std::function<std::string(DbSelector)> op;
  };
  const Step steps[] = {
      {"appends to a new chain, then both walks",
       [&](DbSelector sel) { return add(sel, "c", {"a", "b", "c"}) + walk(sel, "c"); }},
      {"a term put in front and one after a waiting term",
       [&](DbSelector sel) {
         std::string out = add(sel, "c", {"d", "e"});
         const Ref front = extdb::chain_inserta(sel, "c", str_type(), t::s("front"));
         out += add(sel, "c", {"f"});
         const Ref last = *extdb::chain_last(sel, "c");
         const Ref after = extdb::chain_insertafter(sel, "c", str_type(), last, t::s("after"));
         return out + std::to_string(front) + "," + std::to_string(after) + " " + walk(sel, "c");
       }},
      {"waiting terms replaced and deleted, the last one too",
       [&](DbSelector sel) {
         add(sel, "c", {"g", "h", "i"});
         const Ref i = *extdb::chain_last(sel, "c");
         const Ref h = *extdb::chain_prev(sel, i);
         add(sel, "c", {"j"});
         extdb::term_replace(sel, h, str_type(), t::s("H"));
         add(sel, "c", {"k"});
         extdb::term_delete(sel, "c", i);
         extdb::term_delete(sel, "c", *extdb::chain_last(sel, "c"));
         return add(sel, "c", {"l"}) + walk(sel, "c");
       }},
      {"two chains in turns, read whole and scanned",
       [&](DbSelector sel) {
         for (const char* w : {"m", "n", "o"}) add(sel, "c", {w}), add(sel, "d", {w});
         std::string out;
         for (const std::string& w : texts(sel, "d")) out += w + " ";
         const Ref first = *extdb::chain_first(sel, "c");
         add(sel, "c", {"p"});
         extdb::chain_scan(sel, first, true, str_type(), [&](Ref r, std::optional<std::string_view> bytes) {
           out += std::to_string(r) + (bytes ? ":" + decode_term(*bytes, str_type()).as_str() : std::string(":-")) + " ";
           return kNext;
         });
         return out;
       }},
      {"groups of changes, one undone, with appends waiting before them",
       [&](DbSelector sel) {
         add(sel, "c", {"q"});
         {
           extdb::ChangeScope group(sel);
           add(sel, "c", {"kept"});
           group.commit();
         }
         for (auto undo : {extdb::ChangeScope::Undo::savepoint, extdb::ChangeScope::Undo::additions}) {
           add(sel, "c", {"r"});
           try {
             extdb::ChangeScope group(sel, undo);
             add(sel, "c", {"undone"});
             throw RunError(err::kDbIo, "stop");
           } catch (const RunError&) {
           }
         }
         std::string out = add(sel, "c", {"s"});
         // A term of the wrong type is refused before anything is held.
         EXPECT_THROW(extdb::chain_insertz(sel, "c", str_type(), t::i(1)), RunError);
         return out + add(sel, "c", {"t"}) + walk(sel, "c");
       }},
      {"more appends than wait at once, a flush, then a copy",
       [&](DbSelector sel) {
         for (int k = 0; k < 5000; ++k) extdb::chain_insertz(sel, "bulk", str_type(), t::s("w" + std::to_string(k)));
         const std::vector<std::string> bulk = texts(sel, "bulk");
         std::string out = std::to_string(bulk.size()) + " " + bulk.front() + " " + bulk.back() + " ";
         extdb::flush(sel);
         add(sel, "c", {"u"});
         const std::string copy = sel == kKb ? "plain copy" : "held copy";
         extdb::copy(sel, copy, Place::in_memory);
         extdb::open(DbSelector::bib, copy, Place::in_memory);
         out += walk(DbSelector::bib, "c") + std::to_string(texts(DbSelector::bib, "bulk").size());
         extdb::close(DbSelector::bib);
         return out;
       }},
      {"a chain deleted with waiting terms, then made again",
       [&](DbSelector sel) {
         add(sel, "e", {"v", "w"});
         extdb::chain_delete(sel, "e");
         return add(sel, "e", {"x"}) + walk(sel, "e");
       }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    const std::string plain = s.op(kKb);
    EXPECT_EQ(s.op(kTmp), plain);
  }
}

// Held keys reach the table in the order of tree, key bytes and number, as
// the file's pages would have them; a trigger writes down each row as it
// comes. The keys are alike in their first sixteen bytes and more, or differ
// early on; they hold bytes above 127 and zero bytes and runs of spaces, are
// starts of one another or the same, and more of them wait than one
// statement writes.
TEST_F(ExtDb, HeldKeysGoIntoTheTableInTreeKeyAndNumberOrder) {
  const std::string f = path("order.dba");
  extdb::create(kKb, f, Place::in_file);
  extdb::bt_create(kKb, "a", 40, 4);
  extdb::bt_create(kKb, "b", 40, 4);
  extdb::close(kKb);
  raw_sql(f,
          "CREATE TABLE came(n INTEGER PRIMARY KEY, tree INTEGER, key BLOB, seq INTEGER);"
          "CREATE TRIGGER note_keys AFTER INSERT ON keys BEGIN "
          "INSERT INTO came(tree, key, seq) VALUES(NEW.tree, NEW.key, NEW.seq); END;");
  extdb::open(kKb, f, Place::in_file);
  extdb::hold_inserts(kKb);
  const BtSelector trees[] = {extdb::bt_open(kKb, "b"), extdb::bt_open(kKb, "a")};
  const std::string stems[] = {"",
                               "x",
                               std::string(15, ' ') + "pear",
                               std::string(15, ' ') + "pear" + std::string(6, ' ') + "~1F",
                               std::string(15, ' ') + "pear" + std::string(6, ' ') + "~2",
                               std::string(16, 'q'),
                               std::string(16, 'q') + std::string(1, '\0'),
                               std::string(16, 'q') + "\xE0\xFF",
                               std::string(16, 'q') + "\x7F",
                               std::string(24, 'z') + "a",
                               std::string(24, 'z') + "b" + std::string(8, 'y'),
                               "abcdefghijklmnopq",
                               "abcdefghijklmnopr",
                               "bacdefghijklmnopq",
                               "abcdefgh\xE0ijklmnop",
                               "abcdefghAijklmnop",
                               "\xE0\xE8\xF0-a-long-word"};
  const int kKeys = 150;
  std::size_t inserted = 0;
  for (int i = 0; i < kKeys; ++i) {
    const int k = (i * 37) % kKeys;  // every number once, out of order
    const std::string key = stems[static_cast<std::size_t>(k) % std::size(stems)] + std::string(static_cast<std::size_t>(k % 3), '!');
    extdb::key_insert(kKb, trees[k % 2], key, static_cast<Ref>(k + 1));
    ++inserted;
  }
  extdb::close(kKb);

  struct Row {
    std::int64_t tree;
    std::string key;
    std::int64_t seq;
  };
  std::vector<Row> rows;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(f.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT tree, key, seq FROM came ORDER BY n", -1, &st, nullptr), SQLITE_OK);
  while (sqlite3_step(st) == SQLITE_ROW) {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(st, 1));
    rows.push_back({sqlite3_column_int64(st, 0), std::string(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 1))),
                    sqlite3_column_int64(st, 2)});
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  ASSERT_EQ(rows.size(), inserted);
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const Row& a = rows[i - 1];
    const Row& b = rows[i];
    // std::string compares its bytes as unsigned, as the table does.
    const bool before = a.tree != b.tree ? a.tree < b.tree : a.key != b.key ? a.key < b.key : a.seq < b.seq;
    EXPECT_TRUE(before) << "row " << i << ": " << a.tree << " " << ::testing::PrintToString(a.key) << " " << a.seq
                        << " came before " << b.tree << " " << ::testing::PrintToString(b.key) << " " << b.seq;
  }
}

// Held keys and appends go with the transaction they belong to: into the
// file at the flush, nowhere when the database is closed without one, and a
// waiting key or term the file refuses gives up the unflushed changes and
// says so.
TEST_F(ExtDb, HeldKeysAreFlushedOrLostWithTheirTransaction) {
  std::string f = path("held.dba");
  BtSelector bt = reopened_after(f,
                                 "CREATE TRIGGER refuse_keys BEFORE INSERT ON keys WHEN CAST(NEW.key AS TEXT) = "
                                 "'refused' BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                                 "CREATE TRIGGER refuse_terms BEFORE INSERT ON terms WHEN "
                                 "instr(CAST(NEW.data AS TEXT), 'refused term') > 0 BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  extdb::hold_inserts(kKb);
  Ref a = extdb::chain_insertz(kKb, "c", str_type(), t::s("a"));
  extdb::key_insert(kKb, bt, "kept", a);
  extdb::flush(kKb);
  Ref b = extdb::chain_insertz(kKb, "c", str_type(), t::s("b"));
  extdb::key_insert(kKb, bt, "gone", b);
  extdb::discard(kKb);
  extdb::open(kKb, f, Place::in_file);
  extdb::hold_inserts(kKb);
  bt = extdb::bt_open(kKb, "t");
  EXPECT_EQ(entries(kKb, bt), (Entries{{"kept", a}}));

  // The error of a flush that fails.
  auto flush_error = [] {
    try {
      extdb::flush(kKb);
    } catch (const RunError& e) {
      return e;
    }
    return RunError(0);
  };
  Ref c = extdb::chain_insertz(kKb, "c", str_type(), t::s("c"));
  extdb::key_insert(kKb, bt, "refused", c);  // waits: nothing refused yet
  RunError failed = flush_error();
  EXPECT_EQ(failed.code(), err::kDbIo) << failed.what();
  EXPECT_NE(failed.detail().find("refused"), std::string::npos) << failed.detail();
  EXPECT_NE(failed.detail().find("changes since the last flush are lost"), std::string::npos) << failed.detail();
  EXPECT_EQ(texts(kKb, "c"), Texts{"a"});
  EXPECT_EQ(entries(kKb, bt), (Entries{{"kept", a}}));
  // Work goes on from the flushed state.
  extdb::key_insert(kKb, bt, "later", a);
  extdb::flush(kKb);
  extdb::chain_insertz(kKb, "c", str_type(), t::s("d"));
  extdb::chain_insertz(kKb, "c", str_type(), t::s("refused term"));  // waits too
  extdb::key_insert(kKb, bt, "lost", a);
  failed = flush_error();
  EXPECT_EQ(failed.code(), err::kDbIo) << failed.what();
  EXPECT_NE(failed.detail().find("changes since the last flush are lost"), std::string::npos) << failed.detail();
  EXPECT_EQ(texts(kKb, "c"), Texts{"a"});
  EXPECT_EQ(extdb::chain_last(kKb, "c"), a);
  extdb::chain_insertz(kKb, "c", str_type(), t::s("e"));
  extdb::close(kKb);
  extdb::open(kKb, f, Place::in_file);
  EXPECT_EQ(entries(kKb, extdb::bt_open(kKb, "t")), (Entries{{"kept", a}, {"later", a}}));
  EXPECT_EQ(texts(kKb, "c"), (Texts{"a", "e"}));
}

// Filing references in index groups with group_add, whose writes wait in
// memory, gives what the same filing by single calls gives, whatever comes
// between: every reader and writer of terms, keys taken out or stored
// another way, flushes, steps that fail (with a read in the middle, which
// writes what waits), more filings than the memory holds, and a reopening.
// Two files take the same random work, step by step; after each step the
// step's answer (its error too) and, now and then, the whole of both files
// are compared.
TEST_F(ExtDb, GroupFilingsReadBackAsTheSameWorkDoneCallByCall) {
  using Undo = extdb::ChangeScope::Undo;
  const DbSelector held = kTmp;
  const DbSelector plain = kKb;
  std::map<DbSelector, std::string> files{{held, path("held.dba")}, {plain, path("plain.dba")}};
  std::map<DbSelector, BtSelector> trees;
  auto open = [&](DbSelector sel) {
    extdb::open(sel, files[sel], Place::in_file);
    trees[sel] = extdb::bt_open(sel, "t");
  };
  for (DbSelector sel : {held, plain}) {
    extdb::create(sel, files[sel], Place::in_file);
    extdb::bt_create(sel, "t", 10, 4);
    extdb::close(sel);
    raw_sql(files[sel], kRefuseKeys);
    open(sel);
  }
  const TypeRef g = group_type();
  const TypeRef s = str_type();
  auto file = [&](DbSelector sel, std::string_view key, Ref ref) {
    if (sel == held) add_to_group(sel, trees[sel], key, ref);
    else add_to_group_by_calls(sel, trees[sel], key, ref);
  };
  auto cursor = [](DbSelector sel, BtSelector bt) {
    auto c = extdb::key_current(sel, bt);
    return c ? c->first + "/" + std::to_string(c->second) : std::string("none");
  };
  // Both files whole: the chains by their links both ways, each term's bytes, the keys.
  auto whole = [&](DbSelector sel) {
    std::string out;
    for (const std::string& chain : extdb::chain_names(sel)) {
      out += chain + ":";
      auto first = extdb::chain_first(sel, chain);
      auto last = extdb::chain_last(sel, chain);
      if (first) {
        out += std::to_string(*first) + " ";
        for (const auto& [r, bytes] : by_links(sel, *first, true, g)) out += std::to_string(r) + "=" + bytes + " ";
      }
      if (last)
        for (const auto& [r, bytes] : by_links(sel, *last, false, g)) out += std::to_string(r) + " ";
      out += "|";
    }
    for (const auto& [k, r] : entries(sel, trees[sel])) out += k + "/" + std::to_string(r) + " ";
    return out;
  };
  const char* const keys[] = {"ant", "bee", "cat", "dog", "eel", "fox", "a much longer key cut"};
  std::uint32_t seed = 12345;
  auto rnd = [&](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  Ref next_record = 1000;
  // Each kind of step: what it does to one file, and what it answers.
  struct Kind {
    const char* what;
    int weight;
    std::function<std::string(DbSelector, std::uint32_t)> op;  // the random number is the same on both sides
  };
  auto some_ref = [&](DbSelector sel, std::uint32_t r) -> std::optional<Ref> {
    auto last = extdb::chain_last(sel, "g");
    if (!last) return std::nullopt;
    return static_cast<Ref>(2 + r % (*last - 1));
  };
  const std::vector<Kind> kinds = {
      {"filed", 40,
       [&](DbSelector sel, std::uint32_t r) {
         file(sel, keys[r % 7], next_record + r % 3);
         return cursor(sel, trees[sel]);
       }},
      {"a key stored another way", 2,
       [&](DbSelector sel, std::uint32_t r) {
         extdb::key_insert(sel, trees[sel], keys[r % 7], 1);
         return std::string();
       }},
      {"a key taken out", 2,
       [&](DbSelector sel, std::uint32_t r) {
         auto ref = extdb::key_search(sel, trees[sel], keys[r % 7]);
         if (ref) extdb::key_delete(sel, trees[sel], keys[r % 7], *ref);
         return std::to_string(ref.value_or(0));
       }},
      {"terms at the ends and in the middle of the groups' chain, and in another", 4,
       [&](DbSelector sel, std::uint32_t r) {
         Ref a = extdb::chain_insertz(sel, "g", s, t::s("z"));
         Ref b = extdb::chain_inserta(sel, r % 2 ? "g" : "other", s, t::s("a"));
         Ref c = extdb::chain_insertz(sel, "other", s, t::s("o"));
         Ref d = 0;
         if (auto at = some_ref(sel, r); at && extdb::chain_next(sel, *at))
           d = extdb::chain_insertafter(sel, "g", s, *at, t::s("m"));
         return std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " + std::to_string(d);
       }},
      {"a term replaced, one deleted", 2,
       [&](DbSelector sel, std::uint32_t r) {
         auto at = some_ref(sel, r);
         if (!at) return std::string();
         std::string out = std::to_string(run_error_code([&] { extdb::term_replace(sel, *at, s, t::s("replaced")); }));
         auto gone = some_ref(sel, r / 7);
         return out + std::to_string(run_error_code([&] { extdb::term_delete(sel, "g", *gone); }));
       }},
      // Each reader alone, right after filings whose writes wait.
      {"a term read", 2,
       [&](DbSelector sel, std::uint32_t r) {
         auto at = some_ref(sel, r);
         return at ? encode_term(extdb::ref_term(sel, *at, g), g) : std::string();
       }},
      {"a term's bytes read", 2,
       [&](DbSelector sel, std::uint32_t r) {
         auto at = some_ref(sel, r);
         return at ? std::string(extdb::ref_bytes(sel, *at, g)) : std::string();
       }},
      {"a step along the links", 2,
       [&](DbSelector sel, std::uint32_t r) {
         auto at = some_ref(sel, r);
         if (!at) return std::string();
         auto n = r % 2 ? extdb::chain_next(sel, *at) : extdb::chain_prev(sel, *at);
         return std::to_string(n.value_or(0));
       }},
      {"the ends of the chain", 1,
       [&](DbSelector sel, std::uint32_t) {
         return std::to_string(extdb::chain_first(sel, "g").value_or(0)) + " " +
                std::to_string(extdb::chain_last(sel, "g").value_or(0));
       }},
      {"a scan", 2,
       [&](DbSelector sel, std::uint32_t r) {
         std::string out;
         auto at = some_ref(sel, r);
         if (!at) return out;
         for (const auto& [ref, bytes] : scanned(sel, *at, r % 2 == 0, g)) out += std::to_string(ref) + bytes + " ";
         return out;
       }},
      {"a walk", 1,
       [&](DbSelector sel, std::uint32_t) {
         std::string out;
         extdb::chain_terms(sel, "g", s, [&](const Term& term, Ref ref) {
           out += term.as_str() + std::to_string(ref);
           return kNext;
         });
         return out;
       }},
      {"a flush", 3,
       [&](DbSelector sel, std::uint32_t) {
         extdb::flush(sel);
         return std::string();
       }},
      {"a step that fails, undone by either guard", 4,
       [&](DbSelector sel, std::uint32_t r) {
         return std::to_string(run_error_code([&] {
           extdb::ChangeScope step(sel, r % 2 ? Undo::additions : Undo::savepoint);
           file(sel, keys[r % 7], next_record + 7);
           file(sel, keys[(r / 7) % 7], next_record + 8);
           if (r % 3 == 0) extdb::ref_bytes(sel, 2, g);  // waiting writes written in the middle of the step
           file(sel, keys[(r / 49) % 7], next_record + 9);
           extdb::key_insert(sel, trees[sel], "refused", 1);
           step.commit();
         }));
       }},
      {"a step that is kept", 3,
       [&](DbSelector sel, std::uint32_t r) {
         extdb::ChangeScope step(sel, r % 2 ? Undo::additions : Undo::savepoint);
         file(sel, keys[r % 7], next_record + 5);
         file(sel, keys[(r / 7) % 7], next_record + 6);
         step.commit();
         return cursor(sel, trees[sel]);
       }},
      {"closed and opened again", 1,
       [&](DbSelector sel, std::uint32_t) {
         extdb::close(sel);
         open(sel);
         return std::string();
       }},
  };
  int total = 0;
  for (const Kind& k : kinds) total += k.weight;
  for (int n = 0; n < 600; ++n) {
    std::uint32_t pick = rnd(static_cast<std::uint32_t>(total));
    const Kind* kind = &kinds.front();
    for (const Kind& k : kinds) {
      if (pick < static_cast<std::uint32_t>(k.weight)) {
        kind = &k;
        break;
      }
      pick -= static_cast<std::uint32_t>(k.weight);
    }
    const std::uint32_t r = rnd(1u << 20);
    SCOPED_TRACE(std::to_string(n) + ": " + kind->what);
    std::string answer[2];
    int error[2] = {-1, -1};
    for (int side = 0; side < 2; ++side) {
      const DbSelector sel = side ? plain : held;
      error[side] = run_error_code([&] { answer[side] = kind->op(sel, r); });
    }
    ++next_record;
    ASSERT_EQ(answer[0], answer[1]);
    ASSERT_EQ(error[0], error[1]);
    if (rnd(8) == 0) {
      ASSERT_EQ(whole(held), whole(plain));
    }
  }
  // More filings than the memory holds at once, in two steps of their own.
  for (int round = 0; round < 2; ++round)
    for (DbSelector sel : {held, plain}) {
      extdb::ChangeScope step(sel, Undo::additions);
      for (int n = 0; n < 40000; ++n) file(sel, keys[n % 5], static_cast<Ref>(5000 + n));
      step.commit();
    }
  ASSERT_EQ(whole(held), whole(plain));
  for (DbSelector sel : {held, plain}) {
    extdb::close(sel);
    open(sel);
  }
  EXPECT_EQ(whole(held), whole(plain));
}

// A step of filings that fails, under either guard, and with or without a
// read in its middle (which writes what waits): it gives back what it held
// and what it wrote, and keeps what the filings before it held; the file,
// once closed and opened, has those and the filing after the step.
TEST_F(ExtDb, AFailedStepOfFilingsGivesBackOnlyItsOwn) {
  using Undo = extdb::ChangeScope::Undo;
  const TypeRef g = group_type();
  auto groups = [&] {
    std::string out;
    extdb::chain_terms(kKb, "g", g, [&](const Term& term, Ref ref) {
      out += std::to_string(ref) + (term.is("grp_head", 2) ? "=head(" + std::to_string(term.arg(0).as_ref()) + "," +
                                                                 std::to_string(term.arg(1).as_ref()) + ") "
                                                           : "=entry(" + std::to_string(term.arg(0).as_ref()) + ") ");
      return kNext;
    });
    return out;
  };
  int n = 0;
  for (Undo undo : {Undo::savepoint, Undo::additions})
    for (bool read_between : {false, true}) {
      SCOPED_TRACE(std::string(undo == Undo::savepoint ? "savepoint" : "additions") + (read_between ? ", a read" : ""));
      const std::string f = path("failed " + std::to_string(n++) + ".dba");
      BtSelector bt = reopened_after(f, kRefuseKeys);
      add_to_group(kKb, bt, "ant", 100);  // 2
      extdb::flush(kKb);
      add_to_group(kKb, bt, "ant", 101);  // 3, waits
      add_to_group(kKb, bt, "bee", 102);  // 4, waits
      EXPECT_EQ(run_error_code([&] {
                  extdb::ChangeScope step(kKb, undo);
                  add_to_group(kKb, bt, "ant", 103);
                  add_to_group(kKb, bt, "bee", 104);
                  if (read_between) extdb::chain_last(kKb, "g");
                  add_to_group(kKb, bt, "cat", 105);
                  add_to_group(kKb, bt, "ant", 106);
                  extdb::key_insert(kKb, bt, "refused", 1);
                  step.commit();
                }),
                err::kDbIo);
      add_to_group(kKb, bt, "ant", 107);  // 5, after the ant entry 3
      extdb::close(kKb);
      extdb::open(kKb, f, Place::in_file);
      EXPECT_EQ(groups(), "2=head(100,5) 3=entry(101) 5=entry(107) 4=head(102,4) ");
      EXPECT_EQ(entries(kKb, extdb::bt_open(kKb, "t")), (Entries{{"ant", 2}, {"bee", 4}}));
      extdb::close(kKb);
    }
}

// Filings the file refuses once their waiting writes go in fail the call
// that writes them (a read, the flush, the close), which says that the
// changes since the last flush are lost; the file keeps what was flushed,
// and work goes on from there.
TEST_F(ExtDb, HeldFilingsTheFileRefusesAreReportedLost) {
  const TypeRef g = group_type();
  const std::pair<const char*, std::function<void()>> writers[] = {
      {"a read", [] { extdb::chain_first(kKb, "g"); }},
      {"the flush", [] { extdb::flush(kKb); }},
      {"the close", [] { extdb::close(kKb); }},
  };
  for (const auto& [what, write] : writers) {
    SCOPED_TRACE(what);
    const std::string f = path(std::string("refused ") + what + ".dba");
    BtSelector bt = reopened_after(f,
                                   "CREATE TRIGGER refuse_terms BEFORE INSERT ON terms WHEN (SELECT count(*) FROM terms) "
                                   ">= 4 BEGIN SELECT RAISE(ABORT, 'full'); END;");
    add_to_group(kKb, bt, "ant", 100);
    add_to_group(kKb, bt, "ant", 101);
    extdb::flush(kKb);
    for (const char* key : {"bee", "ant", "cat"}) add_to_group(kKb, bt, key, 102);  // the third one is refused
    const std::string detail = run_error_detail(write);
    EXPECT_NE(detail.find("full"), std::string::npos) << detail;
    EXPECT_NE(detail.find("changes since the last flush are lost"), std::string::npos) << detail;
    if (extdb::is_open(kKb)) extdb::discard(kKb);
    extdb::open(kKb, f, Place::in_file);
    bt = extdb::bt_open(kKb, "t");
    const Ref head = *extdb::chain_first(kKb, "g");
    EXPECT_EQ(by_links(kKb, head, true, g), (Scanned{{head + 1, encode_term(group_entry(101), g)}}));
    EXPECT_EQ(extdb::ref_term(kKb, head, g), group_head(100, head + 1));
    EXPECT_EQ(entries(kKb, bt), (Entries{{"ant", head}}));
    add_to_group(kKb, bt, "ant", 103);
    extdb::close(kKb);
    extdb::open(kKb, f, Place::in_file);
    EXPECT_EQ(extdb::ref_term(kKb, head, g), group_head(100, head + 2));
    extdb::close(kKb);
  }
}
