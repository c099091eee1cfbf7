// The file: files of earlier formats opened as they are and converted with the
// step that needs it, and counters checked against what the file stores.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>

#include "extdb_fixture.h"
#include "support/earlier_format.h"

using namespace lumden;
using namespace lumden::extdbtest;

// A file of the earlier format is worked on as it is, and stays in it (the
// program before can still open it) until one of its trees goes without the
// index by reference: then it is converted, with that change and only if the
// change is kept.
TEST_F(ExtDb, AFileOfTheEarlierFormatIsConvertedOnlyWhenATreeLosesItsIndex) {
  const std::string f = path("earlier.dba");
  make_earlier_file(f);
  const std::string earlier = lumden::testing::db_layout(f);
  ASSERT_EQ(earlier.substr(0, 2), "1\n");
  {
    // Read, written to, flushed, reopened: nothing of the format changes.
    extdb::open(kKb, f, Place::in_file);
    BtSelector words = extdb::bt_open(kKb, "words");
    extdb::key_insert(kKb, words, "plum", 6);
    extdb::flush(kKb);
    EXPECT_TRUE(extdb::key_search_ref(kKb, words, "pear", 4));
    extdb::key_delete(kKb, words, "plum", 6);
    extdb::close(kKb);
    EXPECT_EQ(lumden::testing::db_layout(f), earlier);
    // Unindexing given up with its transaction, or undone with its group:
    // the file and the trees are as they were.
    extdb::open(kKb, f, Place::in_file);
    extdb::bt_index_refs(kKb, extdb::bt_open(kKb, "refs"), false);
    extdb::discard(kKb);
    EXPECT_EQ(lumden::testing::db_layout(f), earlier);
    extdb::open(kKb, f, Place::in_file);
    BtSelector refs = extdb::bt_open(kKb, "refs");
    EXPECT_THROW(
        {
          extdb::ChangeScope group(kKb);
          extdb::bt_index_refs(kKb, refs, false);
          EXPECT_TRUE(extdb::key_search_ref(kKb, refs, "  pear~4", 4));
          extdb::bt_delete(kKb, "none such");
        },
        RunError);
    EXPECT_TRUE(extdb::key_search_ref(kKb, refs, "  pear~4", 4));
    extdb::key_insert(kKb, refs, "  pear~8", 8);
    extdb::close(kKb);
    EXPECT_EQ(lumden::testing::db_layout(f), earlier);
    extdb::open(kKb, f, Place::in_file);
    refs = extdb::bt_open(kKb, "refs");
    extdb::key_delete(kKb, refs, "  pear~8", 8);
    extdb::close(kKb);
  }
  // What the trees give, with a key inserted and the refs tree without its
  // index by reference.
  auto reads = [](DbSelector sel) {
    BtSelector words = extdb::bt_open(sel, "words");
    BtSelector refs = extdb::bt_open(sel, "refs");
    std::string out;
    for (const auto& e : extdb::key_entries(sel, words, "pear", 10)) out += std::to_string(e.ref) + ",";
    for (std::int64_t p : extdb::key_ref_positions(sel, words, "pear", 5)) out += " " + std::to_string(p);
    extdb::bt_index_refs(sel, refs, false);
    extdb::key_insert(sel, refs, "  pear~9", 9);
    out += " |" + std::to_string(extdb::key_search_ref(sel, refs, "  pear~4", 4));
    for (Ref r : extdb::key_prefix_refs(sel, refs, "  pear", 10)) out += " " + std::to_string(r);
    extdb::key_delete(sel, words, "pear", 5);
    for (Ref r : extdb::key_refs(sel, words)) out += " " + std::to_string(r);
    return out;
  };
  const std::string expected = "5,4,5, 1 4 |1 4 5 9 3 4 5";
  const std::string copy = path("earlier copy.dba");
  fs::copy_file(f, copy);
  extdb::open_copy(kTmp, copy, "earlier");
  EXPECT_EQ(reads(kTmp), expected);
  extdb::close(kTmp);
  EXPECT_EQ(lumden::testing::db_layout(copy), earlier);  // the memory copy was converted, not its file
  extdb::open(kKb, f, Place::in_file);
  EXPECT_EQ(reads(kKb), expected);
  extdb::close(kKb);
  extdb::open(kKb, f, Place::in_file);  // converted once, and the refs tree's choice kept
  BtSelector refs = extdb::bt_open(kKb, "refs");
  EXPECT_TRUE(extdb::key_search_ref(kKb, refs, "  pear~9", 9));
  EXPECT_EQ(extdb::bt_key_count(kKb, refs), 4);
  extdb::close(kKb);
  // Format 2, and the words entries only in the index.
  EXPECT_EQ(file_numbers(f, "SELECT (SELECT value FROM meta WHERE key = 'format'), "
                            "(SELECT count(*) FROM keys INDEXED BY keys_by_ref WHERE tree > 0)"),
            std::pair(2, 3));
}

// A file of the earlier format that another program holds for writing opens
// and reads as it did before there was a later format; a tree cannot lose
// its index then, says so, and the file stays as it was.
TEST_F(ExtDb, AFileOfTheEarlierFormatHeldByAnotherProgramOpensAndReads) {
  const std::string f = path("held earlier.dba");
  make_earlier_file(f);
  const std::string earlier = lumden::testing::db_layout(f);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(f.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  extdb::open(kKb, f, Place::in_file);
  BtSelector words = extdb::bt_open(kKb, "words");
  BtSelector refs = extdb::bt_open(kKb, "refs");
  EXPECT_TRUE(extdb::key_search_ref(kKb, words, "pear", 4));
  const std::string why = run_error_detail([&] { extdb::bt_index_refs(kKb, refs, false); });
  EXPECT_NE(why.find("cannot bring file"), std::string::npos) << why;
  EXPECT_TRUE(extdb::key_search_ref(kKb, refs, "  pear~4", 4));
  EXPECT_EQ(extdb::key_prefix_refs(kKb, refs, " ", 10), (std::vector<Ref>{4, 5, 3}));
  extdb::close(kKb);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(lumden::testing::db_layout(f), earlier);
}

// The counters that number new terms and keys are read when the file is
// opened: a value that is no number, cannot grow, or is behind what is
// stored already is a damaged file, never a counter that wraps.
TEST_F(ExtDb, ADamagedCounterIsADamagedFileWhenOpened) {
  std::string f = path("counters.dba");
  struct Case {
    const char* what;
    const char* sql;
  };
  const Case cases[] = {
      {"next_seq no number", "UPDATE meta SET value = 'many' WHERE key = 'next_seq'"},
      {"next_seq negative", "UPDATE meta SET value = -5 WHERE key = 'next_seq'"},
      {"next_seq zero", "UPDATE meta SET value = 0 WHERE key = 'next_seq'"},
      {"next_seq a real", "UPDATE meta SET value = 2.5 WHERE key = 'next_seq'"},
      {"next_seq at the largest value", "UPDATE meta SET value = 9223372036854775807 WHERE key = 'next_seq'"},
      {"next_ref no number", "UPDATE meta SET value = x'00' WHERE key = 'next_ref'"},
      {"next_ref negative", "UPDATE meta SET value = -1 WHERE key = 'next_ref'"},
      {"next_ref past every reference", "UPDATE meta SET value = 9223372036854775807 WHERE key = 'next_ref'"},
      {"next_ref behind a stored term", "UPDATE meta SET value = 3 WHERE key = 'next_ref'"},
      {"next_seq at a stored key's number", "UPDATE meta SET value = 1 WHERE key = 'next_seq'"},
      {"next_seq behind the stored keys", "UPDATE meta SET value = 2 WHERE key = 'next_seq'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    extdb::create(kKb, f, Place::in_file);
    for (const char* x : {"a", "b", "c"}) extdb::chain_insertz(kKb, "c", str_type(), t::s(x));
    BtSelector bt = extdb::bt_create(kKb, "t", 10, 4);
    for (const char* k : {"k", "l", "m"}) extdb::key_insert(kKb, bt, k, 2);
    extdb::close(kKb);
    raw_sql(f, c.sql);
    try {
      extdb::open(kKb, f, Place::in_file);
      ADD_FAILURE() << "opened";
    } catch (const RunError& e) {
      EXPECT_EQ(e.code(), err::kDbDamaged) << e.what();
      const std::string counter = std::string(c.what).substr(0, 8);  // the message names it
      EXPECT_NE(e.detail().find("counter \"" + counter + "\""), std::string::npos) << e.detail();
    }
    EXPECT_FALSE(extdb::is_open(kKb));
  }
}

// A file copied into memory (as the dictionaries are at every start) is
// read with its key counter unchecked: the counter behind the stored keys
// is named when the copy would first hand out a key number, and until then
// the copy reads as the file does.
TEST_F(ExtDb, AMemoryCopyNamesADamagedKeyCounterAtItsFirstKey) {
  std::string f = path("copied counters.dba");
  extdb::create(kKb, f, Place::in_file);
  extdb::chain_insertz(kKb, "c", str_type(), t::s("a"));
  BtSelector bt = extdb::bt_create(kKb, "t", 10, 4);
  for (const char* k : {"k", "l", "m"}) extdb::key_insert(kKb, bt, k, 2);
  extdb::close(kKb);
  raw_sql(f, "UPDATE meta SET value = 2 WHERE key = 'next_seq'");
  extdb::open_copy(kKb, f, "copy.dba");
  bt = extdb::bt_open(kKb, "t");
  EXPECT_TRUE(extdb::key_search(kKb, bt, "l").has_value());
  try {
    extdb::key_insert(kKb, bt, "n", 2);
    ADD_FAILURE() << "a key was given a number that is taken";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), err::kDbDamaged) << e.what();
    EXPECT_NE(e.detail().find("counter \"next_seq\""), std::string::npos) << e.detail();
  }
  extdb::close(kKb);
}

// A counter at the end of its range hands out no more numbers: the store
// that would need one fails, and the file keeps a counter its next opening
// takes, held inserts or not.
TEST_F(ExtDb, ACounterAtTheEndOfItsRangeRefusesTheStoreAndTheFileStillOpens) {
  std::string f = path("full counters.dba");
  struct Case {
    const char* counter;
    const char* largest;  // the largest value a file may hold
    std::function<void(BtSelector)> store;
  };
  const Case cases[] = {
      {"next_ref", "4294967295", [](BtSelector) { extdb::chain_insertz(kKb, "c", str_type(), t::s("new")); }},
      {"next_seq", "9223372036854775806", [](BtSelector bt) { extdb::key_insert(kKb, bt, "new", 2); }},
  };
  auto counter = [&](const char* name) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(f.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT value FROM meta WHERE key = ?1", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, name, -1, SQLITE_STATIC);
    const std::int64_t value = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return value;
  };
  for (const Case& c : cases) {
    for (bool hold : {false, true}) {
      for (int left : {0, 1}) {  // numbers left below the largest value
        SCOPED_TRACE(std::string(c.counter) + (hold ? ", held" : "") + ", " + std::to_string(left) + " left");
        extdb::create(kKb, f, Place::in_file);
        extdb::chain_insertz(kKb, "c", str_type(), t::s("old"));
        extdb::key_insert(kKb, extdb::bt_create(kKb, "t", 10, 4), "old", 2);
        extdb::close(kKb);
        raw_sql(f, "UPDATE meta SET value = " + std::string(c.largest) + " - " + std::to_string(left) +
                       " WHERE key = '" + c.counter + "'");
        extdb::open(kKb, f, Place::in_file);
        if (hold) extdb::hold_inserts(kKb);
        BtSelector bt = extdb::bt_open(kKb, "t");
        for (int i = 0; i < left; ++i) c.store(bt);
        EXPECT_EQ(run_error_code([&] { c.store(bt); }), err::kDbIo);
        extdb::close(kKb);
        extdb::open(kKb, f, Place::in_file);  // the counter was written as it was after the last number
        extdb::close(kKb);
        EXPECT_EQ(std::to_string(counter(c.counter)), c.largest) << "the counter";
      }
    }
  }
}
