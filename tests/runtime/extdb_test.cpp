// The databases: memory databases and files, opening, creating, copying, what a
// killed writer or a full disk leaves, and the texts of the errors.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <optional>

#include <sys/wait.h>
#include <unistd.h>

#include "extdb_fixture.h"
#include "runtime/term_codec.h"
#include "support/earlier_format.h"
#include "support/failing_disk.h"

using namespace lumden;
using namespace lumden::extdbtest;

namespace {

// Runs `child` in a forked process and waits for it; gives its wait status.
int in_child(const std::function<void()>& child) {
  pid_t pid = ::fork();
  if (pid == 0) {
    try {
      child();
    } catch (...) {
      ::_exit(3);
    }
    ::_exit(4);  // the child is meant to end itself
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

}  // namespace

TEST_F(ExtDb, MemoryDatabasesAreNamedAndOutliveTheirSelector) {
  extdb::create(kKb, "mem one", Place::in_memory);
  extdb::chain_insertz(kKb, "c", str_type(), t::s("kept"));
  extdb::close(kKb);
  EXPECT_FALSE(extdb::is_open(kKb));
  EXPECT_EQ(extdb::memory_names(), Texts{"mem one"});

  // in_ems is the same store as in_memory.
  extdb::open(kTmp, "mem one", Place::in_ems);
  EXPECT_EQ(texts(kTmp, "c"), Texts{"kept"});
  EXPECT_EQ(run_error_code([] { extdb::create(kKb, "mem one", Place::in_memory); }), err::kDbExists);
  EXPECT_EQ(run_error_code([] { extdb::open(kKb, "mem two", Place::in_memory); }), err::kNoSuchMemDb);
  EXPECT_EQ(run_error_code([] { extdb::delete_db("mem one", Place::in_memory); }), err::kDbOpen);

  // Two selectors on one memory database share it.
  extdb::open(kKb, "mem one", Place::in_memory);
  extdb::chain_insertz(kKb, "c", str_type(), t::s("via kb"));
  EXPECT_EQ(texts(kTmp, "c"), (Texts{"kept", "via kb"}));
  extdb::close(kKb);
  extdb::close(kTmp);

  EXPECT_TRUE(extdb::delete_db("mem one", Place::in_memory));
  EXPECT_FALSE(extdb::delete_db("mem one", Place::in_memory));
  EXPECT_EQ(run_error_code([] { extdb::open(kKb, "mem one", Place::in_memory); }), err::kNoSuchMemDb);
}

TEST_F(ExtDb, SelectorsMustBeOpenOrClosedAsTheOperationNeeds) {
  EXPECT_EQ(run_error_code([] { extdb::chain_insertz(kKb, "c", str_type(), t::s("x")); }), err::kDbNotOpen);
  EXPECT_EQ(run_error_code([] { extdb::chain_names(kKb); }), err::kDbNotOpen);
  EXPECT_EQ(run_error_code([] { extdb::bt_open(kKb, "t"); }), err::kDbNotOpen);
  EXPECT_EQ(run_error_code([] { extdb::flush(kKb); }), err::kDbNotOpen);
  EXPECT_EQ(run_error_code([] { extdb::close(kKb); }), err::kDbNotOpen);
  extdb::create(kKb, path("a.dba"), Place::in_file);
  EXPECT_EQ(run_error_code([&] { extdb::create(kKb, path("b.dba"), Place::in_file); }), err::kDbOpen);
  EXPECT_EQ(run_error_code([&] { extdb::open(kKb, "m", Place::in_memory); }), err::kDbOpen);
  EXPECT_EQ(extdb::db_source(kKb), std::make_optional(std::make_pair(path("a.dba"), Place::in_file)));
  // The open file cannot be deleted or replaced under the selector.
  EXPECT_EQ(run_error_code([&] { extdb::delete_db(path("a.dba"), Place::in_file); }), err::kDbOpen);
  EXPECT_EQ(run_error_code([&] { extdb::create(kTmp, path("a.dba"), Place::in_file); }), err::kDbOpen);
}

TEST_F(ExtDb, OpeningAFileThatIsMissingOrNotOursNamesTheFile) {
  std::string missing = path("missing.dba");
  EXPECT_EQ(run_error_code([&] { extdb::open(kKb, missing, Place::in_file); }), err::kDbOpen);
  EXPECT_NE(run_error_detail([&] { extdb::open(kKb, missing, Place::in_file); }).find(missing), std::string::npos);
  EXPECT_FALSE(fs::exists(missing));  // opening never creates

  std::string text = path("notes.txt");
  std::ofstream(text) << "just some text, long enough to fill a database header and then some more\n";
  std::string empty = path("empty.dba");
  std::ofstream{empty};
  std::string foreign = path("foreign.db");
  {
    sqlite3* db = nullptr;
    sqlite3_open(foreign.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE chains(x); INSERT INTO chains VALUES(1);", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  for (const std::string& p : {text, empty, foreign}) {
    SCOPED_TRACE(p);
    EXPECT_EQ(run_error_code([&] { extdb::open(kKb, p, Place::in_file); }), err::kDbCorrupt);
    EXPECT_NE(run_error_detail([&] { extdb::open(kKb, p, Place::in_file); }).find(p), std::string::npos);
    EXPECT_FALSE(extdb::is_open(kKb));
  }
  EXPECT_EQ(fs::file_size(empty), 0u);  // left as it was
}

TEST_F(ExtDb, CreatingAnExistingFileReplacesIt) {
  std::string f = path("kb.dba");
  extdb::create(kKb, f, Place::in_file);
  extdb::chain_insertz(kKb, "general", str_type(), t::s("old"));
  extdb::bt_create(kKb, "preds", 15, 4);
  extdb::close(kKb);
  extdb::create(kKb, f, Place::in_file);
  EXPECT_TRUE(extdb::chain_names(kKb).empty());
  EXPECT_TRUE(extdb::bt_names(kKb).empty());
  EXPECT_EQ(extdb::chain_insertz(kKb, "general", str_type(), t::s("new")), 2u);
}

TEST_F(ExtDb, AMemoryDatabaseCopiedToAFileHoldsTheSameChainsAndTrees) {
  extdb::create(kKb, "inf.kbo", Place::in_memory);
  fill(kKb);
  std::string before = describe(kKb);
  ASSERT_NE(before.find("tree preds 15/4: like=~2 like=~3"), std::string::npos) << before;
  std::string f = path("inf.kbo");
  extdb::copy(kKb, f, Place::in_file);
  // The copy is a file of its own, complete without a journal beside it.
  EXPECT_FALSE(fs::exists(f + "-journal"));
  fs::copy_file(f, path("moved.kbo"));
  extdb::close(kKb);
  extdb::delete_db("inf.kbo", Place::in_memory);

  for (const std::string& p : {f, path("moved.kbo")}) {
    SCOPED_TRACE(p);
    extdb::open(kKb, p, Place::in_file);
    EXPECT_EQ(describe(kKb), before);
    // References go on from where the original stood.
    EXPECT_EQ(extdb::chain_insertz(kKb, "chains", str_type(), t::s("x")), 5u);
    extdb::close(kKb);
  }
  // Copying over an existing file replaces it.
  extdb::create(kKb, "small", Place::in_memory);
  extdb::chain_insertz(kKb, "only", str_type(), t::s("one"));
  extdb::copy(kKb, f, Place::in_file);
  extdb::close(kKb);
  extdb::open(kKb, f, Place::in_file);
  EXPECT_EQ(extdb::chain_names(kKb), Texts{"only"});
  EXPECT_TRUE(extdb::bt_names(kKb).empty());
}

TEST_F(ExtDb, AFileCopiedToMemoryAndBack) {
  std::string f = path("fdic.dic");
  extdb::create(DbSelector::tdba, f, Place::in_file);
  fill(DbSelector::tdba);
  std::string original = describe(DbSelector::tdba);
  extdb::close(DbSelector::tdba);

  // The dictionary's start-up: open the file, copy it to memory, work on the copy.
  extdb::open(DbSelector::tdba, f, Place::in_file);
  extdb::copy(DbSelector::tdba, "fdic.dic", Place::in_memory);
  extdb::close(DbSelector::tdba);
  extdb::open(DbSelector::tdba, "fdic.dic", Place::in_memory);
  EXPECT_EQ(describe(DbSelector::tdba), original);
  extdb::chain_insertz(DbSelector::tdba, "chains", str_type(), t::s("added in memory"));
  BtSelector preds = extdb::bt_open(DbSelector::tdba, "preds");
  extdb::key_insert(DbSelector::tdba, preds, "add", 9);
  std::string changed = describe(DbSelector::tdba);
  // The file is untouched until the copy is saved back.
  {
    extdb::open(kKb, f, Place::in_file);
    EXPECT_EQ(describe(kKb), original);
    // It is open under kb now, so it cannot be replaced.
    EXPECT_EQ(run_error_code([&] { extdb::copy(DbSelector::tdba, f, Place::in_file); }), err::kDbOpen);
    extdb::close(kKb);
  }
  extdb::copy(DbSelector::tdba, f, Place::in_file);
  // Copying onto a memory database open elsewhere is refused; an unused one is replaced.
  extdb::create(kTmp, "busy", Place::in_memory);
  EXPECT_EQ(run_error_code([] { extdb::copy(DbSelector::tdba, "busy", Place::in_memory); }), err::kDbOpen);
  extdb::close(kTmp);
  extdb::copy(DbSelector::tdba, "busy", Place::in_memory);
  extdb::close(DbSelector::tdba);

  extdb::open(kKb, f, Place::in_file);
  EXPECT_EQ(describe(kKb), changed);
  extdb::open(kTmp, "busy", Place::in_memory);
  EXPECT_EQ(describe(kTmp), changed);
}

TEST_F(ExtDb, NamesWithQuotesAndSqlTextArePlainNames) {
  const std::string names[] = {
      "x'); DROP TABLE terms; --",
      "\"quoted\" and 'single'",
      "a%_*?[]",
      "\xC3\xEB\xE0\xE2\xED\xE0\xFF \xF6\xE5\xEF\xFC",  // cp1251 text
      std::string("nul\0inside", 10),
      "",
  };
  std::string f = path("it's \"odd\" ?x=1.dba");
  extdb::create(kKb, f, Place::in_file);
  for (const std::string& n : names) {
    extdb::chain_insertz(kKb, n, str_type(), t::s(n));
    BtSelector bt = extdb::bt_create(kKb, n, 40, 4);
    extdb::key_insert(kKb, bt, n, 7);
  }
  extdb::close(kKb);
  EXPECT_TRUE(fs::exists(f));
  extdb::open(kKb, f, Place::in_file);
  EXPECT_EQ(extdb::chain_names(kKb), std::vector<std::string>(std::begin(names), std::end(names)));
  EXPECT_EQ(extdb::bt_names(kKb), std::vector<std::string>(std::begin(names), std::end(names)));
  for (const std::string& n : names) {
    SCOPED_TRACE(n);
    EXPECT_EQ(texts(kKb, n), Texts{n});
    BtSelector bt = extdb::bt_open(kKb, n);
    EXPECT_EQ(extdb::key_search(kKb, bt, n), 7u);
  }
  // Memory names alike, and relative file names that SQLite would read as a
  // URI or as its own memory database.
  lumden::testing::InDirectory in_tmp(tmp_.path());
  extdb::copy(kKb, names[0], Place::in_memory);
  extdb::copy(kKb, "file:copy.dba?mode=memory", Place::in_file);
  extdb::copy(kKb, ":memory:", Place::in_file);
  extdb::close(kKb);
  extdb::open(kKb, names[0], Place::in_memory);
  EXPECT_EQ(extdb::chain_names(kKb).size(), std::size(names));
  extdb::close(kKb);
  for (const char* rel : {"file:copy.dba?mode=memory", ":memory:"}) {
    SCOPED_TRACE(rel);
    EXPECT_TRUE(fs::exists(dir_ / rel));
    extdb::open(kKb, rel, Place::in_file);
    EXPECT_EQ(extdb::bt_names(kKb).size(), std::size(names));
    extdb::close(kKb);
    EXPECT_TRUE(extdb::delete_db(rel, Place::in_file));
    EXPECT_FALSE(fs::exists(dir_ / rel));
  }
}

TEST_F(ExtDb, AKilledWriterLeavesExactlyTheFlushedState) {
  struct Case {
    const char* what;
    int unflushed;          // terms written after the flush
    std::size_t text_size;  // of each of them
    bool kill;              // SIGKILL, else _exit(0)
    bool hot_journal;       // the crash leaves changes in the file for the journal to undo
    bool one_pass = false;  // written while a OnePass keeps the page cache small
  };
  const Case cases[] = {
      {"exit without closing", 50, 10, false, false},
      {"killed with a little unflushed", 50, 10, true, false},
      // Far more than the page cache holds: SQLite has to write into the
      // file itself, and the journal must undo it.
      {"killed with much unflushed", 20000, 2000, true, true},
      {"killed with much unflushed in a small cache", 2000, 2000, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string f = path("killed.dba");
    int status = in_child([&] {
      extdb::create(kKb, f, Place::in_file);
      BtSelector bt = extdb::bt_create(kKb, "t", 10, 4);
      for (int k = 0; k < 100; ++k) {
        Ref r = extdb::chain_insertz(kKb, "c", entry_type(), entry_term("flushed", k));
        extdb::key_insert(kKb, bt, "k" + std::to_string(k), r);
      }
      extdb::flush(kKb);
      extdb::chain_delete(kKb, "c");  // undone by the crash
      std::string big(c.text_size, 'u');
      std::optional<extdb::OnePass> pass;
      if (c.one_pass) pass.emplace(kKb);
      for (int k = 0; k < c.unflushed; ++k) {
        Ref r = extdb::chain_insertz(kKb, "c2", entry_type(), entry_term(big, k));
        extdb::key_insert(kKb, bt, "u" + std::to_string(k), r);
      }
      if (c.kill) ::raise(SIGKILL);
      ::_exit(0);
    });
    if (c.kill) {
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    } else {
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    if (c.hot_journal) {
      EXPECT_GT(fs::file_size(f + "-journal"), 0u);
    }

    extdb::open(kKb, f, Place::in_file);
    EXPECT_EQ(extdb::chain_names(kKb), Texts{"c"});
    int n = 0;
    extdb::chain_terms(kKb, "c", entry_type(), [&](const Term& t, Ref) {
      EXPECT_EQ(t, entry_term("flushed", n));
      ++n;
      return kNext;
    });
    EXPECT_EQ(n, 100);
    BtSelector bt = extdb::bt_open(kKb, "t");
    std::size_t keys = 0;
    for (auto r = extdb::key_first(kKb, bt); r; r = extdb::key_next(kKb, bt)) {
      EXPECT_EQ(extdb::key_current(kKb, bt)->first[0], 'k');
      ++keys;
    }
    EXPECT_EQ(keys, 100u);
    // Work goes on normally: references are not reused.
    EXPECT_EQ(extdb::chain_insertz(kKb, "c", entry_type(), entry_term("next", 0)), 102u);
    extdb::close(kKb);
    EXPECT_FALSE(fs::exists(f + "-journal"));
  }
}

// A file opened as a memory copy in one step is the file as it was
// flushed, and from then on a database of its own: its changes are undone
// and kept as any memory database's, it grows past the size it was read
// at, and the file is untouched until the copy is written back.
TEST_F(ExtDb, AFileOpenedAsAMemoryCopyWorksApartFromTheFile) {
  std::string f = path("fdic.dic");
  extdb::create(DbSelector::tdba, f, Place::in_file);
  fill(DbSelector::tdba);
  std::string original = describe(DbSelector::tdba);
  extdb::close(DbSelector::tdba);
  // A memory database of the name that nothing has open is replaced.
  extdb::create(kTmp, "fdic.dic", Place::in_memory);
  extdb::close(kTmp);

  extdb::open_copy(DbSelector::tdba, f, "fdic.dic");
  EXPECT_EQ(extdb::db_source(DbSelector::tdba), std::make_pair(std::string("fdic.dic"), Place::in_memory));
  EXPECT_EQ(describe(DbSelector::tdba), original);
  EXPECT_THROW(
      {
        extdb::ChangeScope change(DbSelector::tdba);
        extdb::chain_insertz(DbSelector::tdba, "chains", str_type(), t::s("undone"));
        throw RunError(err::kDbIo, "given up");
      },
      RunError);
  EXPECT_EQ(describe(DbSelector::tdba), original);
  const std::string big(2000, 'w');
  for (int k = 0; k < 3000; ++k) extdb::chain_insertz(DbSelector::tdba, "grown", str_type(), t::s(big));
  extdb::open(kKb, f, Place::in_file);
  EXPECT_EQ(describe(kKb), original);
  extdb::close(kKb);

  extdb::copy(DbSelector::tdba, f, Place::in_file);
  extdb::close(DbSelector::tdba);
  extdb::open(kKb, f, Place::in_file);
  EXPECT_EQ(texts(kKb, "grown").size(), 3000u);
  // Open under a selector, the file is copied with what it holds unflushed.
  extdb::chain_insertz(kKb, "chains", str_type(), t::s("unflushed"));
  extdb::delete_db("fdic.dic", Place::in_memory);
  extdb::open_copy(DbSelector::tdba, f, "fdic.dic");
  EXPECT_EQ(texts(DbSelector::tdba, "chains"), (Texts{"general", "unflushed"}));
}

TEST_F(ExtDb, AMemoryCopyOfAFileIsRefusedAsOpeningTheFileWouldBe) {
  std::string ours = path("ours.dba");
  extdb::create(kKb, ours, Place::in_file);
  extdb::close(kKb);
  std::ofstream(path("text.dba")) << "not a database at all, only some text that is long enough\n";
  extdb::create(kTmp, "busy", Place::in_memory);
  struct Case {
    const char* what;
    std::string file;
    const char* memory_name;
    int code;
  };
  const Case cases[] = {
      {"no such file", path("missing.dba"), "copy", err::kDbOpen},
      {"a directory", dir_.string(), "copy", err::kDbOpen},
      {"not a database", path("text.dba"), "copy", err::kDbCorrupt},
      {"onto a memory database in use", ours, "busy", err::kDbOpen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(run_error_code([&] { extdb::open_copy(kKb, c.file, c.memory_name); }), c.code);
    EXPECT_FALSE(extdb::is_open(kKb));
  }
  EXPECT_EQ(extdb::memory_names(), Texts{"busy"});
}

// A writer killed in the middle of a commit leaves changes in the file that
// only its journal can undo; the copy reads the file as it was flushed.
TEST_F(ExtDb, AMemoryCopyOfAFileAKilledWriterLeftHoldsWhatWasFlushed) {
  std::string f = path("killed.dba");
  int status = in_child([&] {
    extdb::create(kKb, f, Place::in_file);
    for (int k = 0; k < 10; ++k) extdb::chain_insertz(kKb, "c", entry_type(), entry_term("flushed", k));
    extdb::flush(kKb);
    extdb::chain_delete(kKb, "c");
    const std::string big(2000, 'u');
    // More rows than the page cache holds, so that pages go into the file
    // before the kill.
    for (int k = 0; k < 20000; ++k) extdb::chain_insertz(kKb, "c2", entry_type(), entry_term(big, k));
    ::raise(SIGKILL);
  });
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  ASSERT_GT(fs::file_size(f + "-journal"), 0u);
  {
    // A journal whose header was never written has undone nothing yet: the
    // file was not changed, and the case is not the one to test.
    std::ifstream journal(f + "-journal", std::ios::binary);
    char first = 0;
    journal.read(&first, 1);
    ASSERT_NE(first, 0) << "the writer changed nothing in the file";
  }
  extdb::open_copy(kKb, f, "copy");
  EXPECT_EQ(extdb::chain_names(kKb), Texts{"c"});
  std::vector<Term> terms;
  extdb::chain_terms(kKb, "c", entry_type(), [&](const Term& t, Ref) {
    terms.push_back(t);
    return kNext;
  });
  ASSERT_EQ(terms.size(), 10u);
  EXPECT_EQ(terms.back(), entry_term("flushed", 9));
  EXPECT_FALSE(fs::exists(f + "-journal"));
}

// A disk that fills up: the write that finds it full is refused with the
// error of its own, and what was flushed before stays.
TEST_F(ExtDb, AFullDiskRefusesTheChangeAndKeepsWhatWasFlushed) {
  std::string f = path("full.dba");
  extdb::create(kKb, f, Place::in_file);
  extdb::chain_insertz(kKb, "c", str_type(), t::s("flushed"));
  extdb::close(kKb);
  lumden::testing::limit_writes("full.dba", 0);
  extdb::open(kKb, f, Place::in_file);
  RunError failed(0);
  try {
    extdb::chain_insertz(kKb, "c", str_type(), t::s("refused"));
    extdb::flush(kKb);
  } catch (const RunError& e) {
    failed = e;
  }
  EXPECT_EQ(failed.code(), err::kDiskFull) << failed.what();
  EXPECT_EQ(texts(kKb, "c"), Texts{"flushed"});
  // Closed without a word.
  extdb::discard(kKb);
  EXPECT_FALSE(extdb::is_open(kKb));
  lumden::testing::limit_writes("full.dba", std::nullopt);
  extdb::open(kKb, f, Place::in_file);
  EXPECT_EQ(texts(kKb, "c"), Texts{"flushed"});
  extdb::close(kKb);
  // A file that cannot even be made is not left behind.
  lumden::testing::limit_writes("never.dba", 0);
  EXPECT_EQ(run_error_code([&] { extdb::create(kKb, path("never.dba"), Place::in_file); }), err::kDiskFull);
  lumden::testing::limit_writes("never.dba", std::nullopt);
  EXPECT_FALSE(fs::exists(path("never.dba")));
  EXPECT_FALSE(extdb::is_open(kKb));
}

TEST_F(ExtDb, AFailedReadKeepsTheUnflushedChanges) {
  std::string f = path("read.dba");
  extdb::create(kKb, f, Place::in_file);
  TypeRef s = str_type();
  Ref a = extdb::chain_insertz(kKb, "broken", s, t::s("a"));
  extdb::chain_insertz(kKb, "broken", s, t::s("b"));
  extdb::close(kKb);
  raw_sql(f, "UPDATE terms SET next = " + std::to_string(a) + " WHERE ref = " + std::to_string(a + 1));
  extdb::open(kKb, f, Place::in_file);
  extdb::chain_insertz(kKb, "c", s, t::s("unflushed"));
  std::string detail = run_error_detail([&] { texts(kKb, "broken"); });
  EXPECT_NE(detail.find("damaged"), std::string::npos) << detail;
  EXPECT_EQ(detail.find("lost"), std::string::npos) << detail;
  EXPECT_EQ(run_error_detail([&] { extdb::ref_term(kKb, a, entry_type()); }).find("lost"), std::string::npos);
  extdb::close(kKb);
  extdb::open(kKb, f, Place::in_file);
  EXPECT_EQ(texts(kKb, "c"), Texts{"unflushed"});
}

TEST_F(ExtDb, ErrorTextsSayWhatHappened) {
  // A directory is no missing file.
  fs::create_directories(dir_ / "dir.dba");
  std::string detail = run_error_detail([&] { extdb::open(kKb, path("dir.dba"), Place::in_file); });
  EXPECT_NE(detail.find("is a directory"), std::string::npos) << detail;
  EXPECT_EQ(run_error_code([&] { extdb::create(kKb, path("dir.dba"), Place::in_file); }), err::kDbOpen);
  EXPECT_TRUE(fs::is_directory(dir_ / "dir.dba"));
  detail = run_error_detail([&] { extdb::open(kKb, path("none.dba"), Place::in_file); });
  EXPECT_NE(detail.find("no such file"), std::string::npos) << detail;

  // A file of this program whose tables are not as it made them is damaged,
  // not a failed statement.
  struct Damage {
    const char* what;
    const char* sql;
  };
  const Damage damages[] = {
      {"a table gone", "DROP TABLE terms"},
      {"a column gone", "ALTER TABLE chains RENAME COLUMN first TO head"},
      {"the keys table gone", "DROP TABLE keys"},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    std::string f = path("schema.dba");
    extdb::create(kKb, f, Place::in_file);
    extdb::close(kKb);
    raw_sql(f, d.sql);
    try {
      extdb::open(kKb, f, Place::in_file);
      ADD_FAILURE() << "opened";
    } catch (const RunError& e) {
      EXPECT_EQ(e.code(), err::kDbDamaged);
      EXPECT_NE(e.detail().find(f), std::string::npos) << e.detail();
      EXPECT_NE(e.detail().find("damaged"), std::string::npos) << e.detail();
    }
    EXPECT_FALSE(extdb::is_open(kKb));
  }
}

// A file of either format that cannot be written is refused when opened, as
// before there was a later format, and left as it was.
TEST_F(ExtDb, AReadOnlyDatabaseSaysSoWhenOpened) {
  for (const bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "earlier format" : "today's format");
    std::string dir = path(earlier ? "ro earlier" : "ro");
    fs::create_directories(dir);
    std::string f = dir + "/kb.dba";
    if (earlier) {
      make_earlier_file(f);
    } else {
      extdb::create(kKb, f, Place::in_file);
      extdb::chain_insertz(kKb, "c", str_type(), t::s("a"));
      extdb::close(kKb);
    }
    const std::string layout = lumden::testing::db_layout(f);
    // Run as a user who may not write there (the tests may run as root, who may).
    fs::permissions(f, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(dir_, fs::perms::all);
    auto as_other_user = [&](const std::function<int()>& check) {
      int status = in_child([&] {
        if (::geteuid() == 0 && ::setuid(65534) != 0) ::_exit(5);
        ::_exit(check());
      });
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    int code = as_other_user([&] { return run_error_code([&] { extdb::open(kKb, f, Place::in_file); }) == err::kDbReadOnly ? 0 : 1; });
    EXPECT_EQ(code, 0);
    // A writable file in a directory that is not: the journal could not be written.
    fs::permissions(f, fs::perms::all);
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    code = as_other_user([&] {
      std::string d = run_error_detail([&] { extdb::open(kKb, f, Place::in_file); });
      return d.find("read-only directory") != std::string::npos ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
    fs::permissions(dir, fs::perms::all);
    EXPECT_EQ(lumden::testing::db_layout(f), layout);
  }
}

// What a caller reported stored after a flush is there after a kill, however
// much came after it unflushed, and a failed change in between takes nothing
// with it.
TEST_F(ExtDb, AWriterKilledAfterReportingSuccessKeepsWhatItReported) {
  std::string f = path("reported.dba");
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe_fds[0]);
    try {
      extdb::create(kKb, f, Place::in_file);
      extdb::bt_create(kKb, "t", 10, 4);
      extdb::close(kKb);
      raw_sql(f,
              "CREATE TRIGGER refuse BEFORE INSERT ON terms WHEN NEW.chain IN "
              "(SELECT id FROM chains WHERE CAST(name AS TEXT) = 'refused') BEGIN SELECT RAISE(ABORT, 'no'); END;");
      extdb::open(kKb, f, Place::in_file);
      BtSelector bt = extdb::bt_open(kKb, "t");
      for (int k = 0;; ++k) {
        Ref r = extdb::chain_insertz(kKb, "c", entry_type(), entry_term("stored", k));
        extdb::key_insert(kKb, bt, "k" + std::to_string(k), r);
        try {
          extdb::chain_insertz(kKb, "refused", entry_type(), entry_term("refused", k));
        } catch (const RunError&) {
        }
        extdb::flush(kKb);
        char told = 'y';  // "Accepted."
        if (::write(pipe_fds[1], &told, 1) != 1) ::_exit(6);
        extdb::chain_insertz(kKb, "c", entry_type(), entry_term("never reported", k));
      }
    } catch (...) {
      ::_exit(3);
    }
  }
  ::close(pipe_fds[1]);
  int reported = 0;
  char c;
  while (reported < 25 && ::read(pipe_fds[0], &c, 1) == 1) ++reported;
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(pipe_fds[0]);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  ASSERT_EQ(reported, 25);

  extdb::open(kKb, f, Place::in_file);
  int stored = 0;
  extdb::chain_terms(kKb, "c", entry_type(), [&](const Term& t, Ref) {
    if (t.arg(0).as_str() == "stored") {
      EXPECT_EQ(t, entry_term("stored", stored));
      ++stored;
    }
    return kNext;
  });
  EXPECT_GE(stored, reported);
  BtSelector bt = extdb::bt_open(kKb, "t");
  for (int k = 0; k < reported; ++k) EXPECT_TRUE(extdb::key_search(kKb, bt, "k" + std::to_string(k))) << k;
}
