// The duplicate-key walk over a tree of its own, and over a closed tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dic_fixture.h"
#include "dictionary/dupkeys.h"
#include "dictionary/lookup.h"
#include "dictionary/store.h"
#include "runtime/errors.h"
#include "runtime/extdb.h"
#include "terms/shared_state.h"

using namespace lumden;
using namespace lumden::dictest;

namespace {

// A memory database under tmp with one tree:
//   apple 10, apple 11, apple 12, berry 20, cherry 30, cherry 31
// ("apple" at the very start of the tree, "cherry" at its end).
class DupKeys : public lumden::testing::FreshState {
 protected:
  void SetUp() override {
    FreshState::SetUp();
    extdb::create(DbSelector::tmp, "dupkeys-test", Place::in_memory);
    bt_ = extdb::bt_create(DbSelector::tmp, "words", 16, 4);
    // Inserted out of key order: duplicates keep their insertion order.
    extdb::key_insert(DbSelector::tmp, bt_, "cherry", 30);
    extdb::key_insert(DbSelector::tmp, bt_, "apple", 10);
    extdb::key_insert(DbSelector::tmp, bt_, "berry", 20);
    extdb::key_insert(DbSelector::tmp, bt_, "apple", 11);
    extdb::key_insert(DbSelector::tmp, bt_, "cherry", 31);
    extdb::key_insert(DbSelector::tmp, bt_, "apple", 12);
  }

  std::vector<Ref> walk(const std::string& key) {
    std::vector<Ref> refs;
    EXPECT_FALSE(allkeys_dupl(DbSelector::tmp, bt_, key, [&](Ref r) {
      refs.push_back(r);
      return kNext;
    }));
    return refs;
  }

  BtSelector bt_;
};

}  // namespace

TEST_F(DupKeys, DeliversEveryEntryOfTheKeyInTreeOrder) {
  struct Case {
    const char* key;
    std::vector<Ref> refs;
  };
  const Case cases[] = {
      {"apple", {10, 11, 12}},  // the start of the tree
      {"berry", {20}},
      {"cherry", {30, 31}},  // the end of the tree
      {"banana", {}},        // absent, between keys
      {"zebra", {}},         // absent, past the end
      {"", {}},              // the empty key is never a key
      {"appl", {}},          // a prefix is not the key
  };
  for (const Case& c : cases) EXPECT_EQ(walk(c.key), c.refs) << c.key;
}

TEST_F(DupKeys, StopsWhenTheCallbackHasWhatItWants) {
  std::vector<Ref> refs;
  EXPECT_TRUE(allkeys_dupl(DbSelector::tmp, bt_, "apple", [&](Ref r) {
    refs.push_back(r);
    return r == 11 ? kStop : kNext;
  }));
  EXPECT_EQ(refs, (std::vector<Ref>{10, 11}));
}

TEST_F(DupKeys, NestedWalksKeepTheirOwnPositions) {
  // Inner walks on the same tree move its one cursor and run out (an absent
  // key among them); the outer walk still delivers all of its entries.
  std::vector<std::string> seen;
  allkeys_dupl(DbSelector::tmp, bt_, "apple", [&](Ref outer) {
    allkeys_dupl(DbSelector::tmp, bt_, "cherry", [&](Ref inner) {
      allkeys_dupl(DbSelector::tmp, bt_, "banana", [](Ref) { return kNext; });
      seen.push_back(std::to_string(outer) + "/" + std::to_string(inner));
      return kNext;
    });
    allkeys_dupl(DbSelector::tmp, bt_, "apple", [](Ref) { return kNext; });
    return kNext;
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"10/30", "10/31", "11/30", "11/31", "12/30", "12/31"}));
}

TEST_F(DupKeys, ACallbackMayChangeTheTree) {
  std::vector<Ref> refs;
  allkeys_dupl(DbSelector::tmp, bt_, "apple", [&](Ref r) {
    refs.push_back(r);
    extdb::key_delete(DbSelector::tmp, bt_, "apple", r);
    extdb::key_insert(DbSelector::tmp, bt_, "aardvark", r + 100);
    return kNext;
  });
  EXPECT_EQ(refs, (std::vector<Ref>{10, 11, 12}));
  EXPECT_EQ(walk("apple"), std::vector<Ref>{});
  EXPECT_EQ(walk("aardvark"), (std::vector<Ref>{110, 111, 112}));
}

TEST_F(DupKeys, AClosedTreeIsRefused) {
  extdb::bt_close(DbSelector::tmp, bt_);
  try {
    allkeys_dupl(DbSelector::tmp, bt_, "apple", [](Ref) { return kNext; });
    FAIL() << "a closed tree was walked";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), err::kBadTree);
  }
}

namespace {
class DictionaryHandles : public FixtureDic {};
}  // namespace

TEST_F(DictionaryHandles, ClosingTheDictionaryInvalidatesItsTreeHandles) {
  auto ndic = get_bt_sel(DbSelector::tdba, kNdic);
  ASSERT_TRUE(ndic);
  EXPECT_EQ(dupl_refs(DbSelector::tdba, *ndic, "walk").size(), 2u);

  close_dic();
  // The registry no longer hands the old selectors out...
  EXPECT_FALSE(get_bt_sel(DbSelector::tdba, kNdic));
  EXPECT_FALSE(get_bt_sel(DbSelector::tdba, kAndic1));
  EXPECT_FALSE(get_bt_sel(DbSelector::tdba, kAndic2));
  EXPECT_FALSE(dic_is_open());
  // ...and one kept from before is refused, even with the database open again.
  extdb::open(DbSelector::tdba, kWordsFile, Place::in_memory);
  EXPECT_THROW(dupl_refs(DbSelector::tdba, *ndic, "walk"), RunError);
  extdb::close(DbSelector::tdba);

  // Opening the dictionary again registers fresh selectors.
  dialogue_state().replace_all(t::f(fact::dic_dir, {t::s(""), place_term(Place::in_memory)}));
  open_dic();
  auto again = get_bt_sel(DbSelector::tdba, kNdic);
  ASSERT_TRUE(again);
  EXPECT_NE(*again, *ndic);
  EXPECT_EQ(readings("walked").size(), 2u);
}
