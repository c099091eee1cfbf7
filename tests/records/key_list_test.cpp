// The key list's paging over a value tree: the nine rows, the margin rows
// at both ends, the thumb, and what OK writes into the field on the form.
#include <cstdio>

#include "record_fixture.h"
#include "records/form.h"
#include "records/key_list.h"
#include "support/key_list_view.h"

namespace lumden::testing {
namespace {

class KeyListTest : public RecordTest {
 protected:
  void SetUp() override {
    RecordTest::SetUp();
    records::open_db();
  }
  void TearDown() override {
    RecordTest::TearDown();
  }

  // Padding to four digits makes the text order of the keys their number order: k0002 comes before
  // k0010, while "k10" would come before "k2". It holds up to 9999.
  static std::string key(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "k%04d", n);
    return buf;
  }
  // A tree "title" with the keys k0001 .. kN.
  static BtSelector tree_of(int n) {
    // A fresh record file has no "title" tree, so it comes into being with the first key. n must
    // therefore be at least 1 for the selector read below to exist.
    for (int i = 1; i <= n; ++i) records::add_str_todic("title", key(i), records::KeyKind::plain, records::kNoTerm);
    return *records::record_tree("title");
  }
  static records::KeyList open(int n) {
    auto list = records::KeyList::open(DbSelector::bib, tree_of(n));
    EXPECT_TRUE(list);
    return *list;
  }
  // The rows as key numbers (0 for an empty row).
  static std::vector<int> numbers(const records::KeyList& l) {
    std::vector<int> out;
    for (const std::string& r : l.rows()) out.push_back(r.empty() ? 0 : std::stoi(r.substr(1)));
    return out;
  }
  // Between events the cursor stands on the selected key, which is key keyn.
  static void expect_on_selected(const records::KeyList& l, BtSelector tree) {
    // Three views of the selection must agree: the tree's cursor, the text of the selected row and
    // the key number. Turning the number back into a key works because the test trees hold k0001
    // onwards without a gap.
    auto cur = extdb::key_current(DbSelector::bib, tree);
    ASSERT_TRUE(cur);
    EXPECT_EQ(cur->first, l.rows()[l.selected_row()]);
    EXPECT_EQ(cur->first, key(l.key_number()));
  }
};

TEST_F(KeyListTest, ThreeKeysFillThreeRowsAndTheLineStepsStopAtTheLast) {
  records::KeyList l = open(3);
  EXPECT_EQ(numbers(l), (std::vector<int>{1, 2, 3, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(l.selected_row(), 0);
  // The first row is selected on opening, but the edit line stays empty until the selection is
  // moved.
  EXPECT_EQ(l.edit_text(), "");
  EXPECT_EQ(l.thumb(), 0);
  l.line_down();
  l.line_down();
  EXPECT_EQ(l.key_number(), 3);
  EXPECT_EQ(l.selected_row(), 2);
  // The thumb runs from 0 to 1000, and key n of N stands at (n - 1) * 1000 / N, rounded: 2 * 1000
  // / 3 = 666.7 gives 667. The last key thus stays short of 1000.
  EXPECT_EQ(l.thumb(), 667);
  EXPECT_EQ(l.edit_text(), key(3));
  l.line_down();
  EXPECT_EQ(l.key_number(), 3);
  EXPECT_EQ(l.selected_row(), 2);
  EXPECT_EQ(l.thumb(), 667);
  expect_on_selected(l, *records::record_tree("title"));
  // Up to the first and one more: nothing moves.
  l.line_up();
  l.line_up();
  l.line_up();
  EXPECT_EQ(l.key_number(), 1);
  EXPECT_EQ(l.selected_row(), 0);
  EXPECT_EQ(l.thumb(), 0);
  expect_on_selected(l, *records::record_tree("title"));
}

TEST_F(KeyListTest, AnEmptyRowChosenGivesTheLastKey) {
  records::KeyList l = open(3);
  l.select_row(6);
  EXPECT_EQ(l.selected_row(), 2);
  EXPECT_EQ(l.key_number(), 3);
  EXPECT_EQ(l.edit_text(), key(3));
  expect_on_selected(l, *records::record_tree("title"));
}

TEST_F(KeyListTest, NineKeysReachRowEightWithoutScrolling) {
  records::KeyList l = open(9);
  // Key 9 is the last, so the selection may rest in the bottom row. With a tenth key the rows
  // would move up by one, as in the next test.
  for (int i = 0; i < 8; ++i) l.line_down();
  EXPECT_EQ(l.selected_row(), 8);
  EXPECT_EQ(l.key_number(), 9);
  EXPECT_EQ(numbers(l), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  expect_on_selected(l, *records::record_tree("title"));
}

TEST_F(KeyListTest, TheLastRowScrollsWhileAKeyFollows) {
  records::KeyList l = open(10);
  for (int i = 0; i < 8; ++i) l.line_down();  // key 9, from row 7 to row 8
  EXPECT_EQ(numbers(l), (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(l.selected_row(), 7);
  EXPECT_EQ(l.key_number(), 9);
  expect_on_selected(l, *records::record_tree("title"));
  l.line_down();
  EXPECT_EQ(l.selected_row(), 8);
  EXPECT_EQ(l.key_number(), 10);
  expect_on_selected(l, *records::record_tree("title"));
  // And back up: the first row scrolls while a key precedes.
  for (int i = 0; i < 8; ++i) l.line_up();
  // The eighth step up brings key 2 into row 0. Key 1 still precedes it, so the rows move down by
  // one and key 2 ends in row 1.
  EXPECT_EQ(l.key_number(), 2);
  EXPECT_EQ(numbers(l), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(l.selected_row(), 1);
  expect_on_selected(l, *records::record_tree("title"));
}

TEST_F(KeyListTest, TheThumbReleasedSelectsTheKeyItStandsFor) {
  struct Case {
    int keys, position, key, row;
    std::vector<int> rows;
  };
  // The key is position / (1000 / keys) + 1, rounded and held to the last key: 1000 / 100 + 1 = 11
  // becomes 10, and 500 / 10 + 1 = 51. The chosen key stands in row 1 below its predecessor,
  // except key 1, which has none and stands in row 0.
  const std::vector<Case> cases = {
      {10, 0, 1, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {10, 1000, 10, 1, {9, 10, 0, 0, 0, 0, 0, 0, 0}},
      {4, 125, 2, 1, {1, 2, 3, 4, 0, 0, 0, 0, 0}},  // 125 / 250 + 1 = 1.5: away from zero
      {100, 500, 51, 1, {50, 51, 52, 53, 54, 55, 56, 57, 58}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.keys) + " keys, thumb at " + std::to_string(c.position));
    // Each case needs a tree with exactly its own keys; without a new file the four-key case would
    // still hold the ten keys before it. The file is closed before it is removed.
    records::close_db();
    std::filesystem::remove(dir_ + "books.dba");
    records::open_db();
    records::KeyList l = open(c.keys);
    // Moves off the opening state first, so that the case with position 0 has to bring the
    // selection back from key 2 to key 1.
    l.line_down();
    l.thumb_released(c.position);
    EXPECT_EQ(l.key_number(), c.key);
    EXPECT_EQ(l.selected_row(), c.row);
    EXPECT_EQ(numbers(l), c.rows);
    // The thumb stays where it was released and does not jump to the place of its key: key 2 of 4
    // would stand at 250, but 125 is kept.
    EXPECT_EQ(l.thumb(), c.position);
    EXPECT_EQ(l.edit_text(), key(c.key));
    expect_on_selected(l, *records::record_tree("title"));
  }
}

TEST_F(KeyListTest, WithMoreKeysThanThumbPositionsAThumbStandsForSeveral) {
  records::KeyList l = open(3000);
  l.line_down();
  EXPECT_EQ(l.key_number(), 2);
  EXPECT_EQ(l.thumb(), 0);
  // With 3000 keys one key is a third of a thumb position, so key 2 rounds to 0. Releasing the
  // thumb there, even unmoved, selects key 1.
  l.thumb_released(l.thumb());
  EXPECT_EQ(l.key_number(), 1);
  expect_on_selected(l, *records::record_tree("title"));
}

TEST_F(KeyListTest, OkWritesTheEditLineIntoTheField) {
  tree_of(3);
  records::add_str_todic("keywords", "sand", records::KeyKind::plain, records::kNoTerm);
  struct Case {
    const char* field;
    const char* present;  // nullptr: the form has no value of the field
    const char* typed;
    const char* stored;
  };
  // "title" is replaced, while "keywords" is extended: its old value loses its trailing blanks and
  // gets ", " before the edit line, which is empty in the third case. An old value of blanks alone
  // counts as none and gets no separator.
  const std::vector<Case> cases = {
      {"title", "Old", "", ""},                // replace, the edit line still empty
      {"title", nullptr, "Typed  \n", "Typed"},  // a text that is no key, trailing blanks cut
      {"keywords", "desert  ", "", "desert, "},
      {"keywords", "  ", "sand", "sand"},
      {"keywords", nullptr, "sand", "sand"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " <- " + c.typed);
    rec_form().clear("value");
    if (c.present) rec_form().assertz(t::f("value", {t::s(c.field), t::s(c.present)}));
    rec_form().assertz(t::f("value", {t::s("year"), t::s("1965")}));
    KeyListStandIn view([&](records::KeyList& l) {
      l.set_edit_text(c.typed);
      return true;
    });
    ASSERT_TRUE(records::key_list(c.field));
    EXPECT_EQ(records::get_val(c.field), c.stored);
    // One value of the field and the year: the old value was replaced in the form, not joined by a
    // second one.
    EXPECT_EQ(rec_form().count("value"), 2u);
    EXPECT_EQ(records::get_val("year"), "1965");
  }
}

TEST_F(KeyListTest, NothingOpensWithoutAFieldATreeOrAKeyAndCancelChangesNothing) {
  // Counts how often the list is really shown, which tells a refusal before opening from a
  // cancelled list, since both return false.
  int shown = 0;
  KeyListStandIn view([&](records::KeyList&) {
    ++shown;
    return false;
  });
  EXPECT_FALSE(records::dlg_dbmenu_Create());                         // no curr_field
  EXPECT_FALSE(records::key_list("authors"));                         // no tree of that name
  records::add_str_todic("authors", "x", records::KeyKind::plain, records::kNoTerm);
  // Taking out the one key leaves a tree that exists but is empty, a different case from the
  // missing tree above.
  extdb::key_delete(DbSelector::bib, *records::record_tree("authors"), "x", records::kNoTerm);
  EXPECT_FALSE(records::key_list("authors"));                         // an empty tree
  EXPECT_EQ(shown, 0);
  tree_of(2);
  rec_form().assertz(t::f("value", {t::s("title"), t::s("Dune")}));
  EXPECT_FALSE(records::key_list("title"));  // cancelled
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(records::get_val("title"), "Dune");
}

}  // namespace
}  // namespace lumden::testing
