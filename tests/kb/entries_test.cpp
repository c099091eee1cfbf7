// Finding an entry by its stored form: the key of every stored entry in the
// tree "entries", kept as entries are stored and forgotten, made for a base
// that had none, and a find confirmed by the entry's own bytes.
#include <algorithm>
#include <string>
#include <vector>

#include "kb/chains.h"
#include "kb/clause_index.h"
#include "kb/entries.h"
#include "kb/store.h"
#include "kb_fixture.h"
#include "runtime/errors.h"

namespace lumden::kbtest {
namespace {

Term rule_of(const Term& head_sent, const Term& condition_sent) {
  return t::f(alt::c, {clause_of(head_sent).arg(0),
                       t::f(alt::c, {t::s(","), t::l({clause_of(condition_sent).arg(0), t::f(alt::a, {t::s("true")})})})});
}

std::int64_t entry_keys() {
  const BtSelector bt = extdb::bt_open(DbSelector::kb, kb::kEntriesTree);
  const std::int64_t n = extdb::bt_key_count(DbSelector::kb, bt);
  extdb::bt_close(DbSelector::kb, bt);
  return n;
}

class Entries : public KbTest {
 protected:
  void reopen() {
    ASSERT_TRUE(kb::close_kb());
    kb::open_kb(DbSelector::kb, file("inf.kbo"), Place::in_file);
  }
};

TEST_F(Entries, AnEntryIsFoundInItsOwnChainByWhatItIs) {
  const Term likes = clause_of(simple("john", "like", "mary"));
  const Term rule = rule_of(simple("mary", "like", "john"), simple("john", "like", "mary"));
  const Ref stored = kb::insert_kb(1, "general", likes);
  const Ref rule_ref = kb::insert_kb(1, "general", rule);
  kb::insert_kb1(1, "general", simple("ann", "see"));
  EXPECT_EQ(kb::held_entry("general", likes), stored);
  EXPECT_EQ(kb::held_entry("general", rule), rule_ref);  // rules alike
  EXPECT_TRUE(kb::held_entry("general", t::f(alt::s, {simple("ann", "see")})));
  // Another chain, another body, another statement: not held.
  EXPECT_FALSE(kb::held_entry("work1", likes));
  EXPECT_FALSE(kb::held_entry("general", t::f(alt::c, {likes.arg(0), rule.arg(1)})));
  EXPECT_FALSE(kb::held_entry("general", clause_of(simple("john", "like", "ann"))));
  // Kept in the file: found after the base is opened again, and nothing
  // of it is held in memory meanwhile.
  reopen();
  EXPECT_EQ(kb::held_entry("general", likes), stored);
  EXPECT_EQ(entry_keys(), 3);
}

TEST_F(Entries, AForgottenEntryOrADeletedChainIsNotHeld) {
  const Term likes = clause_of(simple("john", "like", "mary"));
  const Ref first = kb::insert_kb(1, "general", likes);
  kb::forget_entry("general", first);
  EXPECT_FALSE(kb::held_entry("general", likes));
  EXPECT_EQ(entry_keys(), 0);  // its key went with it
  const Ref again = kb::insert_kb(1, "general", likes);
  EXPECT_EQ(kb::held_entry("general", likes), again);
  // A chain deleted whole leaves its keys, which find nothing.
  extdb::chain_delete(DbSelector::kb, "general");
  EXPECT_FALSE(kb::held_entry("general", likes));
  const Ref anew = kb::insert_kb(1, "general", likes);
  EXPECT_EQ(kb::held_entry("general", likes), anew);
  // An entry stored twice is held as long as one of them is.
  const Ref twice = kb::insert_kb(1, "general", likes);
  kb::forget_entry("general", anew);
  EXPECT_EQ(kb::held_entry("general", likes), twice);
}

// A chain deleted through the entries takes its keys with it: a chain made
// and deleted again and again (a forecast's present) leaves none behind.
TEST_F(Entries, AChainDeletedWholeTakesItsKeysWithIt) {
  const Term likes = clause_of(simple("john", "like", "mary"));
  const Term reads = clause_of(simple("mary", "read", "book"));
  for (int round = 0; round < 3; ++round) {
    kb::insert_kb(1, "present", likes);
    kb::insert_kb(1, "present", reads);
    kb::delete_chain("present");
  }
  kb::insert_kb(1, "general", likes);
  EXPECT_EQ(entry_keys(), 1);
  EXPECT_FALSE(kb::held_entry("present", likes));
  EXPECT_TRUE(kb::held_entry("general", likes));
}

TEST_F(Entries, AStoreThatFailsTakesItsKeyOutWithIt) {
  const Term likes = clause_of(simple("john", "like", "mary"));
  kb::insert_kb(1, "general", clause_of(simple("ann", "see")));
  // The word index cannot be written: the store is undone whole.
  extdb::bt_close(DbSelector::kb, *kb::ind_name("preds"));
  EXPECT_THROW(kb::insert_kb(1, "general", likes), RunError);
  EXPECT_FALSE(kb::held_entry("general", likes));
  EXPECT_EQ(entry_keys(), 1);
}

TEST_F(Entries, ABaseWithoutTheTreeGetsItFilledWhenOpened) {
  const Term likes = clause_of(simple("john", "like", "mary"));
  const Ref general = kb::insert_kb(1, "general", likes);
  const Ref work = kb::insert_kb(1, "work1", likes);
  kb::insert_kb(1, "general", clause_of(simple("ann", "see")));
  // As a base of the program before the tree: its chains and the six trees only.
  extdb::bt_delete(DbSelector::kb, kb::kEntriesTree);
  reopen();
  const std::vector<std::string> trees = extdb::bt_names(DbSelector::kb);
  EXPECT_NE(std::find(trees.begin(), trees.end(), kb::kEntriesTree), trees.end());
  EXPECT_EQ(entry_keys(), 3);
  EXPECT_EQ(kb::held_entry("general", likes), general);
  EXPECT_EQ(kb::held_entry("work1", likes), work);
  EXPECT_FALSE(kb::held_entry("work2", likes));
}

TEST_F(Entries, ABaseWhoseTreeIsMissingIsSearchedByItsChain) {
  const Term likes = clause_of(simple("john", "like", "mary"));
  kb::insert_kb(1, "general", clause_of(simple("ann", "see")));
  const Ref stored = kb::insert_kb(1, "general", likes);
  // Opened other than by open_kb, and without the tree.
  extdb::bt_delete(DbSelector::kb, kb::kEntriesTree);
  extdb::close(DbSelector::kb);
  extdb::open(DbSelector::kb, file("inf.kbo"), Place::in_file);
  EXPECT_EQ(kb::held_entry("general", likes), stored);
  EXPECT_FALSE(kb::held_entry("general", clause_of(simple("john", "like", "ann"))));
  EXPECT_FALSE(kb::held_entry("nowhere", likes));
}

}  // namespace
}  // namespace lumden::kbtest
