// Fixed line groups: headers with their types, record ends, skipped lines,
// fixed fields, footers; the multi-value lines; the date conversion.
#include "import_fixture.h"
#include "runtime/errors.h"

namespace lumden::testing {
namespace {

// Runs imports over small files and compares the stored records and the log with the expected
// text. Each test writes its settings first, then the source files, then calls import. The tests
// cover header groups, skipped tables, cut lines and footers; a parameterised suite covers lines
// that hold several values, and the last test calls the date conversion directly.
class Headers : public ImportTest {};

TEST_F(Headers, FixedLineGroupsWithRecordEndsSkippedLinesAndFixedFields) {
  settings(
      "skiplines(1)\n"
      "header(\"title\")\nheader(\"year\")\nheader(\"end\")\n"
      "header_type(\"end\",\"recend\")\n"
      "addfield(\"source\",\"  Catalogue\t\")\n"
      "conversion(\"year\",\"date\")\n"
      "conv_date_par(10,7,4,4,2,1,2,\"%s-%s-%s\")\n");
  // Each group loses its page line to skiplines(1). One blank line follows it in the first group
  // and two in the second, and neither ends up as the title.
  write("groups.txt",
        "-- page 1 --\n"
        "\n"
        "   Dune\t\n"
        "07.03.1999\n"
        "-- page 2 --\n"
        "\n"
        "\n"
        "Emma\n"
        "1.2.1815\n");
  EXPECT_EQ(import({"groups.txt"}), 2);
  // The fixed field comes first and is stripped of its blanks and tab. The second date is padded
  // on the right to "1.2.1815  ", so characters 7 to 10 are "15  ", 4 to 5 are ".1" and 1 to 2 are
  // "1.".
  EXPECT_EQ(stored(), (Lines{"text | source=Catalogue | title=Dune | year=1999-03-07",
                             "text | source=Catalogue | title=Emma | year=15  -.1-1."}));
}

TEST_F(Headers, EachGroupIsOneRecordAndTheLastIsStoredAtTheEnd) {
  // The "end" header reads no line and only closes the record, so a group takes one line and five
  // lines make five records.
  settings("header(\"title\")\nheader(\"end\")\nheader_type(\"end\",\"recend\")\naddfield(\"kind\",\"book\")\n");
  write("five.txt", "a\nb\nc\nd\ne\n");
  EXPECT_EQ(import({"five.txt"}), 5);
  EXPECT_EQ(stored(), (Lines{"text | kind=book | title=a", "text | kind=book | title=b", "text | kind=book | title=c",
                             "text | kind=book | title=d", "text | kind=book | title=e"}));
}

TEST_F(Headers, ARecordEndThatReadsNoLineEndsTheFileInsteadOfLooping) {
  settings("header(\"end\")\nheader_type(\"end\",\"recend\")\n");
  write("loop.txt", "a\nb\n");
  write("next.txt", "c\n");
  import({"loop.txt", "next.txt"});
  // The message carries line number 1, and giving up on the first file does not stop the run: the
  // second is tried and logged as well.
  const std::string what = "(1): the header block ends each record without reading a line; the rest of the file is "
                           "not imported";
  EXPECT_EQ(log(), (Lines{path("loop.txt") + what, path("next.txt") + what}));
}

TEST_F(Headers, TablesAndCutGroups) {
  settings(
      "imp_fldnst_val(\"#\")\nimp_addtotxt(\"cut\")\n"
      "header(\"nav\")\nheader(\"cells\")\nheader(\"lines\")\nheader(\"both\")\n"
      "header_type(\"nav\",\"table\")\nheader_type(\"cells\",\"table_col\")\nheader_type(\"lines\",\"cut\")\n"
      "header_cut(\"lines\",1)\nheader_cut(\"lines\",1)\n"
      "header_type(\"both\",\"table\")\nheader_type(\"both\",\"recend\")\n");
  write("t.txt",
        "#record\n"
        "<table>\n</table>\n</TABLE>\n"  // a closing tag in small letters does not end the table
        "<TD>x\n</TD>\n"
        "<B>cut 1</B>\ncut 2\n"
        "</TABLE\n"
        "#title: kept\n"
        "Dune\n");
  EXPECT_EQ(import({"t.txt"}), 1);
  // The two header_cut rows take the two cut lines, which reach the text with their tags and line
  // ends. The last table ends at "</TABLE" even without its closing bracket.
  EXPECT_EQ(stored(), Lines{"text | title=Dune | text=<B>cut 1</B>\ncut 2\n"});
}

TEST_F(Headers, ATableThatNeverEndsReadsToTheEndOfTheFile) {
  settings("imp_fldnst_val(\"#\")\nheader(\"nav\")\nheader_type(\"nav\",\"table\")\n");
  // The table header starts right after #record, so the search for the table's end also swallows
  // the title lines. The record is still counted and stored, with no fields.
  write("t.txt", "#record\n#title:\nA\n<TABLE>\nno end\n");
  EXPECT_EQ(import({"t.txt"}), 1);
  EXPECT_EQ(stored(), Lines{"text"});
  EXPECT_EQ(log(), Lines{path("t.txt") + "(5): the file ends inside a table (no \"</TABLE\")"});
}

TEST_F(Headers, SkipLinesCountsOnlyPositiveNumbers) {
  for (const char* n : {"0", "-2"}) {
    // Settings add up, so without clearing both tables the second pass would still hold the first
    // pass's rows.
    rec_form().clear_all();
    db_settings().clear_all();
    settings(std::string("skiplines(") + n + ")\nheader(\"title\")\nheader(\"e\")\nheader_type(\"e\",\"recend\")\n");
    write("s.txt", "first\n");
    // The record of this row, not one an earlier row left in the database.
    EXPECT_EQ(import({"s.txt"}), 1) << n;
    EXPECT_EQ(stored().back(), "text | title=first") << n;
  }
}

TEST_F(Headers, FooterFieldsTakeTheLinesNothingElseTakes) {
  settings("imp_fldnst_val(\"#\")\nimp_sepflds_flag\nimpfield(\"title\")\nfooter(\"f1\")\nfooter(\"f2\")\n");
  // Footer fields are filled in order, one line each: "one" and "two" go to f1 and f2, and "three"
  // finds no field left and is dropped. The next record starts again at f1.
  write("f.txt", "#record\n#title:\nA\n  one \ntwo\nthree\n#record\nfour\n");
  import({"f.txt"});
  EXPECT_EQ(stored(), (Lines{"text | title=A | f1=one | f2=two", "text | f1=four"}));
}

// ---- Multi-value lines ------------------------------------------------------------

struct MvCase {
  const char* name;
  const char* settings;  // mf and mf_action of line 1; its separator is "; "
  const char* line;
  const char* record;
};

class MultiValue : public ImportTest, public ::testing::WithParamInterface<MvCase> {};

TEST_P(MultiValue, DistributesTheLine) {
  const MvCase& c = GetParam();
  settings(std::string("multifield(1,\"; \")\nheader(\"end\")\nheader_type(\"end\",\"recend\")\n") + c.settings);
  write("mv.txt", std::string(c.line) + "\n");
  import({"mv.txt"});
  EXPECT_EQ(stored(), Lines{c.record});
}

#define ATY "mf(1,\"\",\"authors\")\nmf(1,\"\",\"title\")\nmf(1,\"\",\"year\")\n"

// With a check tag on title, authors keeps taking values, separators included, until the tag:
// "Smith; Jones; T:Dune; 1999" gives authors "Smith; Jones", title "Dune" without its tag and year
// "1999". If the tag never comes, authors takes the whole rest, title is stored empty and year is
// left out.
const MvCase kMvCases[] = {
    {"ThreeValues", ATY, "a; b; c", "text | authors=a | title=b | year=c"},
    {"TwoValuesLeaveTheLastEntry", ATY, "a; b", "text | authors=a | title=b"},
    {"ValuesAreStripped", ATY, " a \t;  b ; c ", "text | authors=a | title=b | year=c"},
    {"APrefixPicksItsEntry", "mf(1,\"\",\"authors\")\nmf(1,\"SO:\",\"source\")\nmf(1,\"\",\"note\")\n",
     "Smith; SO:Nature", "text | authors=Smith | source=Nature"},
    {"AValueWithoutThePrefixDropsTheEntry", "mf(1,\"\",\"authors\")\nmf(1,\"SO:\",\"source\")\nmf(1,\"\",\"note\")\n",
     "Smith; Nature", "text | authors=Smith | note=Nature"},
    {"AuthorsRunToTheCheckTag", ATY "mf_action(1,\"title\",\"check\",\"T:\")\n", "Smith; Jones; T:Dune; 1999",
     "text | authors=Smith; Jones | title=Dune | year=1999"},
    {"ATagRightAfterTheFirstSeparator", ATY "mf_action(1,\"title\",\"check\",\"T:\")\n", "Smith; T:Dune; 1999",
     "text | authors=Smith | title=Dune | year=1999"},
    {"ATagThatCannotFitAnyMore", ATY "mf_action(1,\"title\",\"check\",\"TITLE:\")\n", "Smith; Jo",
     "text | authors=Smith; Jo | title="},
    {"ATagThatNeverComes", ATY "mf_action(1,\"title\",\"check\",\"T:\")\n", "Smith; Jones; Brown; Green",
     "text | authors=Smith; Jones; Brown; Green | title="},
    {"MoreValuesThanEntriesEnd", ATY, "a; b; c; d; e; ", "text | authors=a | title=b | year=c"},
    {"AnEmptySeparatorEnds", "mf(1,\"\",\"a\")\nmf(1,\"\",\"b\")\nmultifield(2,\"\")\nmf(2,\"\",\"c\")\n", "xy\nzw",
     "text | a=xy | c="},
};

// The case names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Import, MultiValue, ::testing::ValuesIn(kMvCases),
                         [](const auto& test) { return std::string(test.param.name); });

// ---- Dates ------------------------------------------------------------------------

TEST(ConvDate, PiecesOfThePaddedValue) {
  // This test has no fixture, so it clears the shared settings itself, here and again at the end.
  reset_all_state();
  EXPECT_EQ(import::conv_date("07.03.1999"), "07.03.1999");  // no parameters
  db_settings().add("conversion", {t::s("date"), t::s("date")});
  EXPECT_EQ(import::conv_value("date", "x"), "x");  // still no parameters
  db_settings().add("conv_date_par",
                    {t::i(10), t::i(7), t::i(4), t::i(4), t::i(2), t::i(1), t::i(2), t::s("%s-%s-%s")});
  // A second row that must have no effect: the results below follow from the first one.
  db_settings().add("conv_date_par", {t::i(1), t::i(1), t::i(1), t::i(1), t::i(1), t::i(1), t::i(1), t::s("%s")});
  // Pad to 10, then take year, month and day as start and length, counted from 1: 7,4 gives
  // "1999", 4,2 gives "03" and 1,2 gives "07".
  EXPECT_EQ(import::conv_date("07.03.1999"), "1999-03-07");
  EXPECT_EQ(import::conv_date("7.3.99"), "    -.9-7.");  // blanks pad the short value
  EXPECT_EQ(import::conv_value("date", "07.03.1999"), "1999-03-07");
  EXPECT_EQ(import::conv_value("Date", "07.03.1999"), "07.03.1999");  // names compare exactly
  db_settings().clear("conv_date_par");
  // The year's start is 0 here, which lies before the first character because positions count from
  // 1.
  db_settings().add("conv_date_par", {t::i(2), t::i(0), t::i(1), t::i(1), t::i(1), t::i(1), t::i(1), t::s("%s")});
  EXPECT_THROW(import::conv_date("ab"), RunError);
  reset_all_state();
}

}  // namespace
}  // namespace lumden::testing
