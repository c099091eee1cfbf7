// The doubles check of adding a record: the settings that switch it, the
// "Doubles" box and its answers, the log lines, the key it looks up.
#include "record_fixture.h"
#include "records/doubles.h"
#include "runtime/errors.h"

namespace lumden::testing {
namespace {

class Doubles : public RecordTest {
 protected:
  void SetUp() override {
    RecordTest::SetUp();
    records::open_db();
    settings("has_dic(\"title\")\nident(\"title\")\nimp_chk_double_flag\n");
    add("Book", {{"title", "Dune"}});
  }
  std::string log() const {
    std::string text;
    read_file(dir_ + "ovra.log", text);
    return text;
  }
  std::size_t count() { return chain("general", "rec").size(); }
};

TEST_F(Doubles, NonStopSkipsTheDoubleAndLogsItWithoutAQuestion) {
  settings("imp_out_log_flag\nimp_nonstop_flag\n");
  EXPECT_FALSE(add("Book", {{"title", "Dune"}}));
  EXPECT_EQ(count(), 1u);
  EXPECT_EQ(log(), "This title already exists: Dune\r\nSkip.\r\n");
  EXPECT_TRUE(ui_.events().empty());
}

// An empty value identifies nothing: records with an empty or blank
// identifying field, or none, are all stored, though the empty value is a
// key of the tree by now.
TEST_F(Doubles, AnEmptyValueIsNeverADouble) {
  settings("imp_out_log_flag\nimp_nonstop_flag\n");
  for (const char* title : {"", "", "  ", "  ", "\t"}) EXPECT_TRUE(add("Book", {{"title", title}})) << '"' << title << '"';
  form("Book", {{"year", "1965"}});
  EXPECT_TRUE(records::chk_double());
  EXPECT_EQ(count(), 6u);
  EXPECT_EQ(log(), "");
  EXPECT_TRUE(ui_.events().empty());
}

struct AnswerCase {
  const char* answer;
  bool added;
  const char* logged;
};

TEST_F(Doubles, TheBoxDecidesSkipAddOrBreak) {
  settings("imp_out_log_flag\n");
  const AnswerCase cases[] = {
      {"Skip", false, "Skip."},
      {"Add", true, "Add."},
      {"<cancel>", false, "Skip."},  // a box closed without an answer adds nothing
  };
  std::size_t before = count();
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.answer);
    ui_.forget();
    ui_.answer(c.answer);
    std::string log_before = log();
    EXPECT_EQ(add("Book", {{"title", "Dune"}}).has_value(), c.added);
    before += c.added;
    EXPECT_EQ(count(), before);
    EXPECT_EQ(log().substr(log_before.size()), std::string("This title already exists: Dune\r\n") + c.logged + "\r\n");
    ASSERT_EQ(ui_.events().size(), 1u);
    EXPECT_EQ(ui_.events()[0].kind, "buttons");
    EXPECT_EQ(ui_.events()[0].title, "Doubles");
    EXPECT_EQ(ui_.events()[0].text, "This title already exists: Dune");
  }
  ui_.answer("Break");
  try {
    add("Book", {{"title", "Dune"}});
    FAIL() << "no break";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), err::kBreak);
  }
  EXPECT_EQ(count(), before);
  EXPECT_EQ(log().substr(log().size() - 8), "Break.\r\n");
}

TEST_F(Doubles, TheCheckAsksAlsoWithTheLogOff) {
  ui_.answer("Skip");
  EXPECT_FALSE(add("Book", {{"title", "Dune"}}));
  EXPECT_EQ(count(), 1u);
  EXPECT_FALSE(exists("ovra.log"));
}

TEST_F(Doubles, TheLookupFollowsTheTreesNameAndCase) {
  settings("dic_case(\"title\",\"lower\")\nimp_nonstop_flag\n");
  add("Book", {{"title", "Emma"}});  // stored as "emma"
  EXPECT_FALSE(add("Book", {{"title", "EMMA"}}));
  // An ident setting written with capitals still names the tree in small letters.
  db_settings().clear("ident");
  db_settings().add("ident", {t::s("Title")});
  form("Book", {{"Title", "emma"}});
  EXPECT_FALSE(records::chk_double());
}

TEST_F(Doubles, ALongValueIsLookedUpAndReportedByItsFirst200Characters) {
  settings("imp_out_log_flag\nimp_nonstop_flag\n");
  const std::string v(200, 'v');
  add("Book", {{"title", v + "1"}});
  EXPECT_FALSE(add("Book", {{"title", v + "2"}}));
  EXPECT_EQ(log(), "This title already exists: " + v + "\r\nSkip.\r\n");
}

TEST_F(Doubles, WithoutTheSettingTheFieldOrItsTreeEveryRecordPasses) {
  form("Book", {{"year", "1965"}});  // no title: looked up as "", which is no key
  EXPECT_TRUE(records::chk_double());
  // A field no record has indexed yet: no tree, no double.
  db_settings().clear("ident");
  db_settings().add("ident", {t::s("isbn")});
  form("Book", {{"isbn", "1"}});
  EXPECT_TRUE(records::chk_double());
  // Only the first ident setting counts.
  db_settings().add("ident", {t::s("title")});
  form("Book", {{"isbn", "1"}, {"title", "Dune"}});
  EXPECT_TRUE(records::chk_double());
  // Without an ident, or with the check off, nothing is looked up.
  db_settings().clear("ident");
  EXPECT_TRUE(records::chk_double());
  db_settings().add("ident", {t::s("title")});
  db_settings().clear("imp_chk_double_flag");
  EXPECT_TRUE(records::chk_double());
  EXPECT_TRUE(ui_.events().empty());
}

}  // namespace
}  // namespace lumden::testing
