#include <gtest/gtest.h>

#include <sqlite3.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include <sys/wait.h>
#include <unistd.h>

#include "runtime/errors.h"
#include "runtime/extdb.h"
#include "runtime/term_codec.h"
#include "runtime/term_text.h"
#include "runtime/types.h"
#include "support/earlier_format.h"
#include "support/failing_disk.h"
#include "support/temp_dir.h"

using namespace lumden;
namespace fs = std::filesystem;

namespace {

void declare_extdb_types() {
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
  declare_extdb_types();
  return TypeRef::parse("textdb_entry");
}
Term e(std::string_view s, int n) { return t::f("textdb_e", {t::s(s), t::i(n)}); }

int run_error_code(const std::function<void()>& f) {
  try {
    f();
  } catch (const RunError& err) {
    return err.code();
  }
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

constexpr DbSelector kKb = DbSelector::kb;
constexpr DbSelector kTmp = DbSelector::tmp;

class ExtDb : public ::testing::Test {
 protected:
  void TearDown() override {
    extdb::close_all();
    for (const std::string& name : extdb::memory_names()) extdb::delete_db(name, Place::in_memory);
  }
  std::string path(std::string_view name) const { return tmp_.file(std::string(name)); }

  // The terms of a chain as text, in order.
  static std::vector<std::string> texts(DbSelector sel, std::string_view chain) {
    std::vector<std::string> out;
    extdb::chain_terms(sel, chain, str_type(), [&](const Term& t, Ref) {
      out.push_back(t.as_str());
      return kNext;
    });
    return out;
  }

  // Every (key, ref) of a tree, walked with key_first/key_next.
  static std::vector<std::pair<std::string, Ref>> entries(DbSelector sel, BtSelector bt) {
    std::vector<std::pair<std::string, Ref>> out;
    for (auto r = extdb::key_first(sel, bt); r; r = extdb::key_next(sel, bt)) out.push_back(*extdb::key_current(sel, bt));
    return out;
  }

  lumden::testing::TempDir tmp_;
  const fs::path dir_ = tmp_.path();
};

using Entries = std::vector<std::pair<std::string, Ref>>;
using Texts = std::vector<std::string>;

}  // namespace

// ---- Databases ----------------------------------------------------------------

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

TEST_F(ExtDb, TheChainVersionMovesWithEveryChangeOfTheChainsAndNoRead) {
  extdb::create(kKb, "counted", Place::in_memory);
  BtSelector bt = extdb::bt_create(kKb, "t", 10, 4);
  Ref kept = extdb::chain_insertz(kKb, "c", str_type(), t::s("a"));
  struct Step {
    const char* what;
    std::function<void()> act;
    bool changes;
  };
  const std::vector<Step> steps = {
      {"insert", [] { extdb::chain_insertz(kKb, "c", str_type(), t::s("b")); }, true},
      {"read", [] { texts(kKb, "c"); }, false},
      {"replace", [&] { extdb::term_replace(kKb, kept, str_type(), t::s("a2")); }, true},
      {"key, no chain", [&] { extdb::key_insert(kKb, bt, "k", kept); }, false},
      {"search", [&] { extdb::key_search(kKb, bt, "k"); }, false},
      {"flush", [] { extdb::flush(kKb); }, false},
      {"delete", [&] { extdb::term_delete(kKb, "c", kept); }, true},
      {"a wrong term undone", [] { run_error_code([] { extdb::chain_insertz(kKb, "c", str_type(), t::i(1)); }); }, true},
      {"close", [] { extdb::close(kKb); }, true},
      {"open", [] { extdb::open(kKb, "counted", Place::in_memory); }, true},
  };
  for (const Step& step : steps) {
    const std::uint64_t before = extdb::chain_version(kKb);
    step.act();
    EXPECT_EQ(extdb::chain_version(kKb) != before, step.changes) << step.what;
  }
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

// ---- Chains ---------------------------------------------------------------------

TEST_F(ExtDb, ChainsKeepTheirOrderThroughInsertsReplacesAndDeletes) {
  extdb::create(kKb, "chains", Place::in_memory);
  TypeRef s = str_type();
  Ref a = extdb::chain_insertz(kKb, "c", s, t::s("a"));
  Ref b = extdb::chain_insertz(kKb, "c", s, t::s("b"));
  Ref z = extdb::chain_inserta(kKb, "c", s, t::s("z"));
  Ref c = extdb::chain_insertafter(kKb, "c", s, b, t::s("c"));  // after the last
  Ref y = extdb::chain_insertafter(kKb, "c", s, z, t::s("y"));  // in the middle
  EXPECT_EQ(texts(kKb, "c"), (Texts{"z", "y", "a", "b", "c"}));

  // Walking by reference, both ways.
  std::vector<Ref> forward, backward;
  for (auto r = extdb::chain_first(kKb, "c"); r; r = extdb::chain_next(kKb, *r)) forward.push_back(*r);
  for (auto r = extdb::chain_last(kKb, "c"); r; r = extdb::chain_prev(kKb, *r)) backward.push_back(*r);
  EXPECT_EQ(forward, (std::vector<Ref>{z, y, a, b, c}));
  EXPECT_EQ(backward, (std::vector<Ref>{c, b, a, y, z}));

  extdb::term_replace(kKb, a, s, t::s("A, longer than before"));
  EXPECT_EQ(extdb::ref_term(kKb, a, s), t::s("A, longer than before"));
  EXPECT_EQ(texts(kKb, "c"), (Texts{"z", "y", "A, longer than before", "b", "c"}));

  extdb::term_delete(kKb, "c", z);  // first
  extdb::term_delete(kKb, "c", c);  // last
  extdb::term_delete(kKb, "c", a);  // middle
  EXPECT_EQ(texts(kKb, "c"), (Texts{"y", "b"}));
  EXPECT_EQ(extdb::chain_first(kKb, "c"), y);
  EXPECT_EQ(extdb::chain_last(kKb, "c"), b);
  EXPECT_EQ(extdb::chain_prev(kKb, y), std::nullopt);
  EXPECT_EQ(extdb::chain_next(kKb, b), std::nullopt);

  // Deleting every term leaves an empty chain; chain_delete removes it.
  extdb::term_delete(kKb, "c", y);
  extdb::term_delete(kKb, "c", b);
  EXPECT_EQ(extdb::chain_first(kKb, "c"), std::nullopt);
  EXPECT_EQ(extdb::chain_names(kKb), Texts{"c"});
  Ref again = extdb::chain_inserta(kKb, "c", s, t::s("again"));
  EXPECT_EQ(extdb::chain_first(kKb, "c"), again);
  EXPECT_EQ(extdb::chain_last(kKb, "c"), again);
  extdb::chain_delete(kKb, "c");
  EXPECT_TRUE(extdb::chain_names(kKb).empty());
  EXPECT_EQ(extdb::chain_first(kKb, "c"), std::nullopt);
  EXPECT_EQ(run_error_code([&] { extdb::ref_term(kKb, again, s); }), err::kBadRef);
}

namespace {

// What a walk by the links gives from `from` on: each reference with its
// bytes, "-" for a term of another type.
using Scanned = std::vector<std::pair<Ref, std::string>>;

void raw_sql(const std::string& file, const std::string& sql);

// A new file with an empty tree "t", changed by the SQL as another program
// would change it, open again as kb; gives the tree.
BtSelector reopened_after(const std::string& file, const std::string& sql) {
  extdb::create(DbSelector::kb, file, Place::in_file);
  extdb::bt_create(DbSelector::kb, "t", 10, 4);
  extdb::close(DbSelector::kb);
  raw_sql(file, sql);
  extdb::open(DbSelector::kb, file, Place::in_file);
  return extdb::bt_open(DbSelector::kb, "t");
}

// A trigger that makes every insert of the key "refused" fail.
constexpr const char* kRefuseKeys =
    "CREATE TRIGGER refuse_keys BEFORE INSERT ON keys WHEN CAST(NEW.key AS TEXT) = "
    "'refused' BEGIN SELECT RAISE(ABORT, 'refused'); END;";

Scanned by_links(DbSelector sel, Ref from, bool down, const TypeRef& type) {
  Scanned out;
  for (auto r = down ? extdb::chain_next(sel, from) : extdb::chain_prev(sel, from); r;
       r = down ? extdb::chain_next(sel, *r) : extdb::chain_prev(sel, *r)) {
    std::string bytes = "-";
    try {
      bytes = std::string(extdb::ref_bytes(sel, *r, type));
    } catch (const RunError& e) {
      EXPECT_EQ(e.code(), err::kTermType);
    }
    out.emplace_back(*r, bytes);
  }
  return out;
}

Scanned scanned(DbSelector sel, Ref from, bool down, const TypeRef& type, std::size_t stop_after = 0) {
  Scanned out;
  extdb::chain_scan(sel, from, down, type, [&](Ref r, std::optional<std::string_view> bytes) {
    out.emplace_back(r, bytes ? std::string(*bytes) : std::string("-"));
    return out.size() == stop_after;
  });
  return out;
}

}  // namespace

TEST_F(ExtDb, AScanGivesTheTermsTheLinksGiveInOnePass) {
  TypeRef s = str_type();
  struct Shape {
    const char* what;
    std::function<void()> fill;  // chain "c", with other chains beside it
  };
  auto add = [&](int n, const char* chain = "c") {
    for (int k = 0; k < n; ++k) extdb::chain_insertz(kKb, chain, s, t::s(std::string(chain) + std::to_string(k)));
  };
  const Shape shapes[] = {
      {"filled at its end", [&] { add(300); }},
      {"with a few terms of another chain between each two",
       [&] {
         for (int k = 0; k < 100; ++k) add(1), add(7, "o");
       }},
      {"with long runs of another chain between",
       [&] {
         for (int k = 0; k < 5; ++k) add(2), add(200, "o");
       }},
      {"filled at its front", [&] {
         for (int k = 0; k < 50; ++k) extdb::chain_inserta(kKb, "c", s, t::s(std::to_string(k)));
       }},
      {"with terms put in between",
       [&] {
         add(40);
         Ref at = *extdb::chain_first(kKb, "c");
         for (int k = 0; k < 20; ++k) at = *extdb::chain_next(kKb, extdb::chain_insertafter(kKb, "c", s, at, t::s("in")));
       }},
      {"with terms deleted and replaced",
       [&] {
         add(60);
         int k = 0;
         for (auto r = extdb::chain_first(kKb, "c"); r;) {
           auto next = extdb::chain_next(kKb, *r);
           if (k % 3 == 1) extdb::term_delete(kKb, "c", *r);
           if (k % 3 == 2) extdb::term_replace(kKb, *r, s, t::s(std::string(500, 'x')));
           ++k;
           r = next;
         }
       }},
      {"with terms of another type",
       [&] {
         for (int k = 0; k < 30; ++k) {
           add(2);
           extdb::chain_insertz(kKb, "c", entry_type(), e("entry", k));
         }
       }},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    extdb::create(kKb, path("scan.dba"), Place::in_file);
    shape.fill();
    std::vector<Ref> refs;
    for (auto r = extdb::chain_first(kKb, "c"); r; r = extdb::chain_next(kKb, *r)) refs.push_back(*r);
    ASSERT_GE(refs.size(), 3u);
    for (Ref from : {refs.front(), refs[refs.size() / 2], refs.back()}) {
      EXPECT_EQ(scanned(kKb, from, true, s), by_links(kKb, from, true, s)) << from;
      EXPECT_EQ(scanned(kKb, from, false, s), by_links(kKb, from, false, s)) << from;
    }
    // Stopped by the callback.
    Scanned all = by_links(kKb, refs.front(), true, s);
    EXPECT_EQ(scanned(kKb, refs.front(), true, s, 2), Scanned(all.begin(), all.begin() + 2));
    extdb::close(kKb);
  }
  extdb::create(kKb, "scan", Place::in_memory);
  EXPECT_EQ(run_error_code([&] { scanned(kKb, 12345, true, s); }), err::kBadRef);
}

TEST_F(ExtDb, AScanEndsWhereTheLinksGoWrongOrTheChainChanges) {
  TypeRef s = str_type();
  std::string f = path("scan.dba");
  extdb::create(kKb, f, Place::in_file);
  std::vector<Ref> refs;
  for (int k = 0; k < 10; ++k) refs.push_back(extdb::chain_insertz(kKb, "c", s, t::s(std::to_string(k))));
  extdb::close(kKb);
  // Term 5 no longer links back to term 4: a walk by the links stops there too.
  raw_sql(f, "UPDATE terms SET prev = " + std::to_string(refs[2]) + " WHERE ref = " + std::to_string(refs[5]));
  extdb::open(kKb, f, Place::in_file);
  Scanned got = scanned(kKb, refs[0], true, s);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got.back().first, refs[4]);
  EXPECT_EQ(run_error_code([&] { extdb::chain_next(kKb, refs[4]); }), err::kDbDamaged);

  // A callback that changes the chain ends the scan after it.
  std::size_t seen = 0;
  extdb::chain_scan(kKb, refs[5], true, s, [&](Ref r, std::optional<std::string_view>) {
    ++seen;
    extdb::term_delete(kKb, "c", r);
    return kNext;
  });
  EXPECT_EQ(seen, 1u);
  extdb::close(kKb);
}

TEST_F(ExtDb, ChangesInAScopeAreOneStepKeptOrUndoneTogether) {
  std::string f = path("scope.dba");
  BtSelector bt = reopened_after(f, kRefuseKeys);
  TypeRef s = str_type();
  Ref before = extdb::chain_insertz(kKb, "c", s, t::s("before"));
  // Writes a term, replaces it and gives it a key, inside a scope.
  auto change = [&](const char* key, bool catch_inside) {
    extdb::ChangeScope scope(kKb);
    Ref r = extdb::chain_insertz(kKb, "c", s, t::s("new"));
    extdb::term_replace(kKb, r, s, t::s("replaced"));
    extdb::chain_insertz(kKb, "n", s, t::s("in a new chain"));
    if (catch_inside) {
      EXPECT_THROW(extdb::key_insert(kKb, bt, key, r), RunError);
    } else {
      extdb::key_insert(kKb, bt, key, r);
    }
    scope.commit();
    return r;
  };
  EXPECT_EQ(run_error_code([&] { change("refused", false); }), err::kDbIo);  // left by the error
  EXPECT_EQ(run_error_code([&] { change("refused", true); }), err::kDbIo);   // caught inside
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(texts(kKb, "c"), Texts{"before"});
    EXPECT_EQ(extdb::chain_names(kKb), Texts{"c"});
    EXPECT_TRUE(entries(kKb, bt).empty());
    EXPECT_EQ(extdb::chain_last(kKb, "c"), before);
  }
  Ref kept = change("kept", false);
  EXPECT_EQ(texts(kKb, "c"), (Texts{"before", "replaced"}));
  EXPECT_EQ(entries(kKb, bt), (Entries{{"kept", kept}}));
  // The scope's changes are flushed like any others.
  extdb::close(kKb);
  extdb::open(kKb, f, Place::in_file);
  EXPECT_EQ(texts(kKb, "c"), (Texts{"before", "replaced"}));
  EXPECT_EQ(texts(kKb, "n"), Texts{"in a new chain"});
  EXPECT_EQ(extdb::ref_bytes(kKb, kept, s), encode_term(t::s("replaced"), s));
  EXPECT_EQ(run_error_code([&] { extdb::term_replace(kKb, 999, s, t::s("x")); }), err::kBadRef);
  EXPECT_EQ(run_error_code([&] { extdb::ref_bytes(kKb, kept, entry_type()); }), err::kTermType);
}

// The step, its last key "refused", fails under each guard and leaves the
// file as it was, also once reopened; then, its last key "last", it is kept
// and the file reopened with the tree "t".
void undone_under_either_guard(const std::string& f, BtSelector& bt,
                               const std::function<void(extdb::ChangeScope::Undo, const char*)>& step,
                               const std::function<void()>& as_before) {
  using Undo = extdb::ChangeScope::Undo;
  for (Undo undo : {Undo::savepoint, Undo::additions}) {
    SCOPED_TRACE(undo == Undo::savepoint ? "savepoint" : "additions");
    EXPECT_EQ(run_error_code([&] { step(undo, "refused"); }), err::kDbIo);
    as_before();
    extdb::flush(kKb);
    extdb::close(kKb);
    extdb::open(kKb, f, Place::in_file);
    bt = extdb::bt_open(kKb, "t");
    as_before();
  }
  step(Undo::additions, "last");
  extdb::close(kKb);
  extdb::open(kKb, f, Place::in_file);
  bt = extdb::bt_open(kKb, "t");
}

// A step that only adds comes undone alike under either guard: its terms
// at either end of a chain, its new chain and type, its keys all go, the
// neighbours link to each other again, and the file holds what it held.
TEST_F(ExtDb, AStepThatOnlyAddsIsUndoneWhollyByEitherGuard) {
  using Undo = extdb::ChangeScope::Undo;
  std::string f = path("adds.dba");
  BtSelector bt = reopened_after(f, kRefuseKeys);
  TypeRef s = str_type();
  Ref before = extdb::chain_insertz(kKb, "c", s, t::s("before"));
  extdb::key_insert(kKb, bt, "old", before);
  extdb::flush(kKb);
  auto step = [&](Undo undo, const char* last_key) {
    extdb::ChangeScope scope(kKb, undo);
    Ref front = extdb::chain_inserta(kKb, "c", s, t::s("front"));
    Ref back = extdb::chain_insertz(kKb, "c", s, t::s("back"));
    extdb::chain_insertz(kKb, "n", entry_type(), e("in a new chain", 1));
    extdb::key_insert(kKb, bt, "front", front);
    extdb::key_insert_new(kKb, bt, "back", back);
    extdb::key_insert(kKb, bt, last_key, back);
    scope.commit();
  };
  auto as_before = [&] {
    EXPECT_EQ(texts(kKb, "c"), Texts{"before"});
    EXPECT_EQ(extdb::chain_first(kKb, "c"), before);
    EXPECT_EQ(extdb::chain_last(kKb, "c"), before);
    EXPECT_EQ(extdb::chain_next(kKb, before), std::nullopt);
    EXPECT_EQ(extdb::chain_prev(kKb, before), std::nullopt);
    EXPECT_EQ(extdb::chain_names(kKb), Texts{"c"});
    EXPECT_EQ(entries(kKb, bt), (Entries{{"old", before}}));
  };
  // Made again, the same step is kept: its chain and type are new once more.
  undone_under_either_guard(f, bt, step, as_before);
  EXPECT_EQ(texts(kKb, "c"), (Texts{"front", "before", "back"}));
  EXPECT_EQ(extdb::chain_names(kKb), (Texts{"c", "n"}));
  EXPECT_EQ(extdb::ref_term(kKb, *extdb::chain_first(kKb, "n"), entry_type()), e("in a new chain", 1));
  EXPECT_EQ(entries(kKb, bt).size(), 4u);

  // Any other write inside an adding step is refused, and the step undone.
  Ref back = *extdb::chain_last(kKb, "c");
  EXPECT_EQ(run_error_code([&] {
              extdb::ChangeScope scope(kKb, Undo::additions);
              extdb::chain_insertz(kKb, "c", s, t::s("more"));
              extdb::term_delete(kKb, "c", back);
            }),
            err::kDbIo);
  EXPECT_EQ(texts(kKb, "c"), (Texts{"front", "before", "back"}));
}

// An adding step may rewrite terms and take out keys (as an index group's
// head is rewritten and a key of another kind replaced): when it fails the
// old bytes and the old keys come back under either guard, also for a term
// rewritten twice and for one the step itself made.
TEST_F(ExtDb, AnAddingStepThatRewritesIsUndoneExactly) {
  using Undo = extdb::ChangeScope::Undo;
  std::string f = path("rewrites.dba");
  BtSelector bt = reopened_after(f, kRefuseKeys);
  TypeRef s = str_type();
  Ref head = extdb::chain_insertz(kKb, "c", s, t::s("head"));
  Ref other = extdb::chain_insertz(kKb, "c", entry_type(), e("other", 1));
  extdb::key_insert(kKb, bt, "head", head);
  extdb::key_insert(kKb, bt, "gone", other);
  extdb::flush(kKb);
  auto step = [&](Undo undo, const char* last_key) {
    extdb::ChangeScope scope(kKb, undo);
    Ref added = extdb::chain_insertafter(kKb, "c", s, head, t::s("added"));
    extdb::term_replace(kKb, head, s, t::s("head, once"));
    extdb::term_replace(kKb, head, s, t::s("head, twice"));
    extdb::term_replace(kKb, other, s, t::s("other, of another type"));
    extdb::term_replace(kKb, added, s, t::s("added, rewritten"));
    extdb::key_delete(kKb, bt, "gone", other);
    extdb::key_insert(kKb, bt, "gone", added);
    extdb::key_insert(kKb, bt, last_key, added);
    scope.commit();
  };
  auto as_before = [&] {
    EXPECT_EQ(extdb::ref_term(kKb, head, s), t::s("head"));
    EXPECT_EQ(extdb::ref_term(kKb, other, entry_type()), e("other", 1));
    EXPECT_EQ(extdb::chain_next(kKb, head), other);
    EXPECT_EQ(extdb::chain_prev(kKb, other), head);
    EXPECT_EQ(extdb::chain_last(kKb, "c"), other);
    EXPECT_EQ(entries(kKb, bt), (Entries{{"gone", other}, {"head", head}}));
  };
  undone_under_either_guard(f, bt, step, as_before);
  Ref added = *extdb::chain_next(kKb, head);
  EXPECT_EQ(extdb::ref_term(kKb, head, s), t::s("head, twice"));
  EXPECT_EQ(extdb::ref_term(kKb, added, s), t::s("added, rewritten"));
  EXPECT_EQ(extdb::ref_term(kKb, other, s), t::s("other, of another type"));
  EXPECT_EQ(entries(kKb, bt), (Entries{{"gone", added}, {"head", head}, {"last", added}}));
}

// Inserts after terms the same transaction inserted and relinked, and
// after a failed step that did the same: the chain reads alike by its
// links either way, and alike once reopened.
TEST_F(ExtDb, InsertsAfterNewTermsKeepTheChainLinkedBothWays) {
  std::string f = path("after.dba");
  BtSelector bt = reopened_after(f, kRefuseKeys);
  TypeRef s = str_type();
  Ref head = extdb::chain_insertz(kKb, "c", s, t::s("head"));
  extdb::chain_insertz(kKb, "c", s, t::s("tail"));
  Ref x = extdb::chain_insertafter(kKb, "c", s, head, t::s("x"));
  extdb::chain_insertafter(kKb, "c", s, head, t::s("y"));  // x's prev, head's next written again
  extdb::chain_insertafter(kKb, "c", s, head, t::s("w"));
  Ref z = extdb::chain_insertafter(kKb, "c", s, x, t::s("z"));
  EXPECT_EQ(run_error_code([&] {
              extdb::ChangeScope scope(kKb, extdb::ChangeScope::Undo::additions);
              extdb::chain_insertafter(kKb, "c", s, z, t::s("undone"));
              extdb::key_insert(kKb, bt, "refused", z);
            }),
            err::kDbIo);
  extdb::chain_insertafter(kKb, "c", s, z, t::s("after z"));
  const Texts want{"head", "w", "y", "x", "z", "after z", "tail"};
  for (int reopened = 0; reopened < 2; ++reopened) {
    SCOPED_TRACE(reopened);
    EXPECT_EQ(texts(kKb, "c"), want);
    Texts back;
    for (auto r = extdb::chain_last(kKb, "c"); r; r = extdb::chain_prev(kKb, *r))
      back.insert(back.begin(), extdb::ref_term(kKb, *r, s).as_str());
    EXPECT_EQ(back, want);
    extdb::close(kKb);
    extdb::open(kKb, f, Place::in_file);
  }
}

// A term made for the reference it gets points at itself, in a new chain
// and at the end of one, and the next term gets the reference after it.
TEST_F(ExtDb, ATermMadeForItsOwnReferencePointsAtItself) {
  extdb::create(kKb, "own", Place::in_memory);
  const TypeRef refs = TypeRef::parse("ref*");
  auto own = [&](std::string_view chain) {
    return extdb::chain_insertz_own(kKb, chain, refs, [](Ref r) { return t::l({Term::ref(r)}); });
  };
  for (const char* chain : {"new", "new", "other"}) {
    SCOPED_TRACE(chain);
    Ref r = own(chain);
    EXPECT_EQ(extdb::ref_term(kKb, r, refs), t::l({Term::ref(r)}));
    EXPECT_EQ(extdb::chain_last(kKb, chain), r);
    EXPECT_EQ(extdb::chain_insertz(kKb, "plain", str_type(), t::s("next")), r + 1);
  }
  extdb::close(kKb);
}

TEST_F(ExtDb, BadReferencesAndTypesAreErrors) {
  extdb::create(kKb, "refs", Place::in_memory);
  TypeRef s = str_type();
  Ref in_c = extdb::chain_insertz(kKb, "c", s, t::s("x"));
  Ref in_d = extdb::chain_insertz(kKb, "d", entry_type(), e("y", 1));
  struct Case {
    const char* what;
    std::function<void()> op;
    int code;
  };
  const Case cases[] = {
      {"ref 0", [&] { extdb::ref_term(kKb, 0, s); }, err::kBadRef},
      {"ref 1", [&] { extdb::ref_term(kKb, 1, s); }, err::kBadRef},
      {"never handed out", [&] { extdb::ref_term(kKb, in_d + 100, s); }, err::kBadRef},
      {"next of nothing", [&] { extdb::chain_next(kKb, 999); }, err::kBadRef},
      {"delete from another chain", [&] { extdb::term_delete(kKb, "d", in_c); }, err::kBadRef},
      {"delete from no chain", [&] { extdb::term_delete(kKb, "nochain", in_c); }, err::kBadRef},
      {"insert after a term of another chain", [&] { extdb::chain_insertafter(kKb, "c", s, in_d, t::s("z")); },
       err::kBadRef},
      {"replace nothing", [&] { extdb::term_replace(kKb, 999, s, t::s("z")); }, err::kBadRef},
      {"read by another type", [&] { extdb::ref_term(kKb, in_d, s); }, err::kTermType},
      {"read a string as a compound", [&] { extdb::ref_term(kKb, in_c, entry_type()); }, err::kTermType},
      {"enumerate by another type",
       [&] { extdb::chain_terms(kKb, "d", s, [](const Term&, Ref) { return kNext; }); }, err::kTermType},
      {"store a term not of its type", [&] { extdb::chain_insertz(kKb, "new", entry_type(), t::s("x")); },
       err::kTermType},
      {"replace by a term not of its type", [&] { extdb::term_replace(kKb, in_d, entry_type(), t::i(3)); },
       err::kTermType},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(run_error_code(c.op), c.code);
  }
  // The failed writes changed nothing.
  EXPECT_EQ(extdb::chain_names(kKb), (Texts{"c", "d"}));
  EXPECT_EQ(texts(kKb, "c"), Texts{"x"});
  EXPECT_EQ(extdb::ref_term(kKb, in_d, entry_type()), e("y", 1));
  // Symbols and strings are one stored type.
  EXPECT_EQ(extdb::ref_term(kKb, in_c, TypeRef::parse("symbol")), t::s("x"));
}

TEST_F(ExtDb, ReferencesAreUniqueAcrossChainsAndNeverReused) {
  std::string f = path("refs.dba");
  extdb::create(kKb, f, Place::in_file);
  std::set<Ref> seen;
  Ref max_ref = 0;
  auto fresh = [&](Ref r) {
    EXPECT_GE(r, 2u);
    EXPECT_GT(r, max_ref) << "references grow and are never reused";
    EXPECT_TRUE(seen.insert(r).second);
    max_ref = r;
  };
  fresh(extdb::chain_insertz(kKb, "one", str_type(), t::s("a")));
  EXPECT_EQ(max_ref, 2u);  // the first reference of a file
  fresh(extdb::chain_insertz(kKb, "two", str_type(), t::s("b")));
  Ref gone = extdb::chain_insertz(kKb, "one", str_type(), t::s("c"));
  fresh(gone);
  extdb::term_delete(kKb, "one", gone);
  fresh(extdb::chain_inserta(kKb, "three", str_type(), t::s("d")));
  extdb::chain_delete(kKb, "three");
  fresh(extdb::chain_insertz(kKb, "three", str_type(), t::s("e")));
  extdb::close(kKb);
  extdb::open(kKb, f, Place::in_file);
  fresh(extdb::chain_insertz(kKb, "two", str_type(), t::s("f")));
  EXPECT_EQ(texts(kKb, "two"), (Texts{"b", "f"}));
}

TEST_F(ExtDb, EnumerationGoesOnWhenTheCallbackChangesTheChain) {
  // What the callback does with the entry it is given, by its text.
  struct Case {
    const char* what;
    std::function<void(std::string_view text, Ref ref, std::map<std::string, Ref>& refs)> act;
    Texts delivered;
    Texts left;
  };
  TypeRef s = str_type();
  const Case cases[] = {
      // First, while the database has handed out few references.
      {"insert many behind the current one",
       [&s](std::string_view t, Ref r, auto&) {
         if (t == "a")
           for (int k = 0; k < 20; ++k) extdb::chain_insertafter(kKb, "c", s, r, t::s("new"));
       },
       {"a", "b", "c", "d"}, {"a", "new", "new", "new", "new", "new", "new", "new", "new", "new", "new", "new", "new",
                              "new", "new", "new", "new", "new", "new", "new", "new", "b", "c", "d"}},
      {"delete each one delivered", [](std::string_view, Ref r, auto&) { extdb::term_delete(kKb, "c", r); },
       {"a", "b", "c", "d"}, {}},
      {"delete every other one",
       [](std::string_view t, Ref r, auto&) {
         if (t == "a" || t == "c") extdb::term_delete(kKb, "c", r);
       },
       {"a", "b", "c", "d"}, {"b", "d"}},
      {"delete the current and the next one",
       [](std::string_view t, Ref r, auto& refs) {
         if (t == "b") {
           extdb::term_delete(kKb, "c", r);
           extdb::term_delete(kKb, "c", refs["c"]);
         }
       },
       {"a", "b", "d"}, {"a", "d"}},
      {"delete the next one, then the current one",
       [](std::string_view t, Ref r, auto& refs) {
         if (t == "a") {
           extdb::term_delete(kKb, "c", refs["b"]);
           extdb::term_delete(kKb, "c", refs["c"]);
           extdb::term_delete(kKb, "c", r);
         }
       },
       {"a", "d"}, {"d"}},
      // Terms added during the walk are not this walk's, wherever they go.
      {"insert behind the current one",
       [&s](std::string_view t, Ref r, auto&) {
         if (t == "b") extdb::chain_insertafter(kKb, "c", s, r, t::s("b2"));
       },
       {"a", "b", "c", "d"}, {"a", "b", "b2", "c", "d"}},
      {"append at every step",
       [&s](std::string_view t, Ref, auto&) { extdb::chain_insertz(kKb, "c", s, t::s(std::string(t) + "2")); },
       {"a", "b", "c", "d"}, {"a", "b", "c", "d", "a2", "b2", "c2", "d2"}},
      {"put in front and delete the next one",
       [&s](std::string_view t, Ref, auto& refs) {
         extdb::chain_inserta(kKb, "c", s, t::s(std::string(t) + "0"));
         if (t == "a") extdb::term_delete(kKb, "c", refs["b"]);
       },
       {"a", "c", "d"}, {"d0", "c0", "a0", "a", "c", "d"}},
      {"insert behind the current one and delete it again",
       [&s](std::string_view t, Ref r, auto&) {
         if (t == "b") extdb::term_delete(kKb, "c", extdb::chain_insertafter(kKb, "c", s, r, t::s("b2")));
       },
       {"a", "b", "c", "d"}, {"a", "b", "c", "d"}},
      {"flush and delete the whole chain",
       [](std::string_view t, Ref, auto&) {
         if (t == "b") {
           extdb::flush(kKb);
           extdb::chain_delete(kKb, "c");
         }
       },
       {"a", "b"}, {}},
  };
  extdb::create(kKb, path("enum.dba"), Place::in_file);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    extdb::chain_delete(kKb, "c");
    std::map<std::string, Ref> refs;
    for (const char* x : {"a", "b", "c", "d"}) refs[x] = extdb::chain_insertz(kKb, "c", s, t::s(x));
    Texts delivered;
    bool stopped = extdb::chain_terms(kKb, "c", s, [&](const Term& t, Ref r) {
      delivered.push_back(t.as_str());
      c.act(t.as_str(), r, refs);
      return kNext;
    });
    EXPECT_FALSE(stopped);
    EXPECT_EQ(delivered, c.delivered);
    EXPECT_EQ(texts(kKb, "c"), c.left);
  }
}

TEST_F(ExtDb, EnumerationStopsOnRequestAndFailsAtOnceForAnAbsentChain) {
  extdb::create(kKb, "enum", Place::in_memory);
  for (const char* x : {"a", "b", "c"}) extdb::chain_insertz(kKb, "c", str_type(), t::s(x));
  Texts got;
  EXPECT_TRUE(extdb::chain_terms(kKb, "c", str_type(), [&](const Term& t, Ref) {
    got.push_back(t.as_str());
    return t.as_str() == "b" ? kStop : kNext;
  }));
  EXPECT_EQ(got, (Texts{"a", "b"}));
  int calls = 0;
  EXPECT_FALSE(extdb::chain_terms(kKb, "C", str_type(), [&](const Term&, Ref) {
    ++calls;
    return kNext;
  }));
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(extdb::chain_names(kKb) == Texts{"c"});  // enumerating created nothing
}

// ---- B+trees -------------------------------------------------------------------------

TEST_F(ExtDb, DuplicateKeysComeBackInInsertionOrderAndKeysOrderByUnsignedBytes) {
  extdb::create(kKb, "trees", Place::in_memory);
  BtSelector bt = extdb::bt_create(kKb, "words", 20, 4);
  const std::pair<std::string, Ref> inserts[] = {
      {"b", 10}, {"\xE0\xE1", 11}, {"a", 12}, {"b", 13}, {"", 14}, {"b", 10}, {"z", 15}, {"\x7F", 16}, {"ab", 17},
  };
  for (const auto& [k, r] : inserts) extdb::key_insert(kKb, bt, k, r);
  EXPECT_EQ(entries(kKb, bt), (Entries{{"", 14}, {"a", 12}, {"ab", 17}, {"b", 10}, {"b", 13}, {"b", 10},
                                       {"z", 15}, {"\x7F", 16}, {"\xE0\xE1", 11}}));
  // All the references at once come in the same order.
  EXPECT_EQ(extdb::key_refs(kKb, bt), (std::vector<Ref>{14, 12, 17, 10, 13, 10, 15, 16, 11}));
  // Backwards as well.
  Entries back;
  for (auto r = extdb::key_last(kKb, bt); r; r = extdb::key_prev(kKb, bt)) back.push_back(*extdb::key_current(kKb, bt));
  EXPECT_EQ(back.size(), 9u);
  EXPECT_EQ(back.front(), (std::pair<std::string, Ref>{"\xE0\xE1", 11}));
  EXPECT_EQ(back.back(), (std::pair<std::string, Ref>{"", 14}));

  // Search stands on the first of the duplicates; deleting a pair takes the
  // first entry with that reference.
  EXPECT_EQ(extdb::key_search(kKb, bt, "b"), 10u);
  EXPECT_EQ(extdb::key_next(kKb, bt), 13u);
  extdb::key_delete(kKb, bt, "b", 10);
  EXPECT_TRUE(extdb::key_search_ref(kKb, bt, "b", 10));
  EXPECT_EQ(extdb::key_prev(kKb, bt), 13u);  // the later "b"/10 is what is left
  EXPECT_EQ(extdb::bt_keylen(kKb, bt), 20);
  EXPECT_EQ(extdb::bt_order(kKb, bt), 4);
}

TEST_F(ExtDb, KeysAreCutToTheKeyLengthOnInsertSearchAndDelete) {
  extdb::create(kKb, "cut", Place::in_memory);
  BtSelector bt = extdb::bt_create(kKb, "preds", 5, 4);
  extdb::key_insert(kKb, bt, "teachers", 7);
  extdb::key_insert(kKb, bt, "teach", 8);
  extdb::key_insert(kKb, bt, "tea", 9);
  EXPECT_EQ(entries(kKb, bt), (Entries{{"tea", 9}, {"teach", 7}, {"teach", 8}}));
  EXPECT_EQ(extdb::key_search(kKb, bt, "teaching"), 7u);
  EXPECT_TRUE(extdb::key_search_ref(kKb, bt, "teachable", 8));
  EXPECT_EQ(extdb::key_current(kKb, bt), (std::pair<std::string, Ref>{"teach", 8}));
  extdb::key_delete(kKb, bt, "teachers", 8);  // cut to "teach"
  extdb::key_delete(kKb, bt, "teachXYZ", 7);
  EXPECT_EQ(entries(kKb, bt), (Entries{{"tea", 9}}));
  // A shorter key is not a prefix match: "te" is absent.
  EXPECT_EQ(extdb::key_search(kKb, bt, "te"), std::nullopt);
  EXPECT_EQ(extdb::key_current(kKb, bt), (std::pair<std::string, Ref>{"tea", 9}));
}

TEST_F(ExtDb, AKeyInsertedOnlyWhenAbsentIsStoredOnceAndLeavesCursorsAsAnInsertDoes) {
  extdb::create(kKb, "once", Place::in_memory);
  BtSelector bt = extdb::bt_create(kKb, "preds", 5, 4);
  struct Case {
    const char* key;
    Ref ref;
    bool inserted;
  };
  const Case cases[] = {
      {"teach", 7, true}, {"teach", 8, false}, {"teachers", 9, false},  // cut to a key that is there
      {"tea", 10, true},  {"", 11, true},      {"", 12, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    extdb::key_first(kKb, bt);
    const auto before = extdb::key_current(kKb, bt);
    EXPECT_EQ(extdb::key_insert_new(kKb, bt, c.key, c.ref), c.inserted);
    // An insert leaves the cursor without an entry; a key already there changes nothing.
    EXPECT_EQ(extdb::key_current(kKb, bt), c.inserted ? std::nullopt : before);
  }
  EXPECT_EQ(entries(kKb, bt), (Entries{{"", 11}, {"tea", 10}, {"teach", 7}}));

  // Undone with the step it was made in, and made again afterwards.
  {
    extdb::ChangeScope change(kKb);
    EXPECT_TRUE(extdb::key_insert_new(kKb, bt, "z", 13));
  }
  EXPECT_EQ(extdb::key_search(kKb, bt, "z"), std::nullopt);
  EXPECT_TRUE(extdb::key_insert_new(kKb, bt, "z", 14));
  extdb::key_insert(kKb, bt, "z", 15);  // a plain insert keeps duplicates behind it
  EXPECT_EQ(extdb::key_refs(kKb, bt), (std::vector<Ref>{11, 10, 7, 14, 15}));
}

// A search that finds a key missing lets the next insert of that key when
// new skip its own look-up, and a key found there is not looked up again;
// whatever changed the tree in between (the key stored meanwhile, taken
// out, a step undone) makes it look again.
TEST_F(ExtDb, AKeyKnownMissingOrThereIsLookedUpAgainOnceTheTreeChanged) {
  extdb::create(kKb, "missing", Place::in_memory);
  BtSelector bt = extdb::bt_create(kKb, "t", 5, 4);
  BtSelector other = extdb::bt_create(kKb, "u", 5, 4);
  extdb::key_insert(kKb, bt, "kept", 1);
  auto missing = [&](const char* key) { EXPECT_EQ(extdb::key_search(kKb, bt, key), std::nullopt); };
  struct Case {
    const char* key;              // stored when new after the steps
    std::function<void()> steps;  // the search that finds it missing, and what comes after
    bool inserted;
  };
  const Case cases[] = {
      {"new", [&] { missing("new"); }, true},
      {"twice", [&] { missing("twice"), extdb::key_insert(kKb, bt, "twice", 2); }, false},
      {"apart", [&] { missing("apart"), extdb::key_insert_new(kKb, other, "apart", 3); }, true},
      {"teachers", [&] { missing("teachers"), extdb::key_insert(kKb, bt, "teach", 4); }, false},  // both cut
      {"kept",
       [&] {
         extdb::ChangeScope undone(kKb);
         extdb::key_delete(kKb, bt, "kept", 1);
         missing("kept");
       },
       false},
      // A key found there and taken out since is stored again.
      {"gone",
       [&] {
         EXPECT_TRUE(extdb::key_insert_new(kKb, bt, "gone", 5));
         EXPECT_FALSE(extdb::key_insert_new(kKb, bt, "gone", 6));
         extdb::key_delete(kKb, bt, "gone", 5);
       },
       true},
      {"undo",
       [&] {
         extdb::ChangeScope undone(kKb);
         EXPECT_TRUE(extdb::key_insert_new(kKb, bt, "undo", 7));
         EXPECT_FALSE(extdb::key_insert_new(kKb, bt, "undo", 8));
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    c.steps();
    EXPECT_EQ(extdb::key_insert_new(kKb, bt, c.key, 9), c.inserted);
  }
  EXPECT_EQ(entries(kKb, bt), (Entries{{"apart", 9}, {"gone", 9}, {"kept", 1}, {"new", 9}, {"teach", 4}, {"twice", 2},
                                       {"undo", 9}}));
  EXPECT_EQ(entries(kKb, other), (Entries{{"apart", 3}}));
}

TEST_F(ExtDb, CursorStatesAtTheEndsAndAfterWrites) {
  extdb::create(kKb, "cursor", Place::in_memory);
  BtSelector bt = extdb::bt_create(kKb, "t", 10, 4);
  using extdb::key_current, extdb::key_next, extdb::key_prev, extdb::key_first, extdb::key_last, extdb::key_search;

  // Empty tree: everything fails.
  EXPECT_EQ(key_first(kKb, bt), std::nullopt);
  EXPECT_EQ(key_last(kKb, bt), std::nullopt);
  EXPECT_EQ(key_next(kKb, bt), std::nullopt);
  EXPECT_EQ(key_prev(kKb, bt), std::nullopt);
  EXPECT_EQ(key_current(kKb, bt), std::nullopt);

  for (auto [k, r] : {std::pair<const char*, Ref>{"b", 2}, {"d", 4}, {"f", 6}}) extdb::key_insert(kKb, bt, k, r);
  // Past the end, and back.
  EXPECT_EQ(key_last(kKb, bt), 6u);
  EXPECT_EQ(key_next(kKb, bt), std::nullopt);
  EXPECT_EQ(key_current(kKb, bt), std::nullopt);
  EXPECT_EQ(key_next(kKb, bt), std::nullopt);
  EXPECT_EQ(key_prev(kKb, bt), 6u);
  // Before the start, and forward.
  EXPECT_EQ(key_first(kKb, bt), 2u);
  EXPECT_EQ(key_prev(kKb, bt), std::nullopt);
  EXPECT_EQ(key_current(kKb, bt), std::nullopt);
  EXPECT_EQ(key_prev(kKb, bt), std::nullopt);
  EXPECT_EQ(key_next(kKb, bt), 2u);

  // A failed search stands on the next greater key, or past the end.
  EXPECT_EQ(key_search(kKb, bt, "c"), std::nullopt);
  EXPECT_EQ(key_current(kKb, bt), (std::pair<std::string, Ref>{"d", 4}));
  EXPECT_EQ(key_search(kKb, bt, "a"), std::nullopt);
  EXPECT_EQ(key_current(kKb, bt), (std::pair<std::string, Ref>{"b", 2}));
  EXPECT_EQ(key_search(kKb, bt, "g"), std::nullopt);
  EXPECT_EQ(key_current(kKb, bt), std::nullopt);
  EXPECT_EQ(key_prev(kKb, bt), 6u);
  // A failed search for a pair leaves no current entry.
  EXPECT_FALSE(extdb::key_search_ref(kKb, bt, "d", 5));
  EXPECT_EQ(key_current(kKb, bt), std::nullopt);
  EXPECT_EQ(key_next(kKb, bt), 2u);

  // After any write: no current entry, next gives the first, prev fails.
  struct Write {
    const char* what;
    std::function<void()> op;
    Ref first;  // afterwards
  };
  const Write writes[] = {
      {"insert", [&] { extdb::key_insert(kKb, bt, "e", 5); }, 2},
      {"delete", [&] { extdb::key_delete(kKb, bt, "e", 5); }, 2},
      {"insert before the cursor", [&] { extdb::key_insert(kKb, bt, "a", 1); }, 1},
  };
  for (const Write& w : writes) {
    SCOPED_TRACE(w.what);
    ASSERT_EQ(key_search(kKb, bt, "d"), 4u);
    w.op();
    EXPECT_EQ(key_current(kKb, bt), std::nullopt);
    EXPECT_EQ(key_prev(kKb, bt), std::nullopt);
    EXPECT_EQ(key_current(kKb, bt), std::nullopt);
    EXPECT_EQ(key_next(kKb, bt), w.first);
  }

  // Every selector open on the tree loses its place; other trees keep theirs.
  BtSelector same = extdb::bt_open(kKb, "t");
  BtSelector other = extdb::bt_create(kKb, "u", 10, 4);
  extdb::key_insert(kKb, other, "x", 9);
  ASSERT_EQ(key_search(kKb, same, "f"), 6u);
  ASSERT_EQ(key_first(kKb, other), 9u);
  extdb::key_insert(kKb, bt, "c", 3);
  EXPECT_EQ(key_current(kKb, same), std::nullopt);
  EXPECT_EQ(key_current(kKb, other), (std::pair<std::string, Ref>{"x", 9}));
}

TEST_F(ExtDb, CursorsKeepTheirPlaceThroughOtherWork) {
  extdb::create(kKb, path("walk.dba"), Place::in_file);
  BtSelector bt = extdb::bt_create(kKb, "t", 10, 4);
  BtSelector other = extdb::bt_create(kKb, "u", 10, 4);
  for (Ref r = 2; r < 12; ++r) extdb::key_insert(kKb, bt, std::string(1, static_cast<char>('a' + r - 2)), r);
  BtSelector second = extdb::bt_open(kKb, "t");
  auto key_at = [](BtSelector b) { return extdb::key_current(kKb, b)->first; };

  // An operation, then the key the cursor of `bt` stands on.
  struct Step {
    const char* what;
    std::function<void()> op;
    const char* key;
  };
  const Step steps[] = {
      {"first", [&] { extdb::key_first(kKb, bt); }, "a"},
      {"next", [&] { extdb::key_next(kKb, bt); }, "b"},
      {"next", [&] { extdb::key_next(kKb, bt); }, "c"},
      {"write to another tree, next", [&] { extdb::key_insert(kKb, other, "x", 2); extdb::key_next(kKb, bt); }, "d"},
      {"flush, next", [&] { extdb::flush(kKb); extdb::key_next(kKb, bt); }, "e"},
      {"prev", [&] { extdb::key_prev(kKb, bt); }, "d"},
      {"prev", [&] { extdb::key_prev(kKb, bt); }, "c"},
      {"chain write, next", [&] { extdb::chain_insertz(kKb, "c", str_type(), t::s("x")); extdb::key_next(kKb, bt); }, "d"},
      {"the other selector walks on its own",
       [&] {
         extdb::key_last(kKb, second);
         extdb::key_prev(kKb, second);
         extdb::key_next(kKb, bt);
         EXPECT_EQ(key_at(second), "i");
       },
       "e"},
      {"search, next", [&] { extdb::key_search(kKb, bt, "g"); extdb::key_next(kKb, bt); }, "h"},
      {"search a pair, prev", [&] { extdb::key_search_ref(kKb, bt, "b", 3); extdb::key_prev(kKb, bt); }, "a"},
      {"every reference read, next",
       [&] {
         EXPECT_EQ(extdb::key_refs(kKb, bt).size(), 10u);
         extdb::key_next(kKb, bt);
       },
       "b"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.op();
    ASSERT_TRUE(extdb::key_current(kKb, bt));
    EXPECT_EQ(key_at(bt), s.key);
  }
  // A full walk after all that still sees every entry once.
  EXPECT_EQ(entries(kKb, second).size(), 10u);
}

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

// A pair found once is found again without a search while it stays; every
// way of taking its entry out makes the next search look again.
// A pair or a key found is remembered for the next search; not once it is gone.
TEST_F(ExtDb, APairFoundIsNotFoundOnceItsEntryIsGone) {
  struct Way {
    const char* what;
    std::function<void(BtSelector)> take_out;  // the pair ("pear", 7) was inserted since the last flush
  };
  const Way ways[] = {
      {"deleted", [](BtSelector bt) { extdb::key_delete(kKb, bt, "pear", 7); }},
      {"a group undone",
       [](BtSelector bt) {
         // Found inside the group, which then goes.
         extdb::ChangeScope group(kKb);
         extdb::key_insert(kKb, bt, "pear", 8);
         EXPECT_TRUE(extdb::key_search_ref(kKb, bt, "pear", 8));
         extdb::key_insert(kKb, bt, "plum", 9);
         EXPECT_EQ(extdb::key_search(kKb, bt, "plum"), Ref{9});
       }},
      {"the transaction lost", [](BtSelector) { extdb::discard(kKb); }},
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(w.what);
    extdb::create(kKb, path("pairs.dba"), Place::in_file);
    BtSelector bt = extdb::bt_create(kKb, "words", 5, 4);
    extdb::flush(kKb);
    extdb::key_insert(kKb, bt, "pear", 7);
    EXPECT_TRUE(extdb::key_search_ref(kKb, bt, "pear", 7));
    EXPECT_EQ(extdb::key_search(kKb, bt, "pear"), Ref{7});
    w.take_out(bt);
    if (!extdb::is_open(kKb)) {
      extdb::open(kKb, path("pairs.dba"), Place::in_file);
      bt = extdb::bt_open(kKb, "words");
    }
    EXPECT_FALSE(extdb::key_search_ref(kKb, bt, "pear", 8));
    EXPECT_EQ(extdb::key_search_ref(kKb, bt, "pear", 7), std::string_view(w.what) == "a group undone");
    EXPECT_EQ(extdb::key_search(kKb, bt, "pear").has_value(), std::string_view(w.what) == "a group undone");
    EXPECT_FALSE(extdb::key_search(kKb, bt, "plum"));
    extdb::close(kKb);
  }
}

// The two numbers the SQL gives of a closed file.
std::pair<int, int> file_numbers(const std::string& f, const char* sql) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(f.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_step(st), SQLITE_ROW);
  std::pair<int, int> out{sqlite3_column_int(st, 0), sqlite3_column_int(st, 1)};
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

// The count of packed terms in a closed file and its format number.
std::pair<int, int> packed_rows(const std::string& f) {
  return file_numbers(f, "SELECT (SELECT count(*) FROM terms WHERE type < 0), (SELECT value FROM meta WHERE key = 'format')");
}

// Terms of a database told to pack them are kept packed where that makes
// them shorter, and every read gives them as they were stored. The
// dictionary is the file's, from the first call on; packing undone with its
// step leaves the file as it was.
TEST_F(ExtDb, PackedTermsReadBackAsStoredByEveryRead) {
  const TypeRef s = str_type();
  const std::string fox = "the quick brown fox jumps over the lazy dog";
  const std::string dict = encode_term(t::s(fox), s);
  const std::string f = path("packed.dba");
  extdb::create(kKb, f, Place::in_file);
  Texts want = {fox + ", stored before packing"};
  const Ref first = extdb::chain_insertz(kKb, "c", s, t::s(want[0]));
  EXPECT_THROW(
      {
        extdb::ChangeScope group(kKb);
        extdb::pack_terms(kKb, dict);
        extdb::chain_insertz(kKb, "c", s, t::s(fox + " in a group undone"));
        extdb::bt_delete(kKb, "none such");
      },
      RunError);
  want.push_back(fox + ", after the group");
  extdb::chain_insertz(kKb, "c", s, t::s(want.back()));
  extdb::close(kKb);
  EXPECT_EQ(packed_rows(f), std::pair(0, 2));

  extdb::open(kKb, f, Place::in_file);
  extdb::pack_terms(kKb, dict);
  for (const std::string& text : {fox + " and over the lazy dog again", std::string("ox"), fox}) {
    want.push_back(text);
    extdb::chain_insertz(kKb, "c", s, t::s(text));
  }
  want[0] = "replaced: " + fox;
  extdb::term_replace(kKb, first, s, t::s(want[0]));
  extdb::pack_terms(kKb, encode_term(t::s("another dictionary, not looked at"), s));
  want.push_back(fox + ", stored last");
  const Ref last = extdb::chain_insertz(kKb, "c", s, t::s(want.back()));
  const Ref entry = extdb::chain_insertz(kKb, "e", entry_type(), e(fox, 7));

  // Every read: the walk, each term and its bytes by reference, a scan.
  auto reads = [&](DbSelector sel) {
    EXPECT_EQ(texts(sel, "c"), want);
    std::vector<Ref> refs;
    for (auto r = extdb::chain_first(sel, "c"); r; r = extdb::chain_next(sel, *r)) refs.push_back(*r);
    ASSERT_EQ(refs.size(), want.size());
    for (std::size_t k = 0; k < refs.size(); ++k) {
      EXPECT_EQ(extdb::ref_term(sel, refs[k], s), t::s(want[k]));
      EXPECT_EQ(extdb::ref_bytes(sel, refs[k], s), encode_term(t::s(want[k]), s));
    }
    std::size_t k = 1;
    extdb::chain_scan(sel, refs[0], true, s, [&](Ref r, std::optional<std::string_view> bytes) {
      EXPECT_EQ(r, refs[k]);
      EXPECT_EQ(bytes, std::optional<std::string_view>(encode_term(t::s(want[k]), s)));
      ++k;
      return kNext;
    });
    EXPECT_EQ(k, refs.size());
    EXPECT_EQ(extdb::ref_term(sel, entry, entry_type()), e(fox, 7));
    EXPECT_EQ(run_error_code([&] { extdb::ref_term(sel, last, entry_type()); }), err::kTermType);
  };
  reads(kKb);
  extdb::close(kKb);
  // The long texts and the entry: "ox" would be no shorter.
  EXPECT_EQ(packed_rows(f), std::pair(5, 3));
  extdb::open(kKb, f, Place::in_file);  // read with the file's dictionary, not told to pack
  reads(kKb);
  extdb::close(kKb);
  const std::string copy = path("packed copy.dba");
  fs::copy_file(f, copy);
  extdb::open_copy(kTmp, copy, "packed");
  reads(kTmp);
  extdb::close(kTmp);

  // Bytes that do not unpack are a damaged term, not a wrong one.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(f.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, ("UPDATE terms SET data = x'ff00' WHERE ref = " + std::to_string(last)).c_str(), nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  extdb::open(kKb, f, Place::in_file);
  EXPECT_EQ(run_error_code([&] { extdb::ref_term(kKb, last, s); }), err::kDbDamaged);
}

// A tree that packs its keys gives every read that a tree that does not
// gives for the same work: keys with runs of spaces anywhere, before bytes
// below and above the space, at the end, alone; duplicates; keys cut to the
// key length; prefixes that end in spaces or not; and after a reopen.
TEST_F(ExtDb, ATreeThatPacksItsKeysReadsAsOneThatDoesNot) {
  const std::vector<std::pair<std::string, Ref>> inserts = {
      {"  pear     5", 5}, {"  pear    12", 12}, {" apple     3", 3}, {"pear", 7},       {"pear ", 8},
      {"pear  x", 9},     {"pear\x01", 10},      {"pear \x01", 11},   {"pear  \x01", 13}, {"", 14},
      {" ", 15},          {"   ", 16},          {"a b c", 17},       {"a  b", 18},       {"a   b", 19},
      {"\x1f  x", 20},    {"  \xe0", 21},       {"z", 22},           {"pear", 23},       {"  pear     5", 24},
      {"  very long key, cut", 25}, {"            ", 26}, {"\xff \xff", 27},
      {std::string("a\0 b", 4), 28}, {std::string("\0  \0", 5), 29}};
  const std::vector<std::string> prefixes = {"",     " ",     "  ",   "   ",    "  p",    "  pear ", "pear",
                                             "pear ", "pear  ", "a",   "a ",     "a  ",    "\x1f",    "  very long key, cut off",
                                             std::string("a\0", 2), std::string("\0 ", 2)};
  const std::string packed_file = path("packed keys.dba"), plain_file = path("plain keys.dba");
  extdb::create(kKb, packed_file, Place::in_file);
  extdb::create(kTmp, plain_file, Place::in_file);
  BtSelector packed = extdb::bt_create(kKb, "keys", 12, 4);
  extdb::bt_pack_keys(kKb, packed);
  BtSelector plain = extdb::bt_create(kTmp, "keys", 12, 4);
  for (const auto& [key, ref] : inserts) {
    extdb::key_insert(kKb, packed, key, ref);
    extdb::key_insert(kTmp, plain, key, ref);
  }
  // Every read, as text.
  auto reads = [&](DbSelector sel, BtSelector bt) {
    std::string out;
    for (const auto& [key, ref] : entries(sel, bt)) out += "[" + key + "]" + std::to_string(ref) + " ";
    out += "\nback:";
    for (auto r = extdb::key_last(sel, bt); r; r = extdb::key_prev(sel, bt))
      out += " [" + extdb::key_current(sel, bt)->first + "]" + std::to_string(*r);
    for (const auto& [key, ref] : inserts) {
      out += "\n[" + key + "] " + std::to_string(extdb::key_search(sel, bt, key).value_or(0));
      out += " " + std::to_string(extdb::key_search_ref(sel, bt, key, ref));
      if (auto c = extdb::key_current(sel, bt)) out += " at [" + c->first + "]";
      for (const auto& e : extdb::key_entries(sel, bt, key, 10)) out += " " + std::to_string(e.position) + ":" + std::to_string(e.ref);
      for (std::int64_t position : extdb::key_ref_positions(sel, bt, key, ref)) out += " @" + std::to_string(position);
    }
    for (const std::string& prefix : prefixes) {
      out += "\nprefix [" + prefix + "]";
      for (Ref r : extdb::key_prefix_refs(sel, bt, prefix, 100)) out += " " + std::to_string(r);
    }
    return out;
  };
  const std::string want = reads(kTmp, plain);
  EXPECT_EQ(reads(kKb, packed), want);
  for (const auto& [key, ref] : {std::pair<std::string, Ref>{"pear ", 8}, {"   ", 16}, {"  pear     5", 5}}) {
    extdb::key_delete(kKb, packed, key, ref);
    extdb::key_delete(kTmp, plain, key, ref);
  }
  const std::string after = reads(kTmp, plain);
  EXPECT_EQ(reads(kKb, packed), after);
  EXPECT_TRUE(run_error_detail([&] { extdb::key_delete(kKb, packed, "pear ", 8); })
                  .ends_with(": the B+tree holds no key \"pear \" with 8"));
  // Only an empty tree, of keys short enough, packs them.
  EXPECT_EQ(run_error_code([&] { extdb::bt_pack_keys(kTmp, plain); }), err::kBadTree);
  EXPECT_EQ(run_error_code([&] { extdb::bt_pack_keys(kTmp, extdb::bt_create(kTmp, "long keys", 128, 4)); }), err::kBadTree);
  extdb::close(kKb);
  extdb::close(kTmp);
  // Padded keys take less room (single spaces take more).
  const char* padded = "SELECT sum(length(key)), 0 FROM keys WHERE ref IN (3, 12, 26)";
  EXPECT_LT(file_numbers(packed_file, padded).first, file_numbers(plain_file, padded).first * 3 / 4);
  extdb::open(kKb, packed_file, Place::in_file);
  EXPECT_EQ(reads(kKb, extdb::bt_open(kKb, "keys")), after);
}

// A file as the program wrote it before trees could go without the index by
// reference: two trees, every entry indexed, no word of it in the trees table.
void make_earlier_file(const std::string& f) {
  extdb::create(DbSelector::kb, f, Place::in_file);
  BtSelector w = extdb::bt_create(DbSelector::kb, "words", 5, 4);
  BtSelector rt = extdb::bt_create(DbSelector::kb, "refs", 25, 4);
  for (const auto& [k, ref] : {std::pair{"pear", 5}, {"apple", 3}, {"pear", 4}, {"pear", 5}})
    extdb::key_insert(DbSelector::kb, w, k, ref);
  for (const auto& [k, ref] : {std::pair{"  pear~5", 5}, {"  pear~4", 4}, {" apple~3", 3}})
    extdb::key_insert(DbSelector::kb, rt, k, ref);
  extdb::close(DbSelector::kb);
  lumden::testing::to_earlier_format(f);
}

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

TEST_F(ExtDb, DeletingAPairTheTreeDoesNotHoldIsError1324) {
  extdb::create(kKb, "del", Place::in_memory);
  BtSelector bt = extdb::bt_create(kKb, "t", 10, 4);
  extdb::key_insert(kKb, bt, "word", 5);
  ASSERT_EQ(key_search(kKb, bt, "word"), 5u);  // unqualified: found through its arguments
  EXPECT_EQ(run_error_code([&] { extdb::key_delete(kKb, bt, "word", 6); }), 1324);
  EXPECT_EQ(run_error_code([&] { extdb::key_delete(kKb, bt, "other", 5); }), 1324);
  EXPECT_EQ(err::kKeyNotFound, 1324);
  EXPECT_EQ(entries(kKb, bt), (Entries{{"word", 5}}));
  extdb::key_delete(kKb, bt, "word", 5);
  EXPECT_EQ(run_error_code([&] { extdb::key_delete(kKb, bt, "word", 5); }), 1324);
}

TEST_F(ExtDb, TreesAreCreatedOpenedListedAndDeletedByName) {
  extdb::create(kKb, path("trees.dba"), Place::in_file);
  BtSelector preds = extdb::bt_create(kKb, "preds", 15, 4);
  extdb::bt_create(kKb, "refs", 25, 4);
  extdb::bt_create(kKb, "chainn", 30, 3);
  extdb::key_insert(kKb, preds, "like", 2);
  EXPECT_EQ(extdb::bt_names(kKb), (Texts{"preds", "refs", "chainn"}));
  EXPECT_EQ(run_error_code([] { extdb::bt_create(kKb, "refs", 10, 4); }), err::kTreeExists);
  EXPECT_EQ(run_error_code([] { extdb::bt_open(kKb, "objs"); }), err::kNoSuchTree);
  EXPECT_EQ(run_error_code([] { extdb::bt_delete(kKb, "objs"); }), err::kNoSuchTree);
  EXPECT_EQ(run_error_code([] { extdb::bt_create(kKb, "bad", 0, 4); }), err::kBadTree);

  extdb::close(kKb);
  extdb::open(kKb, path("trees.dba"), Place::in_file);
  BtSelector chainn = extdb::bt_open(kKb, "chainn");
  EXPECT_EQ(extdb::bt_keylen(kKb, chainn), 30);
  EXPECT_EQ(extdb::bt_order(kKb, chainn), 3);
  BtSelector p = extdb::bt_open(kKb, "preds");
  EXPECT_EQ(entries(kKb, p), (Entries{{"like", 2}}));

  extdb::bt_delete(kKb, "preds");
  EXPECT_EQ(extdb::bt_names(kKb), (Texts{"refs", "chainn"}));
  EXPECT_EQ(run_error_code([&] { extdb::key_first(kKb, p); }), err::kBadTree);
  // A tree created again under the name starts empty.
  BtSelector fresh = extdb::bt_create(kKb, "preds", 15, 4);
  EXPECT_EQ(extdb::key_first(kKb, fresh), std::nullopt);
  EXPECT_EQ(extdb::bt_names(kKb), (Texts{"refs", "chainn", "preds"}));
}

TEST_F(ExtDb, StaleTreeSelectorsAreErrorsNotAccidents) {
  extdb::create(kKb, "stale", Place::in_memory);
  extdb::create(kTmp, "stale2", Place::in_memory);
  BtSelector bt = extdb::bt_create(kKb, "t", 10, 4);
  BtSelector other = extdb::bt_create(kTmp, "t", 10, 4);
  extdb::key_insert(kKb, bt, "k", 2);
  EXPECT_NE(bt, other);
  // A selector of another database.
  EXPECT_EQ(run_error_code([&] { extdb::key_first(kTmp, bt); }), err::kBadTree);
  EXPECT_EQ(run_error_code([&] { extdb::key_first(kKb, BtSelector{}); }), err::kBadTree);

  extdb::bt_close(kKb, bt);
  const std::function<void(BtSelector)> uses[] = {
      [](BtSelector b) { extdb::key_insert(kKb, b, "k", 3); },
      [](BtSelector b) { extdb::key_delete(kKb, b, "k", 2); },
      [](BtSelector b) { extdb::key_search(kKb, b, "k"); },
      [](BtSelector b) { extdb::key_next(kKb, b); },
      [](BtSelector b) { extdb::key_current(kKb, b); },
      [](BtSelector b) { extdb::bt_keylen(kKb, b); },
      [](BtSelector b) { extdb::bt_close(kKb, b); },
  };
  for (const auto& use : uses) EXPECT_EQ(run_error_code([&] { use(bt); }), err::kBadTree);

  // Closing the database makes its selectors stale too, also after reopening.
  BtSelector again = extdb::bt_open(kKb, "t");
  extdb::close(kKb);
  for (const auto& use : uses) EXPECT_EQ(run_error_code([&] { use(again); }), err::kBadTree);
  extdb::open(kKb, "stale", Place::in_memory);
  for (const auto& use : uses) EXPECT_EQ(run_error_code([&] { use(again); }), err::kBadTree);
  BtSelector now = extdb::bt_open(kKb, "t");
  EXPECT_NE(now, again);
  EXPECT_EQ(extdb::key_first(kKb, now), 2u);
}

// ---- Copies ------------------------------------------------------------------------

namespace {

// Fills a database with two chains and two trees.
void fill(DbSelector sel) {
  Ref r = extdb::chain_insertz(sel, "general", entry_type(), e("\xEA\xEE\xF2", 1));
  extdb::chain_insertz(sel, "general", entry_type(), t::f("textdb_rule", {e("h", 2), t::l({e("b1", 3), e("b2", 4)})}));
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
    TypeRef type = c == "chains" ? str_type() : entry_type();
    extdb::chain_terms(sel, c, type, [&](const Term& t, Ref r) {
      out += " " + ref_text(r) + "=" + term_text(t);
      return kNext;
    });
    out += "\n";
  }
  for (const std::string& name : extdb::bt_names(sel)) {
    BtSelector bt = extdb::bt_open(sel, name);
    out += "tree " + name + " " + std::to_string(extdb::bt_keylen(sel, bt)) + "/" +
           std::to_string(extdb::bt_order(sel, bt)) + ":";
    for (auto r = extdb::key_first(sel, bt); r; r = extdb::key_next(sel, bt))
      out += " " + extdb::key_current(sel, bt)->first + "=" + ref_text(*r);
    out += "\n";
    extdb::bt_close(sel, bt);
  }
  return out;
}

}  // namespace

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

// ---- Durability -----------------------------------------------------------------------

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
        Ref r = extdb::chain_insertz(kKb, "c", entry_type(), e("flushed", k));
        extdb::key_insert(kKb, bt, "k" + std::to_string(k), r);
      }
      extdb::flush(kKb);
      extdb::chain_delete(kKb, "c");  // undone by the crash
      std::string big(c.text_size, 'u');
      std::optional<extdb::OnePass> pass;
      if (c.one_pass) pass.emplace(kKb);
      for (int k = 0; k < c.unflushed; ++k) {
        Ref r = extdb::chain_insertz(kKb, "c2", entry_type(), e(big, k));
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
      EXPECT_EQ(t, e("flushed", n));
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
    EXPECT_EQ(extdb::chain_insertz(kKb, "c", entry_type(), e("next", 0)), 102u);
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
    for (int k = 0; k < 10; ++k) extdb::chain_insertz(kKb, "c", entry_type(), e("flushed", k));
    extdb::flush(kKb);
    extdb::chain_delete(kKb, "c");
    const std::string big(2000, 'u');
    // More rows than the page cache holds, so that pages go into the file
    // before the kill.
    for (int k = 0; k < 20000; ++k) extdb::chain_insertz(kKb, "c2", entry_type(), e(big, k));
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
  EXPECT_EQ(terms.back(), e("flushed", 9));
  EXPECT_FALSE(fs::exists(f + "-journal"));
}

// ---- Damaged files, failed changes, plain error texts -------------------------------

namespace {

// Runs SQL on a closed database file, as another program (or a bad disk) would.
void raw_sql(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* msg = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg);
  EXPECT_EQ(rc, SQLITE_OK) << (msg ? msg : "") << " in " << sql;
  sqlite3_free(msg);
  sqlite3_close(db);
}

}  // namespace

TEST_F(ExtDb, ChainLinksThatLoopEndEveryWalkWithAnError) {
  struct Damage {
    const char* what;
    const char* sql;  // $a..$d: the terms of chain c in order; $o: a term of chain o
  };
  const Damage damages[] = {
      {"the last links to the first", "UPDATE terms SET next = $a WHERE ref = $d"},
      {"a ring whose links agree", "UPDATE terms SET next = $a WHERE ref = $d; UPDATE terms SET prev = $d WHERE ref = $a"},
      {"a term links back to the one before", "UPDATE terms SET next = $b WHERE ref = $c"},
      {"two terms in a ring of their own",
       "UPDATE terms SET next = $c WHERE ref = $d; UPDATE terms SET prev = $d WHERE ref = $c"},
      {"a link to no term", "UPDATE terms SET next = 999 WHERE ref = $c"},
      {"a link into another chain", "UPDATE terms SET next = $o WHERE ref = $b"},
  };
  using Walk = std::function<void()>;
  TypeRef s = str_type();
  const std::pair<const char*, Walk> walks[] = {
      {"chain_terms", [&] { texts(kKb, "c"); }},
      {"chain_terms deleting each term",
       [&] { extdb::chain_terms(kKb, "c", s, [](const Term&, Ref r) { return extdb::term_delete(kKb, "c", r), kNext; }); }},
      {"chain_terms adding at each term",
       [&] {
         extdb::chain_terms(kKb, "c", s, [&](const Term&, Ref) { return extdb::chain_insertz(kKb, "c", s, t::s("n")), kNext; });
       }},
      {"chain_next",
       [] {
         for (auto r = extdb::chain_first(kKb, "c"); r; r = extdb::chain_next(kKb, *r)) {
         }
       }},
      {"chain_prev",
       [] {
         for (auto r = extdb::chain_last(kKb, "c"); r; r = extdb::chain_prev(kKb, *r)) {
         }
       }},
      {"chain_delete", [] { extdb::chain_delete(kKb, "c"); }},
  };
  std::string f = path("damaged.dba");
  // Writes the chains, damages the file, opens it again; gives the references.
  auto damaged = [&](const Damage& d) {
    extdb::create(kKb, f, Place::in_file);
    std::map<std::string, Ref> refs;
    for (const char* x : {"a", "b", "c", "d"}) refs[x] = extdb::chain_insertz(kKb, "c", s, t::s(x));
    refs["o"] = extdb::chain_insertz(kKb, "o", s, t::s("o"));
    extdb::close(kKb);
    std::string sql = d.sql;
    for (const auto& [name, ref] : refs) {
      for (std::size_t at; (at = sql.find("$" + name)) != std::string::npos;)
        sql.replace(at, name.size() + 1, std::to_string(ref));
    }
    raw_sql(f, sql);
    extdb::open(kKb, f, Place::in_file);
    return refs;
  };
  for (const Damage& d : damages) {
    for (const auto& [walk_name, walk] : walks) {
      SCOPED_TRACE(std::string(d.what) + ", " + walk_name);
      std::map<std::string, Ref> refs = damaged(d);
      // A walk along a chain that only loops one way may end: the other way it must not go on for ever.
      try {
        walk();
      } catch (const RunError& e) {
        EXPECT_EQ(e.code(), err::kDbDamaged) << e.what();
        EXPECT_NE(e.detail().find("chain \"c\""), std::string::npos) << e.detail();
        EXPECT_EQ(e.detail().find("lost"), std::string::npos) << e.detail();
      }
      // A failed chain_delete undid itself: every term it reached is still there.
      if (std::string_view(walk_name) == "chain_delete") {
        EXPECT_EQ(extdb::ref_term(kKb, refs["a"], s), t::s("a"));
      }
      extdb::close(kKb);
    }
  }
  // Forward walks from the start meet every loop above.
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    damaged(d);
    EXPECT_EQ(run_error_code([&] { texts(kKb, "c"); }), err::kDbDamaged);
    EXPECT_EQ(run_error_code([] {
                for (auto r = extdb::chain_first(kKb, "c"); r; r = extdb::chain_next(kKb, *r)) {
                }
              }),
              err::kDbDamaged);
    EXPECT_EQ(run_error_code([] { extdb::chain_delete(kKb, "c"); }), err::kDbDamaged);
    extdb::close(kKb);
  }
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

TEST_F(ExtDb, AFailedChangeUndoesItselfAndNothingElse) {
  std::string f = path("refusing.dba");
  // The file refuses terms of one chain and one key, as a full disk would refuse a write.
  BtSelector bt = reopened_after(
      f,
      "CREATE TRIGGER refuse_terms BEFORE INSERT ON terms WHEN NEW.chain IN "
      "(SELECT id FROM chains WHERE CAST(name AS TEXT) = 'refused') BEGIN SELECT RAISE(ABORT, 'refused'); END;"
      "CREATE TRIGGER refuse_keys BEFORE INSERT ON keys WHEN CAST(NEW.key AS TEXT) = 'refused' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  TypeRef s = str_type();
  Ref a = extdb::chain_insertz(kKb, "c", s, t::s("a"));
  extdb::flush(kKb);
  // Not flushed yet, and kept through the failures below.
  Ref b = extdb::chain_insertz(kKb, "c", s, t::s("b"));
  extdb::key_insert(kKb, bt, "kept", b);
  extdb::term_delete(kKb, "c", a);

  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"a new chain whose first term is refused", [&] { extdb::chain_insertz(kKb, "refused", entry_type(), e("x", 1)); }},
      {"at the front of a new chain", [&] { extdb::chain_inserta(kKb, "refused", s, t::s("x")); }},
      {"a refused key", [&] { extdb::key_insert(kKb, bt, "refused", b); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.change();
      ADD_FAILURE() << "no error";
    } catch (const RunError& err) {
      EXPECT_EQ(err.code(), err::kDbIo);
      EXPECT_NE(err.detail().find("refused"), std::string::npos) << err.detail();
      EXPECT_EQ(err.detail().find("lost"), std::string::npos) << err.detail();
    }
    EXPECT_EQ(extdb::chain_names(kKb), Texts{"c"});
    EXPECT_EQ(texts(kKb, "c"), Texts{"b"});
    EXPECT_EQ(entries(kKb, bt), (Entries{{"kept", b}}));
  }
  // Work goes on where it was: the refused term's reference is handed out again, no other.
  Ref next = extdb::chain_insertz(kKb, "c", s, t::s("c"));
  EXPECT_EQ(next, b + 1);
  extdb::close(kKb);
  extdb::open(kKb, f, Place::in_file);
  EXPECT_EQ(texts(kKb, "c"), (Texts{"b", "c"}));
  EXPECT_EQ(extdb::chain_last(kKb, "c"), next);
  EXPECT_EQ(entries(kKb, extdb::bt_open(kKb, "t")), (Entries{{"kept", b}}));
}

// An append whose second write fails, the link from the chain's last term:
// the new term goes again, the chain is as it was, its reference is handed
// out again, and the file keeps nothing of it.
TEST_F(ExtDb, AnAppendWhoseLinkIsRefusedLeavesTheChainAsItWas) {
  std::string f = path("links.dba");
  reopened_after(f,
                 "CREATE TRIGGER refuse_links BEFORE UPDATE OF next ON terms WHEN NEW.next <> 0 AND OLD.chain IN "
                 "(SELECT id FROM chains WHERE CAST(name AS TEXT) = 'fixed') BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  TypeRef s = str_type();
  const Ref a = extdb::chain_insertz(kKb, "fixed", s, t::s("a"));
  try {
    extdb::chain_insertz(kKb, "fixed", s, t::s("b"));
    ADD_FAILURE() << "no error";
  } catch (const RunError& err) {
    EXPECT_EQ(err.code(), err::kDbIo);
    EXPECT_NE(err.detail().find("refused"), std::string::npos) << err.detail();
    EXPECT_EQ(err.detail().find("lost"), std::string::npos) << err.detail();
  }
  auto as_it_was = [&] {
    EXPECT_EQ(texts(kKb, "fixed"), Texts{"a"});
    EXPECT_EQ(extdb::chain_last(kKb, "fixed"), a);
    EXPECT_EQ(extdb::chain_next(kKb, a), std::nullopt);
  };
  as_it_was();
  EXPECT_EQ(extdb::chain_insertz(kKb, "other", s, t::s("c")), a + 1);
  extdb::close(kKb);
  extdb::open(kKb, f, Place::in_file);
  as_it_was();
  EXPECT_EQ(texts(kKb, "other"), Texts{"c"});
  extdb::close(kKb);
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
        Ref r = extdb::chain_insertz(kKb, "c", entry_type(), e("stored", k));
        extdb::key_insert(kKb, bt, "k" + std::to_string(k), r);
        try {
          extdb::chain_insertz(kKb, "refused", entry_type(), e("refused", k));
        } catch (const RunError&) {
        }
        extdb::flush(kKb);
        char told = 'y';  // "Accepted."
        if (::write(pipe_fds[1], &told, 1) != 1) ::_exit(6);
        extdb::chain_insertz(kKb, "c", entry_type(), e("never reported", k));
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
      EXPECT_EQ(t, e("stored", stored));
      ++stored;
    }
    return kNext;
  });
  EXPECT_GE(stored, reported);
  BtSelector bt = extdb::bt_open(kKb, "t");
  for (int k = 0; k < reported; ++k) EXPECT_TRUE(extdb::key_search(kKb, bt, "k" + std::to_string(k))) << k;
}
