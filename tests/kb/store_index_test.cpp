// The knowledge-base file, storing with the word index, and what the index
// trees hold afterwards.
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "kb/index.h"
#include "kb/kb_file.h"
#include "kb/store.h"
#include "runtime/errors.h"
#include "kb_fixture.h"
#include "runtime/term_codec.h"
#include "runtime/term_text.h"
#include "runtime/user_break.h"
#include "support/earlier_format.h"

namespace lumden::kbtest {
namespace {

using Lines = std::vector<std::string>;

std::string pad(const std::string& word, const std::string& ref) {
  return std::string(15 - std::min<std::size_t>(15, word.size()), ' ') + word.substr(0, 15) +
         std::string(10 - ref.size(), ' ') + ref;
}

TEST_F(KbTest, ACreatedFileHasItsSixTreesInOrder) {
  // The six of the word index, then the one that finds an entry by its form.
  EXPECT_EQ(extdb::bt_names(DbSelector::kb), (Lines{"preds", "subjs", "objs", "refs", "chains", "chainn", "entries"}));
  const std::vector<std::pair<const char*, int>> want = {{"preds", 15}, {"subjs", 15}, {"objs", 15},
                                                         {"refs", 25},  {"chains", 10}, {"chainn", 30}};
  Lines names;
  for (const Term& f : dialogue_state().all(fact::ind_name)) names.push_back(f.arg(1).as_str());
  EXPECT_EQ(names, (Lines{"preds", "subjs", "objs", "refs", "chains", "chainn"}));
  for (auto [name, keylen] : want) {
    auto bt = kb::ind_name(name);
    ASSERT_TRUE(bt) << name;
    EXPECT_EQ(extdb::bt_keylen(DbSelector::kb, *bt), keylen) << name;
    EXPECT_EQ(extdb::bt_order(DbSelector::kb, *bt), 4) << name;
  }
  EXPECT_EQ(dialogue_state().count(fact::kb_name), 1u);
  EXPECT_TRUE(extdb::chain_names(DbSelector::kb).empty());  // chains come with their first entry
}

TEST_F(KbTest, ReopeningPlacesTheScanCursorsOnTheirFirstKeys) {
  store(simple("john", "like", "mary"));
  store(simple("ann", "see"));
  ASSERT_TRUE(kb::close_kb());
  kb::open_kb(DbSelector::kb, file("inf.kbo"), Place::in_file);
  EXPECT_EQ(extdb::bt_names(DbSelector::kb).size(), 7u);  // nothing created again
  auto preds = extdb::key_current(DbSelector::kb, *kb::ind_name("preds"));
  auto subjs = extdb::key_current(DbSelector::kb, *kb::ind_name("subjs"));
  ASSERT_TRUE(preds && subjs);
  EXPECT_EQ(preds->first, "like");
  EXPECT_EQ(subjs->first, "ann");
  EXPECT_FALSE(extdb::key_current(DbSelector::kb, *kb::ind_name("objs")));
}

// The counter that numbers the index's keys is checked against them when a
// base is opened: one behind them (a damaged file) is named then, rather
// than met as a failed store; one at the end of its range refuses the store,
// which leaves the base as it was and a file its next opening takes.
TEST_F(KbTest, AKeyCounterBehindTheKeysIsNamedAndOneAtItsEndRefusesOnlyTheStore) {
  store(simple("john", "like", "mary"));
  ASSERT_TRUE(kb::close_kb());
  auto set_counter = [&](const std::string& value) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file("inf.kbo").c_str(), &db), SQLITE_OK);
    const std::string sql = "UPDATE meta SET value = " + value + " WHERE key = 'next_seq'";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  };
  set_counter("2");
  try {
    kb::open_kb(DbSelector::kb, file("inf.kbo"), Place::in_file);
    ADD_FAILURE() << "opened";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), err::kDbDamaged) << e.what();
    EXPECT_NE(e.detail().find("\"next_seq\""), std::string::npos) << e.detail();
  }
  EXPECT_FALSE(extdb::is_open(DbSelector::kb));
  set_counter("9223372036854775806");
  kb::open_kb(DbSelector::kb, file("inf.kbo"), Place::in_file);
  try {
    store(simple("ann", "see", "bob"));
    ADD_FAILURE() << "stored";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), err::kDbIo) << e.what();
  }
  ASSERT_TRUE(kb::close_kb());
  kb::open_kb(DbSelector::kb, file("inf.kbo"), Place::in_file);
  EXPECT_EQ(dump("preds").size(), 1u);
  EXPECT_EQ(dump("refs").size(), 3u);
}

TEST_F(KbTest, OneStatementFillsEveryTree) {
  const Ref r = store(simple("john", "like", "mary"));
  const std::string t = ref_text(r);
  EXPECT_EQ(dump("preds"), (Lines{"like|" + t}));
  EXPECT_EQ(dump("subjs"), (Lines{"john|" + t}));
  EXPECT_EQ(dump("objs"), (Lines{"mary|" + t}));
  Lines refs = {pad("john", t) + "|" + t, pad("like", t) + "|" + t, pad("mary", t) + "|" + t};
  EXPECT_EQ(dump("refs"), refs);
  const auto names = extdb::chain_first(DbSelector::kb, "chains");
  ASSERT_TRUE(names);
  EXPECT_EQ(extdb::ref_term(DbSelector::kb, *names, TypeRef::parse("string")), t::s("general"));
  const std::string c = ref_text(*names);
  EXPECT_EQ(dump("chainn"), (Lines{"general|" + c}));
  EXPECT_EQ(dump("chains"), (Lines{t + "|" + c}));

  // A second entry of the chain writes no second name entry.
  const Ref r2 = store(simple("ann", "see", "bob"));
  EXPECT_EQ(dump("chainn").size(), 1u);
  EXPECT_EQ(dump("chains"), (Lines{t + "|" + c, ref_text(r2) + "|" + c}));
}

TEST_F(KbTest, NothingIsIndexedWithFlagZeroOrIndexingOff) {
  kb::insert_kb(0, "general", clause_of(simple("john", "like", "mary")));
  indexing(false);
  store(simple("ann", "see", "bob"));
  for (const char* tree : {"preds", "subjs", "objs", "refs", "chains", "chainn"}) EXPECT_TRUE(dump(tree).empty()) << tree;
  EXPECT_FALSE(extdb::chain_first(DbSelector::kb, "chains"));
  // Both entries are stored all the same.
  int n = 0;
  extdb::chain_terms(DbSelector::kb, "general", kb::kbterm_type(), [&](const Term&, Ref) { return ++n, kNext; });
  EXPECT_EQ(n, 2);
}

TEST_F(KbTest, KeysOfOpenSlotsAndOddWords) {
  struct Case {
    const char* what;
    Term sent;
    Lines verbs, subjects, objects;
  };
  const Term open_pred = statement(subj({noun("john")}), t::f(alt::f, {t::s("P")}));
  const std::vector<Case> cases = {
      {"predicate variable", open_pred, {"@"}, {"john"}, {"@"}},
      {"subject variable", statement(t::f(alt::f, {t::s("S")}), pred({vp(verb("runs", "run"))})), {"run"}, {"@"}, {}},
      {"verb as v(name)", statement(subj({t::f(alt::v, {t::s("X")})}), pred({vp(t::f(alt::v, {t::s("V")}))})), {}, {"@"}, {}},
      {"all forms share the base", simple("men", "go"), {"go"}, {"men"}, {}},
      {"element variable and negation",
       statement(subj({noun("ann")}), pred({t::f(alt::f, {t::s("E")}), t::f(alt::no, {t::s("not"), vp(verb("sees", "see"))})})),
       {"@"}, {"ann"}, {}},
      {"proper name and string",
       statement(subj({t::f(alt::p, {t::l({t::s("smith"), t::s("john")})})}),
                 pred({vp(verb("likes", "like"), obj({t::f(alt::s, {t::s("jazz")})}))})),
       {"like"}, {"John Smith"}, {"jazz"}},
      {"object phrase variable", statement(subj({noun("ann")}), pred({vp(verb("has", "have"), t::f(alt::d, {t::f(alt::f, {t::s("O")})}))})),
       {"have"}, {"ann"}, {"@"}},
      {"two subjects", statement(subj({noun("ann"), noun("bob")}), pred({vp(verb("run"))})), {"run"}, {"ann", "bob"}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kb::get_pred_for_ind(c.sent), c.verbs) << c.what;
    EXPECT_EQ(kb::get_subjnoun_for_ind(c.sent), c.subjects) << c.what;
    EXPECT_EQ(kb::get_dirobjnoun_for_ind(c.sent), c.objects) << c.what;
  }
  // Only the head of a rule is indexed.
  const Ref r = store(open_pred);
  const std::string t = ref_text(r);
  EXPECT_EQ(dump("refs"), (Lines{pad("@", t) + "|" + t, pad("@", t) + "|" + t, pad("john", t) + "|" + t}));
}

TEST_F(KbTest, TheRefsKeyIsTwentyFiveCharacters) {
  EXPECT_EQ(kb::refs_key("teacher", "~1F"), "        teacher       ~1F");
  EXPECT_EQ(kb::refs_key("internationalisation", "~1F"), "internationalis       ~1F");
  EXPECT_EQ(kb::refs_key("", "~123456789AB"), "               ~123456789");
  EXPECT_EQ(kb::refs_prefix("teacher"), "        teacher");
  EXPECT_EQ(kb::refs_prefix("internationalisation"), "internationalis");
  // Keys made one after the other over the same reference are each the key
  // of their own word, whatever the word before left: longer, shorter, none.
  kb::RefsKeys keys("~1F");
  for (std::string_view word : {"internationalisation", "teacher", "", "a", "exactly fifteen", "sixteen letters!", "b c",
                                "internationalisation", "\xe0\xff"})
    EXPECT_EQ(keys.of(word), kb::refs_key(word, "~1F")) << word;
  EXPECT_EQ(keys.ref_text(), "~1F");
  // A long word is kept as its first 15 characters, in its tree and in "refs".
  const Ref r = store(simple("internationalisation", "be"));
  EXPECT_EQ(dump("subjs"), (Lines{"internationalis|" + ref_text(r)}));
}

TEST_F(KbTest, WritesKeepTheScanCursors) {
  const auto preds = *kb::ind_name("preds");
  store(simple("ann", "see"));  // into an empty tree: the cursor on its first key
  EXPECT_EQ(extdb::key_current(DbSelector::kb, preds)->first, "see");
  store(simple("ann", "like"));
  store(simple("ann", "run"));
  ASSERT_TRUE(extdb::key_search(DbSelector::kb, preds, "run"));
  const Ref other = store(simple("bob", "kiss"));
  EXPECT_EQ(extdb::key_current(DbSelector::kb, preds)->first, "run");  // kept

  // Unindexing another entry keeps it; unindexing the entry under it gives the first key.
  ASSERT_TRUE(kb::delete_ind1(1, "general", simple("bob", "kiss"), other));
  EXPECT_EQ(extdb::key_current(DbSelector::kb, preds)->first, "run");
  const Ref under = extdb::key_current(DbSelector::kb, preds)->second;
  ASSERT_TRUE(kb::delete_ind1(1, "general", simple("ann", "run"), under));
  EXPECT_EQ(extdb::key_current(DbSelector::kb, preds)->first, "like");
}

TEST_F(KbTest, UnindexingRemovesExactlyWhatIndexingWrote) {
  const Term s = statement(subj({noun("ann"), noun("ann")}), pred({vp(verb("sees", "see"), obj({noun("bob")}))}));
  store(simple("carl", "see"));
  const Lines before_refs = dump("refs");
  const Ref r = store(s);
  EXPECT_EQ(dump("subjs").size(), 3u);  // two equal pairs for the two "ann"
  ASSERT_TRUE(kb::delete_ind1(1, "general", s, r));
  EXPECT_EQ(dump("refs"), before_refs);
  EXPECT_EQ(dump("subjs"), (Lines{"carl|" + ref_text(*extdb::chain_first(DbSelector::kb, "general"))}));
  EXPECT_EQ(dump("chainn").size(), 1u);  // the chain stays registered
}

TEST_F(KbTest, UnindexingAnEntryStoredWithoutIndexIsNoError) {
  const Term s = simple("john", "like", "mary");
  const Ref r = kb::insert_kb(0, "general", clause_of(s));
  store(simple("ann", "see"));  // registers "general"
  EXPECT_NO_THROW(kb::delete_ind1(1, "general", s, r));
  EXPECT_EQ(dump("preds").size(), 1u);
  EXPECT_FALSE(kb::delete_ind1(1, "never", s, r));  // a chain that is not registered
}

TEST_F(KbTest, WholeChainIndexing) {
  kb::insert_kb(0, "work2", clause_of(simple("ann", "see")));
  kb::insert_kb1(0, "work2", simple("bob", "run"));  // an s entry: passed over
  kb::adj_ind_ins("work2");
  EXPECT_EQ(dump("preds").size(), 1u);
  EXPECT_EQ(dump("chainn").size(), 1u);
  EXPECT_TRUE(kb::adj_ind_del("work2"));
  for (const char* tree : {"preds", "subjs", "refs", "chains", "chainn"}) EXPECT_TRUE(dump(tree).empty()) << tree;
  EXPECT_FALSE(kb::adj_ind_del("never"));
  indexing(false);
  EXPECT_TRUE(kb::adj_ind_del("never"));
}

TEST_F(KbTest, InsertKeyKeepsAKeyThatIsThere) {
  const auto objs = *kb::ind_name("objs");
  kb::insert_key(DbSelector::kb, objs, "x", 7);
  kb::insert_key(DbSelector::kb, objs, "x", 9);
  EXPECT_EQ(dump("objs"), (Lines{"x|~7"}));
}

TEST_F(KbTest, StoringHoldsTheUserBreakOff) {
  EXPECT_TRUE(user_break_on());
  {
    UserBreakOff hold;
    EXPECT_FALSE(user_break_on());
    store(simple("ann", "see"));
    EXPECT_FALSE(user_break_on());  // still held by the outer scope
  }
  EXPECT_TRUE(user_break_on());
}

TEST_F(KbTest, AMemoryCopyIsWrittenBackAtClose) {
  ASSERT_TRUE(kb::close_kb());
  kb::load_kb(2, file("inf.kbo"));
  store(simple("ann", "see"));
  ASSERT_TRUE(kb::close_kb());
  kb::open_kb(DbSelector::kb, file("inf.kbo"), Place::in_file);
  EXPECT_EQ(dump("preds").size(), 1u);
}

// A base saved before the trees of unique keys went without the index by
// reference (every tree's entries indexed, file format 1) opens with the
// same entries, and unindexing and storing go on from them.
TEST_F(KbTest, ABaseOfTheEarlierKeysLayoutOpensWithItsEntries) {
  store(simple("john", "like", "mary"));
  const Ref r = store(simple("ann", "see", "mary"));
  store(simple("john", "see"));
  const char* trees[] = {"preds", "subjs", "objs", "refs", "chains", "chainn"};
  auto all = [&] {
    Lines out;
    for (const char* t : trees)
      for (const std::string& line : dump(t)) out.push_back(std::string(t) + ": " + line);
    return out;
  };
  const Lines before = all();
  ASSERT_TRUE(kb::close_kb());
  lumden::testing::to_earlier_format(file("inf.kbo"));
  {
    // Held by another program: it opens with its entries, as it did before
    // there was a later format, and its trees keep the index for the session.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file("inf.kbo").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    kb::open_kb(DbSelector::kb, file("inf.kbo"), Place::in_file);
    EXPECT_EQ(all(), before);
    EXPECT_TRUE(kb::close_kb());
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(lumden::testing::db_layout(file("inf.kbo")).substr(0, 2), "1\n");
  }
  kb::open_kb(DbSelector::kb, file("inf.kbo"), Place::in_file);
  EXPECT_EQ(all(), before);
  ASSERT_TRUE(kb::delete_ind1(1, "general", simple("ann", "see", "mary"), r));
  const Ref r4 = store(simple("bob", "like", "mary"));
  const Lines after = all();
  const std::string t = ref_text(r), t4 = ref_text(r4);
  EXPECT_EQ(std::count_if(after.begin(), after.end(), [&](const std::string& l) { return l.ends_with("|" + t); }), 0);
  EXPECT_EQ(std::count(after.begin(), after.end(), "refs: " + pad("mary", t4) + "|" + t4), 1);
  EXPECT_EQ(after.size(), before.size());  // seven rows out, seven in
  ASSERT_TRUE(kb::close_kb());
  EXPECT_EQ(lumden::testing::db_layout(file("inf.kbo")).substr(0, 2), "3\n");  // the base is converted
  kb::open_kb(DbSelector::kb, file("inf.kbo"), Place::in_file);
  EXPECT_EQ(all(), after);
}

// A base keeps its statements packed, a few bytes each, and gives them back
// as they were stored; a base of an earlier format, whose terms are not
// packed, reads as before and packs what it stores from then on.
TEST_F(KbTest, StatementsAreKeptPackedAndABaseOfAnEarlierFormatReadsAsBefore) {
  store(simple("john", "like", "mary"));
  store(simple("ann", "see", "a very long word that no statement of the dictionary has"));
  kb::insert_kb(1, "general", t::f(alt::c, {t::f(alt::v, {t::s("X")}), t::f(alt::a, {t::s("true")})}));
  auto entries = [] {
    std::vector<Term> out;
    extdb::chain_terms(DbSelector::kb, "general", kb::kbterm_type(), [&](const Term& e, Ref r) {
      EXPECT_EQ(extdb::ref_bytes(DbSelector::kb, r, kb::kbterm_type()), encode_term(e, kb::kbterm_type()));
      out.push_back(e);
      return kNext;
    });
    return out;
  };
  const std::vector<Term> before = entries();
  ASSERT_EQ(before.size(), 3u);
  ASSERT_TRUE(kb::close_kb());
  EXPECT_EQ(lumden::testing::db_layout(file("inf.kbo")).substr(0, 2), "3\n");
  {
    // The two statements are packed to less than half; the short clause
    // may be kept as it is.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file("inf.kbo").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT type < 0, length(data) FROM terms WHERE chain = "
                                 "(SELECT id FROM chains WHERE name = CAST('general' AS BLOB)) ORDER BY ref", -1, &st, nullptr),
              SQLITE_OK);
    for (const Term& e : before) {
      ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
      const std::size_t encoded = encode_term(e, kb::kbterm_type()).size();
      if (!e.arg(0).is(alt::v, 1)) {
        EXPECT_EQ(sqlite3_column_int(st, 0), 1);
        EXPECT_LT(static_cast<std::size_t>(sqlite3_column_int(st, 1)) * 2, encoded);
      }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
  for (int format : {2, 1}) {
    SCOPED_TRACE(format);
    const std::string copy = file("earlier" + std::to_string(format) + ".kbo");
    std::filesystem::copy_file(file("inf.kbo"), copy);
    lumden::testing::to_earlier_format(copy, format);
    EXPECT_EQ(lumden::testing::db_layout(copy).substr(0, 2), std::to_string(format) + "\n");
    kb::open_kb(DbSelector::kb, copy, Place::in_file);
    EXPECT_EQ(entries(), before);
    std::vector<Term> more = before;
    more.push_back(clause_of(simple("bob", "like", "mary")));
    store(simple("bob", "like", "mary"));
    EXPECT_EQ(entries(), more);
    ASSERT_TRUE(kb::close_kb());
    EXPECT_EQ(lumden::testing::db_layout(copy).substr(0, 2), "3\n");
    kb::open_kb(DbSelector::kb, copy, Place::in_file);
    EXPECT_EQ(entries(), more);
    ASSERT_TRUE(kb::close_kb());
  }
}

}  // namespace
}  // namespace lumden::kbtest
