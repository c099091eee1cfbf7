// The key table: trees, their entries in order, cursors, and what is known of
// keys found.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "extdb_fixture.h"

using namespace lumden;
using namespace lumden::extdbtest;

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
