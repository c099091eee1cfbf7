// Storing records: the keys of the value dictionaries under the settings and
// formats, the shared name lists of format 2, the groups of format 3,
// replacing and deleting, the key walks and the log.
#include "record_fixture.h"
#include "records/convert.h"
#include "records/record_state.h"
#include "runtime/bt_registry.h"

namespace lumden::testing {
namespace {

// Stores, replaces and deletes records through the form, then reads the trees and chains directly
// to see what was written. The settings in force at the moment of storing decide the keys, so each
// test sets them before it adds. A dictionary key refers to 1 in format 1 and to the head of a
// group of records in format 3, while format 2 builds no dictionary and shares name lists instead.
// The last tests cover moving through a tree by key and writing the log.
class Storage : public RecordTest {
 protected:
  void SetUp() override {
    RecordTest::SetUp();
    records::open_db();
  }
};

struct KeyCase {
  const char* what;
  const char* settings;
  // May have capitals: "Title" is indexed in the tree "title", which is why the tree has a member
  // of its own.
  const char* field;
  const char* value;
  const char* tree;
  // No tree differs from an empty key: an empty text still gives the key "", while a list without
  // items gives no key and so no tree.
  Keys expected;  // the tree's keys; empty: the tree does not exist
};

TEST_F(Storage, ValueKeysFollowTheFieldsSettings) {
  // Has to outlive the table, because a row keeps the pointer from c_str(). Of its 250 characters
  // the key keeps the first 200.
  const std::string long250(250, 'x');
  const KeyCase cases[] = {
      {"as typed", "has_dic(\"title\")", "Title", "Abc", "title", {{"Abc", 1}}},
      {"upper", "has_dic(\"title\")\ndic_case(\"title\",\"upper\")", "Title", "Abc", "title", {{"ABC", 1}}},
      {"lower", "has_dic(\"title\")\ndic_case(\"title\",\"lower\")", "Title", "Abc", "title", {{"abc", 1}}},
      {"cyrillic lower", "has_dic(\"title\")\ndic_case(\"title\",\"lower\")", "title", "\xC0\xC1", "title",
       {{"\xE0\xE1", 1}}},
      {"list items", "has_dic(\"authors\")\nprop_type(\"authors\",\"list\")", "authors", "x; y", "authors",
       {{"x", 1}, {"y", 1}}},
      {"empty list", "has_dic(\"authors\")\nprop_type(\"authors\",\"list\")", "authors", " ", "authors", {}},
      {"empty text", "has_dic(\"title\")", "title", "", "title", {{"", 1}}},
      {"multiline", "has_dic(\"notes\")\nprop_type(\"notes\",\"multiline\")", "notes", "a", "notes", {}},
      {"no dictionary", "", "title", "Abc", "title", {}},
      {"cut to 200", "has_dic(\"title\")", "title", long250.c_str(), "title", {{long250.substr(0, 200), 1}}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row gets a new file and fresh settings. Otherwise "Abc" from the first row would still
    // be in the tree "title" when the next row expects "ABC" alone.
    records::close_db();
    records::new_db();
    db_settings().clear_all();
    settings(c.settings);
    add("Book", {{c.field, c.value}});
    EXPECT_EQ(keys(c.tree), c.expected);
    // The record type is indexed without any has_dic setting, so this also shows that the record
    // was stored in rows where the field gives no key.
    EXPECT_EQ(keys("type"), (Keys{{"Book", 1}}));
  }
}

TEST_F(Storage, EachKeyIsStoredOnceAndCaseFoldingJoinsSpellings) {
  settings("has_dic(\"title\")\n");
  const std::string a(200, 'a');
  add("Book", {{"title", a + "1"}});
  add("Book", {{"title", a + "2"}});  // differs only after the 200th character
  add("Book", {{"title", "Dune"}});
  add("Book", {{"title", "DUNE"}});
  // Five records would be too many: four were added, and the two long titles share one key after
  // the cut to 200. Without dic_case "DUNE" and "Dune" stay apart, in byte order with capitals
  // first.
  EXPECT_EQ(keys("title"), (Keys{{"DUNE", 1}, {"Dune", 1}, {a, 1}}));
  // Affects later additions only. The keys "DUNE" and "Dune" remain, and both spellings of Emma
  // become "emma", which makes four keys in all.
  db_settings().add("dic_case", {t::s("title"), t::s("lower")});
  add("Book", {{"title", "EMMA"}});
  add("Book", {{"title", "emma"}});
  EXPECT_EQ(keys("title").back(), (std::pair<std::string, Ref>{"emma", 1}));
  EXPECT_EQ(keys("title").size(), 4u);
}

TEST_F(Storage, AFieldWrittenWithCapitalsIndexesIntoTheTreeInSmallLetters) {
  settings("has_dic(\"title\")\n");
  add("Book", {{"TITLE", "Dune"}});
  EXPECT_EQ(keys("title"), (Keys{{"Dune", 1}}));
  // Tree names are looked up exactly as given; the folding to small letters happens when a field
  // is indexed, not here.
  EXPECT_FALSE(records::record_tree("TITLE"));
}

TEST_F(Storage, ATreeNamedByAFieldIsJustAName) {
  const std::string field = "title\"'); drop table chains; --";
  // Added as a term, so the quotes in the name need no special treatment in a settings line.
  db_settings().add("has_dic", {t::s(field)});
  add("Book", {{field, "Dune"}});
  add("Book", {{"plain", "x"}});
  EXPECT_EQ(keys(field), (Keys{{"Dune", 1}}));
  EXPECT_EQ(chain("general", "rec").size(), 2u);
  // Reopening makes the tree be found by its name in the file, not through anything kept from its
  // creation.
  records::close_db();
  records::open_db();
  EXPECT_EQ(keys(field), (Keys{{"Dune", 1}}));
}

TEST_F(Storage, FormatTwoSharesItsNameListsAndIndexesNothing) {
  settings("db_format(2)\nhas_dic(\"title\")\n");
  Ref r1 = *add("Book", {{"title", "Dune"}, {"year", "1965"}});
  add("Book", {{"title", "Emma"}, {"year", "1815"}});
  add("Book", {{"year", "1815"}, {"title", "Emma"}});  // another order
  add("Book", {{"Title", "Emma"}, {"year", "1815"}});  // another case
  // Four records need three lists: the second record reuses list 2. Another order or another case
  // makes a new list, since values are found by position and names are kept as typed.
  EXPECT_EQ(chain("templates", "prnams"),
            (std::vector<std::string>{
                "~2 [prn(\"title\",\"string\"),prn(\"year\",\"string\")]",
                "~5 [prn(\"year\",\"string\"),prn(\"title\",\"string\")]",
                "~7 [prn(\"Title\",\"string\"),prn(\"year\",\"string\")]",
            }));
  const Term stored = extdb::ref_term(DbSelector::bib, r1, records::rec_type());
  EXPECT_EQ(stored, t::f("r2", {t::s("Book"),
                                t::f("obrf", {Term::ref(2), t::l({t::f("s", {t::s("Dune")}), t::f("s", {t::s("1965")})})}),
                                t::s(records::empty_object())}));
  // One zero byte, not an empty string. The count constructor is needed, because a string made
  // from the literal "\0" would end at that byte.
  EXPECT_EQ(records::empty_object(), std::string(1, '\0'));
  EXPECT_TRUE(keys("type").empty());
  EXPECT_FALSE(records::record_tree("title"));
  // Read back by position.
  rec_form().clear_all();
  ASSERT_TRUE(records::put_obj5a(extdb::ref_term(DbSelector::bib, r1, records::rec_type()).arg(1)));
  EXPECT_EQ(form_values(), (Fields{{"title", "Dune"}, {"year", "1965"}}));
}

// The key refers to a head rf2(first record, last element), and the later records follow it in the
// chain as rf1 terms. For r1, r2 and r3 the head holds r1 and points to e3, with e2 between them.
TEST_F(Storage, FormatThreeKeepsAHeadPerKeyWithItsRecordsBehind) {
  settings("db_format(3)\nhas_dic(\"title\")\n");
  Ref r1 = *add("Book", {{"title", "v"}});
  Ref r2 = *add("Book", {{"title", "v"}});
  Ref r3 = *add("Book", {{"title", "v"}});
  Keys title = keys("title");
  ASSERT_EQ(title.size(), 1u);
  Ref head = title.front().second;
  Term h = extdb::ref_term(DbSelector::bib, head, records::refnum_type());
  ASSERT_TRUE(h.is("rf2", 2));
  EXPECT_EQ(h.arg(0).as_ref(), r1);
  Ref e3 = h.arg(1).as_ref();
  auto e2 = extdb::chain_next(DbSelector::bib, head);
  ASSERT_TRUE(e2);
  EXPECT_EQ(term_text(extdb::ref_term(DbSelector::bib, *e2, records::refnum_type())), "rf1(" + ref_text(r2) + ")");
  EXPECT_EQ(extdb::chain_next(DbSelector::bib, *e2), std::optional<Ref>(e3));
  EXPECT_EQ(term_text(extdb::ref_term(DbSelector::bib, e3, records::refnum_type())), "rf1(" + ref_text(r3) + ")");
  // A group of one record names itself as its last element.
  add("Book", {{"title", "w"}});
  Ref wh = keys("title").back().second;
  EXPECT_EQ(term_text(extdb::ref_term(DbSelector::bib, wh, records::refnum_type())),
            "rf2(" + ref_text(*extdb::chain_last(DbSelector::bib, "general")) + "," + ref_text(wh) + ")");
}

// The old key refers to 1 and so names no record. Its new group therefore begins with r2, and its
// head is also its last element.
TEST_F(Storage, FormatThreeGivesAKeyMadeUnderAnotherFormatAGroupInsteadOfASecondKey) {
  settings("has_dic(\"title\")\n");
  add("Book", {{"title", "v"}});
  settings("db_format(3)\n");
  Ref r2 = *add("Book", {{"title", "v"}});
  Keys title = keys("title");
  ASSERT_EQ(title.size(), 1u);
  EXPECT_EQ(term_text(extdb::ref_term(DbSelector::bib, title.front().second, records::refnum_type())),
            "rf2(" + ref_text(r2) + "," + ref_text(title.front().second) + ")");
}

TEST_F(Storage, TheRebuildMakesTheGroupsAnewWithoutLeavingTheOldOnesBehind) {
  settings("db_format(3)\nhas_dic(\"title\")\n");
  Ref r1 = *add("Book", {{"title", "v"}});
  Ref r2 = *add("Book", {{"title", "v"}});
  records::gen_dics();
  // One group per key of "type" and "title", each listing both records.
  std::vector<std::string> refnums = chain("refnums", "refnum");
  // Two trees with one key each, and a head plus one rf1 per key, make 2 x 2 = 4. Groups left over
  // from before the rebuild would raise the count.
  ASSERT_EQ(refnums.size(), 4u);
  for (const char* tree : {"type", "title"}) {
    Keys k = keys(tree);
    ASSERT_EQ(k.size(), 1u);
    Term head = extdb::ref_term(DbSelector::bib, k.front().second, records::refnum_type());
    EXPECT_EQ(head.arg(0).as_ref(), r1);
    EXPECT_EQ(term_text(extdb::ref_term(DbSelector::bib, head.arg(1).as_ref(), records::refnum_type())),
              "rf1(" + ref_text(r2) + ")");
  }
}

// The record keeps its reference and its place in the chain. Updating adds the new keys but
// removes none, so "Dune" stays although no record has that title any more.
TEST_F(Storage, UpdateReplacesTheRecordInPlaceAndKeepsTheOldKeys) {
  settings("has_dic(\"title\")\n");
  Ref r1 = *add("Book", {{"title", "Dune"}});
  Ref r2 = *add("Book", {{"title", "Emma"}});
  form("Novel", {{"title", "Dune Messiah"}});
  records::update_rec(r1);
  EXPECT_EQ(*extdb::chain_first(DbSelector::bib, "general"), r1);
  EXPECT_EQ(*extdb::chain_next(DbSelector::bib, r1), r2);
  EXPECT_EQ(extdb::ref_term(DbSelector::bib, r1, records::rec_type()).arg(0).as_str(), "Novel");
  EXPECT_EQ(keys("title"), (Keys{{"Dune", 1}, {"Dune Messiah", 1}, {"Emma", 1}}));
  EXPECT_EQ(keys("type"), (Keys{{"Book", 1}, {"Novel", 1}}));
}

TEST_F(Storage, DeletingARecordRemovesItsMarksAndNothingElses) {
  Ref r1 = *add("Book", {{"title", "A"}});
  Ref r2 = *add("Book", {{"title", "B"}});
  Ref r3 = *add("Book", {{"title", "C"}});
  records::close_db();
  // Runs with the file closed, between close_db() and open_db(). It leaves the records marked, r2
  // with the sort number 3, as the checks below show.
  records::set_selection();
  records::open_db();
  // r1 also marked by hand: an "ordnums" term, a second sort number.
  BtSelector selection = *records::record_tree("selection");
  BtSelector sorting = *records::record_tree("sorting");
  // Swaps r1's plain mark, whose reference is 1, for one that refers to an "ordnums" term.
  // Deleting r1 then has to remove that term and both sort numbers, while r3 covers the plain
  // mark.
  extdb::key_delete(DbSelector::bib, selection, ref_text(r1), 1);
  Ref ord = extdb::chain_insertz(DbSelector::bib, "ordnums", TypeRef::parse("integer"), t::i(5));
  extdb::key_insert(DbSelector::bib, selection, ref_text(r1), ord);
  extdb::key_insert(DbSelector::bib, sorting, records::sort_key(5), r1);

  records::delete_rec(r1);
  records::delete_rec(r3);
  EXPECT_FALSE(records::live_record(r1));
  EXPECT_TRUE(records::live_record(r2));
  EXPECT_EQ(keys("selection"), (Keys{{ref_text(r2), 1}}));
  EXPECT_EQ(keys("sorting"), (Keys{{records::sort_key(3), r2}}));
  EXPECT_TRUE(chain("ordnums", "integer").empty());
  EXPECT_EQ(chain("general", "rec").size(), 1u);
}

TEST_F(Storage, KeyWalksGoInKeyOrderAndShiftsMoveByWholeKeys) {
  BtSelector bt = extdb::bt_create(DbSelector::bib, "walk", 10, 4);
  for (const char* k : {"c", "a", "e", "b", "d", "f"}) extdb::key_insert(DbSelector::bib, bt, k, 7);
  std::string order;
  records::bt_keys(DbSelector::bib, bt, [&](const std::string& k, Ref r) {
    order += k;
    EXPECT_EQ(r, 7u);
    return kNext;
  });
  EXPECT_EQ(order, "abcdef");

  auto at = [&] { return extdb::key_current(DbSelector::bib, bt)->first; };
  extdb::key_search(DbSelector::bib, bt, "b");
  // The distance is the second number minus the first, in whole keys: 5.5 - 3.0 = 2.5 moves three
  // keys, from "b" to "e". A negative distance moves back.
  EXPECT_TRUE(records::shift_keys1(DbSelector::bib, bt, 3.0, 5.5));  // three forward
  EXPECT_EQ(at(), "e");
  EXPECT_TRUE(records::shift_keys1(DbSelector::bib, bt, 5.0, 3.0));  // two back
  EXPECT_EQ(at(), "c");
  EXPECT_TRUE(records::shift_keys1(DbSelector::bib, bt, 4.0, 4.0));
  EXPECT_EQ(at(), "c");
  // From "c" only three keys follow, so ten steps cannot be made and the result is false. Equal
  // numbers, as above, succeed without moving.
  EXPECT_FALSE(records::shift_keys1(DbSelector::bib, bt, 0.0, 10.0));  // past the end

  BtSelector empty = extdb::bt_create(DbSelector::bib, "empty", 10, 4);
  EXPECT_FALSE(records::bt_keys(DbSelector::bib, empty, [](const std::string&, Ref) { return kNext; }));
}

// Without the setting out_log() returns false and creates no file. With it, the first call opens
// the log and the second adds to it, and both lines can be read while the log has not been closed
// here.
TEST_F(Storage, TheLogIsWrittenOnlyWithItsSettingAndOpenedWhenNeeded) {
  EXPECT_FALSE(records::out_log("line"));
  EXPECT_FALSE(exists("ovra.log"));
  settings("imp_out_log_flag\n");
  EXPECT_TRUE(records::out_log("first"));
  EXPECT_TRUE(records::out_log("second"));
  std::string log;
  ASSERT_TRUE(read_file(dir_ + "ovra.log", log));
  EXPECT_EQ(log, "first\r\nsecond\r\n");
}

}  // namespace
}  // namespace lumden::testing
