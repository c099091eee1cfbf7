// The record file: opening and closing with its scratch file, refused files,
// marking and unmarking all records, the dictionary rebuild, the second
// record file.
#include "record_fixture.h"
#include "records/record_state.h"
#include "records/search.h"
#include "runtime/bt_registry.h"
#include "runtime/errors.h"
#include "support/earlier_format.h"

namespace lumden::testing {
namespace {

using records::close_db;
using records::open_db;

TEST_F(RecordTest, AFreshOpenGivesExactlyItsFourTreesAndTheScratchFileWhichCloseRemoves) {
  open_db();
  // Comparing the whole list fixes the order as well as the names, and any further tree would fail
  // it.
  EXPECT_EQ(extdb::bt_names(DbSelector::bib), (std::vector<std::string>{"type", "selection", "sorting", "objects"}));
  std::vector<std::pair<std::string, int>> lengths;
  for (const BtEntry& e : bt_sel_entries(DbSelector::bib))
    lengths.emplace_back(e.name, extdb::bt_keylen(DbSelector::bib, e.bt));
  // The length of "sorting" matches the ten characters that sort_key makes; a wider sort key would
  // not fit the tree.
  EXPECT_EQ(lengths, (std::vector<std::pair<std::string, int>>{
                         {"type", 200}, {"selection", 10}, {"sorting", 10}, {"objects", 72}}));
  for (const BtEntry& e : bt_sel_entries(DbSelector::bib)) EXPECT_EQ(extdb::bt_order(DbSelector::bib, e.bt), 4);
  EXPECT_TRUE(exists("temp.dba"));
  close_db();
  EXPECT_FALSE(exists("temp.dba"));
  EXPECT_TRUE(exists("books.dba"));
  // Closing must also empty the registry of trees, or a later lookup would find selectors of a
  // closed file.
  EXPECT_TRUE(bt_sel_entries(DbSelector::bib).empty());
  EXPECT_FALSE(extdb::is_open(DbSelector::bib));
}

TEST_F(RecordTest, OpensNestAndOnlyTheLastCloseClosesTheFile) {
  open_db();
  open_db();
  close_db();
  EXPECT_TRUE(extdb::is_open(DbSelector::bib));
  // The scratch file follows the outermost open as well: an inner close must not take it from the
  // code that still works on the records.
  EXPECT_TRUE(exists("temp.dba"));
  close_db();
  EXPECT_FALSE(extdb::is_open(DbSelector::bib));
  close_db();  // one close too many does nothing
  // Another record file cannot be opened while one is in use.
  open_db();
  // The name changes while books.dba is open. open_db has to notice this and throw, since merely
  // counting one more open would leave the caller working on the wrong file.
  records::put_db_name(dir_ + "other.dba");
  EXPECT_THROW(open_db(), RunError);
  close_db();
}

// A record file of the earlier database format is worked on in it and left
// in it: the program before that format can still open it.
TEST_F(RecordTest, ARecordFileOfTheEarlierDatabaseFormatStaysInIt) {
  open_db();
  add("Book", {{"title", "Dune"}});
  close_db();
  lumden::testing::to_earlier_format(dir_ + "books.dba");
  const std::string earlier = lumden::testing::db_layout(dir_ + "books.dba");
  // Makes sure that the conversion took place; otherwise the comparisons below would hold for a
  // file of the current format too.
  ASSERT_EQ(earlier.substr(0, 2), "1\n");
  open_db();
  const std::optional<Ref> emma = add("Book", {{"title", "Emma"}});
  ASSERT_TRUE(emma);
  // The work covers adding, matching by example and deleting. "emma" matches "Emma", so case does
  // not count here, and deleting the record again brings the file back to the one record it had
  // when its layout was taken.
  form("", {{"title", "emma"}});
  EXPECT_TRUE(records::templ_rm(records::get_templ(), *emma));
  records::delete_rec(*emma);
  EXPECT_FALSE(records::live_record(*emma));
  close_db();
  EXPECT_EQ(lumden::testing::db_layout(dir_ + "books.dba"), earlier);
  open_db();
  EXPECT_EQ(chain("general", "rec").size(), 1u);
  close_db();
  EXPECT_EQ(lumden::testing::db_layout(dir_ + "books.dba"), earlier);
}

TEST_F(RecordTest, NewDatabaseOnAnExistingFileLeavesAFreshEmptyFile) {
  {
    records::OpenRecordFile f;
    add("Book", {{"title", "Dune"}});
    f.close();
  }
  // new_db is called with the record file closed and leaves it open, which is why the chain can be
  // read at once and a close_db follows.
  records::new_db();
  EXPECT_TRUE(chain("general", "rec").empty());
  EXPECT_EQ(extdb::bt_names(DbSelector::bib), (std::vector<std::string>{"type", "selection", "sorting", "objects"}));
  close_db();
}

TEST_F(RecordTest, AFileThatIsNoRecordDatabaseIsRefusedAndLeftAsItWas) {
  // A database of the program with other chains and trees (a knowledge base).
  extdb::create(DbSelector::kb, dir_ + "books.dba", Place::in_file);
  extdb::bt_create(DbSelector::kb, "preds", 15, 4);
  extdb::chain_insertz(DbSelector::kb, "chapter", TypeRef::parse("string"), t::s("x"));
  extdb::close(DbSelector::kb);
  std::string before, after;
  ASSERT_TRUE(read_file(dir_ + "books.dba", before));
  try {
    open_db();
    FAIL() << "opened";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), records::kNotRecordDb);
  }
  ASSERT_TRUE(read_file(dir_ + "books.dba", after));
  // Equal bytes mean that open_db checks the file before it adds any tree of its own.
  EXPECT_EQ(before, after);
  // A refused open must leave no trace: no counted open, no open selector, no scratch file and no
  // registered tree.
  EXPECT_FALSE(records::db_is_open());
  EXPECT_FALSE(extdb::is_open(DbSelector::bib));
  EXPECT_FALSE(exists("temp.dba"));
  EXPECT_TRUE(bt_sel_entries(DbSelector::bib).empty());

  // Not a database at all.
  ASSERT_TRUE(write_file(dir_ + "books.dba", "plain text"));
  try {
    open_db();
    FAIL() << "opened";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), err::kDbCorrupt);
  }
  ASSERT_TRUE(read_file(dir_ + "books.dba", after));
  EXPECT_EQ(after, "plain text");
  EXPECT_FALSE(records::db_is_open());
}

TEST_F(RecordTest, MarkAllNumbersTheRecordsFromTwoInChainOrder) {
  std::vector<Ref> refs;
  {
    records::OpenRecordFile f;
    for (const char* title : {"A", "B", "C"}) refs.push_back(*add("Book", {{"title", title}}));
    f.close();
  }
  records::set_selection();
  EXPECT_FALSE(records::db_is_open());
  open_db();
  // An empty "sorting" tree gives the sort number 1 and each record takes the next one, so the
  // first gets 2. The key is the number and its reference is the record.
  EXPECT_EQ(keys("sorting"), (Keys{{"         2", refs[0]}, {"         3", refs[1]}, {"         4", refs[2]}}));
  // "selection" is keyed the other way round, by the record's reference text. The reference 1 is a
  // mere filler here and does not point to a term.
  EXPECT_EQ(keys("selection"), (Keys{{ref_text(refs[0]), 1}, {ref_text(refs[1]), 1}, {ref_text(refs[2]), 1}}));
  // The result is the last number in use, 4, not the next free one.
  EXPECT_EQ(records::get_sort_num(*records::record_tree("sorting")), 4);
  close_db();

  // Marking again starts afresh; unmarking empties both trees.
  records::set_selection();
  records::clear_selection();
  open_db();
  EXPECT_TRUE(keys("sorting").empty());
  EXPECT_TRUE(keys("selection").empty());
  EXPECT_EQ(records::get_sort_num(*records::record_tree("sorting")), 1);
  close_db();
}

TEST_F(RecordTest, UnmarkingFindsTheSortNumbersByTheRecordAndDeletesOnlyARealOrdnumsTerm) {
  std::vector<Ref> refs;
  {
    records::OpenRecordFile f;
    for (const char* title : {"A", "B", "C"}) refs.push_back(*add("Book", {{"title", title}}));
    f.close();
  }
  records::set_selection();
  records::OpenRecordFile f;
  // Marked by Mark all: reference 1 in "selection", no "ordnums" term.
  ASSERT_TRUE(records::unmark_record(refs[1]));
  // Number 3 goes and the others keep theirs: unmarking does not renumber.
  EXPECT_EQ(keys("sorting"), (Keys{{"         2", refs[0]}, {"         4", refs[2]}}));
  EXPECT_EQ(keys("selection"), (Keys{{ref_text(refs[0]), 1}, {ref_text(refs[2]), 1}}));
  // The filler reference 1 must not be taken for an "ordnums" term and deleted from the file, so
  // all three records have to be there still.
  EXPECT_EQ(chain("general", "rec").size(), 3u);
  EXPECT_FALSE(records::unmark_record(refs[1]));  // not marked any more

  // Marked one by one: an "ordnums" term with its number, removed again.
  ASSERT_TRUE(records::mark_record(refs[1]));
  EXPECT_EQ(chain("ordnums", "integer").size(), 1u);
  // The new number is the last one plus 1, 4 + 1 = 5; the gap at 3 is not filled.
  EXPECT_EQ(keys("sorting").back(), (std::pair<std::string, Ref>{"         5", refs[1]}));
  ASSERT_TRUE(records::unmark_record(refs[1]));
  EXPECT_TRUE(chain("ordnums", "integer").empty());
  EXPECT_EQ(keys("sorting").size(), 2u);

  // Marked both ways: every number of the record goes.
  ASSERT_TRUE(records::mark_record(refs[0]));
  ASSERT_TRUE(records::unmark_record(refs[0]));
  // The first record had number 2 from marking all and 5 from marking it alone. Both are gone,
  // which needs a search through the references, as one "ordnums" term can name one number at
  // most.
  EXPECT_EQ(keys("sorting"), (Keys{{"         4", refs[2]}}));
  EXPECT_EQ(keys("selection"), (Keys{{ref_text(refs[2]), 1}}));

  // Without "sorting" (after the rebuild) a record cannot be marked.
  records::gen_dics();
  EXPECT_FALSE(records::mark_record(refs[0]));
  // The refused marking must not leave behind an "ordnums" term that no sort key belongs to.
  EXPECT_TRUE(chain("ordnums", "integer").empty());
}

TEST_F(RecordTest, MarkAllOnAnEmptyFileLeavesBothTreesEmpty) {
  records::set_selection();
  open_db();
  EXPECT_TRUE(keys("sorting").empty());
  EXPECT_TRUE(keys("selection").empty());
  close_db();
}

TEST_F(RecordTest, TheSortNumberIsTheNumberInTheLastKey) {
  open_db();
  BtSelector sorting = *records::record_tree("sorting");
  extdb::key_insert(DbSelector::bib, sorting, records::sort_key(7), 5);
  extdb::key_insert(DbSelector::bib, sorting, records::sort_key(12), 6);
  // Blanks on the left make the text order the number order; without them "12" would come before
  // "7" and the last key would give the wrong number.
  EXPECT_EQ(records::sort_key(12), "        12");
  EXPECT_EQ(records::get_sort_num(sorting), 12);
  close_db();
}

TEST_F(RecordTest, ReferenceTextsAreTildeAndUpperCaseHex) {
  EXPECT_EQ(records::ref_key(26), "~1A");
  EXPECT_EQ(records::ref_key(1), "~1");
  EXPECT_EQ(records::ref_key(0), "~0");
}

TEST_F(RecordTest, GenerateDictionariesRebuildsTheValueTreesAndLeavesNoSorting) {
  settings("has_dic(\"title\")\n");
  Ref a = 0;
  {
    records::OpenRecordFile f;
    a = *add("Book", {{"title", "Dune"}});
    add("Article", {{"title", "Emma"}});
    f.close();
  }
  // Fills "sorting" first, so that its absence after the rebuild is the work of gen_dics.
  records::set_selection();
  {
    records::OpenRecordFile f;
    // A key no record has any more: the rebuild drops it.
    extdb::key_insert(DbSelector::bib, *records::record_tree("title"), "Stale", 1);
    records::gen_dics();
    f.close();
  }
  open_db();
  EXPECT_EQ(extdb::bt_names(DbSelector::bib), (std::vector<std::string>{"objects", "selection", "type", "title"}));
  EXPECT_EQ(keys("title"), (Keys{{"Dune", 1}, {"Emma", 1}}));
  EXPECT_EQ(keys("type"), (Keys{{"Article", 1}, {"Book", 1}}));
  // The marks outlive the rebuild although their sort numbers do not: "selection" still holds the
  // first record.
  EXPECT_EQ(keys("selection").front(), (std::pair<std::string, Ref>{ref_text(a), 1}));
  EXPECT_FALSE(records::record_tree("sorting"));
  close_db();
  // Unmark all then makes "sorting" again.
  records::clear_selection();
  open_db();
  EXPECT_TRUE(records::record_tree("sorting"));
  close_db();
}

TEST_F(RecordTest, TheSecondRecordFileOpensAllOrOneNamedTree) {
  settings("has_dic(\"title\")\n");
  {
    records::OpenRecordFile f;
    add("Book", {{"title", "Dune"}});
    f.close();
  }
  const std::string file = dir_ + "books.dba";
  EXPECT_FALSE(records::open_db1(dir_ + "missing.dba", ""));
  EXPECT_FALSE(extdb::is_open(DbSelector::bib1));
  // This false differs from the one for a missing file: the file was found and opened, but it has
  // no such tree, so the caller still owes a close_db1.
  EXPECT_FALSE(records::open_db1(file, "authors"));
  EXPECT_TRUE(extdb::is_open(DbSelector::bib1));  // stays open for the caller to close
  records::close_db1();
  EXPECT_FALSE(extdb::is_open(DbSelector::bib1));
  ASSERT_TRUE(records::open_db1(file, "title"));
  ASSERT_EQ(bt_sel_entries(DbSelector::bib1).size(), 1u);
  EXPECT_TRUE(extdb::key_search(DbSelector::bib1, *get_bt_sel(DbSelector::bib1, "title"), "Dune"));
  records::close_db1();
  ASSERT_TRUE(records::open_db1(file, ""));
  // The four trees of every fresh record file and "title", which the has_dic setting brought in
  // with the record.
  EXPECT_EQ(bt_sel_entries(DbSelector::bib1).size(), 5u);
  records::close_db1();
  EXPECT_TRUE(bt_sel_entries(DbSelector::bib1).empty());
  records::close_db1();  // nothing open: nothing happens
}

}  // namespace
}  // namespace lumden::testing
