// The line analysis: field-name lines, values on the same line, the text
// field, multi-line fields, sources, cut, skip and import fields, empty
// lines as field names.
#include "import_fixture.h"

namespace lumden::testing {
namespace {

// One row of the table below. The name becomes the end of the test's name, the settings are added
// before the run, the file text is written as in.txt, and the records are what stored() must give
// back, in order.
struct Case {
  const char* name;
  const char* settings;
  const char* file;
  Lines records;
};

// Every record gets the type "text", whatever the form held before ("Book").
class LineAnalysis : public ImportTest, public ::testing::WithParamInterface<Case> {};

TEST_P(LineAnalysis, GivesTheRecords) {
  const Case& c = GetParam();
  settings(c.settings);
  rec_form().assertz(t::f("type", {t::s("Book")}));
  write("in.txt", c.file);
  import({"in.txt"});
  EXPECT_EQ(stored(), c.records);
}

// Has to be a macro: the compiler joins adjacent string literals, so START "imp_vsl_flag\n" is one
// settings text of two facts. The line end inside it keeps the fact that follows on a line of its
// own.
#define START "imp_fldnst_val(\"#\")\n"

// An expected record reads as its type, then " | name=value" for each field, with the text last
// even when the file gives it first. For example, under a multi-line field the lines "  A", "B"
// and an empty one give "A; B; ": blanks around a line go, and the empty line still adds a
// separator. After an empty first value no separator is put, so an empty line and then "C" give
// "C".
const Case kCases[] = {
    {"ValueOnTheNextLine", START, "#TITLE: ignored\nDune\nnot a value\n", {"text | title=Dune"}},
    {"ValueOnTheSameLine", START "imp_vsl_flag\n", "#TITLE:  abc \n", {"text | title=abc"}},
    {"SameLineEndingAtTheColon", START "imp_vsl_flag\n", "#title: abc\n#title:\n", {"text | title="}},
    {"ALaterLineReplacesTheSameLineValue", START "imp_vsl_flag\n", "#title: abc\nxyz\n", {"text | title=xyz"}},
    {"TextTakesNoSameLineValue", START "imp_vsl_flag\n", "#text: words\nbody\n", {"text | text=body\n"}},
    {"ABlankBeforeTheColonStaysInTheName", START "imp_vsl_flag\n", "#title : abc\n", {"text | title =abc"}},
    {"ANameWithoutColonIsItsFirstToken", START "imp_vsl_flag\n", "#year 1999\n", {"text | year=1999"}},
    {"LinesBeforeTheFirstBoundaryAreDropped", START, "#title:\nA\n#ReCoRd\n#title:\nB\n", {"text | title=B"}},
    {"AnEmptyLineGivesTheEmptyValue", START, "#title:\n\nlater\n", {"text | title="}},
    {"StartAndNotTheSameCharacterNeverStart", START "imp_fldnstn_val(\"#\")\n", "#title:\nDune\n", {"text"}},
    {"TwoCharacterStartNeverMatches", "imp_fldnst_val(\"##\")\n", "##title:\nDune\n", {"text"}},
    {"WithoutAStartNoLineIsAFieldName", "", "#title:\nDune\n", {"text"}},
    {"AnEmptyStartMakesEveryLineACandidate", "imp_fldnst_val(\"\")\nimp_vsl_flag\n", "title: Dune\n",
     {"text | title=Dune"}},
    {"TextSeparatorAddsTheFieldNameLine", START "imp_addtxtsep_flag\n", "#text: head\nbody\n#title:\nT\n",
     {"text | title=T | text=#text: head\nbody\n"}},
    {"MultilineJoinsWithTheListSeparator", START "prop_type(\"abstract\",\"multiline\")\n",
     "#abstract:\n  A\nB\n\n", {"text | abstract=A; B; "}},
    {"MultilineAfterAnEmptyValue", START "prop_type(\"abstract\",\"multiline\")\nimp_vsl_flag\n",
     "#record\n#abstract:\nA\nB\n#record\n#abstract:\n\nC\n", {"text | abstract=A; B", "text | abstract=C"}},
    {"MultilineWithTheDatabaseSeparator", START "prop_type(\"abstract\",\"multiline\")\nlistsep(\"//\")\n",
     "#abstract:\nA\nB\n", {"text | abstract=A// B"}},
    {"ASourceIsSplitAtTheBar", START "prop_type(\"source\",\"bib source\")\n",
     "#record\n#source:\nNature|12(3)\n#record\n#source:\nScience\n",
     {"text | source1=Nature | source2=12(3)", "text | source1=Science | source2="}},
    {"AfterACutFieldEveryContentLineIsText", START "cutfield(\"notes\")\nimp_addtotxt(\"cut\")\nimp_vsl_flag\n",
     "#title:\nA\n#notes: x\nfirst\n#year: 1999\nsecond\n", {"text | title=A | text=first\nsecond\n"}},
    {"ASkippedFieldTakesNoLines", START "skipfield(\"junk\")\n", "#junk:\nnoise\n#title:\nA\n",
     {"text | title=A"}},
    {"SeparateFieldsTakeOnlyImportFields",
     START "imp_sepflds_flag\nimpfield(\"title\")\nfooter(\"note\")\nimp_addtotxt(\"nonrcg\")\n",
     "#record\n#title:\nA\n#other:\nfoot\nrest\n", {"text | title=A | note=#other: | text=foot\nrest\n"}},
    {"SeparateFieldsKeepAMultilineField",
     START "imp_sepflds_flag\nimpfield(\"abstract\")\nimpfield(\"title\")\nprop_type(\"abstract\",\"multiline\")\n",
     "#abstract:\nA\n#title:\nB\n", {"text | abstract=A; B"}},
    {"EmptyLineAsFieldNameWithoutSynonym", START "imp_emplin_flag\n", "#title:\nA\n\nnamed\n",
     {"text | title=A | =named"}},
    {"EmptyLineAsFieldNameKeepsTheTextToTheEnd", START "imp_emplin_flag\n", "#text:\nl1\n\n#title:\nB\n",
     {"text | text=l1\n\n#title:\nB\n"}},
    {"RecordsInSeparateFilesKeepEveryLineInTheText", START "imp_sepfilrec_flag\n", "#text:\nl1\n#title:\nB\n",
     {"text | text=l1\n#title:\nB\n"}},
};

// The names go into GoogleTest's test names, so each must be unique and made of letters and
// digits, without blanks.
INSTANTIATE_TEST_SUITE_P(Import, LineAnalysis, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

// What starts a field name is read again for each run: a start given up
// since the last run no longer makes a field name, the new one does.
TEST_F(ImportTest, AChangedFieldNameStartHoldsFromTheNextRun) {
  settings(START "imp_vsl_flag\n");
  write("a.txt", "#record\n#title: A\n");
  import({"a.txt"});
  // settings() adds to the facts already there, so without this the "#" start would stay beside
  // the "@" one. The same-line flag set above is kept and serves the second run too.
  db_settings().clear(fact::imp_fldnst_val);
  settings("imp_fldnst_val(\"@\")\n");
  // The "#title" line is now plain content. It comes after the value B taken from the name line
  // and replaces it, so the whole line ends up as the title.
  write("b.txt", "@record\n@title: B\n#title: not a name\n");
  import({"b.txt"});
  EXPECT_EQ(stored(), (Lines{"text | title=A", "text | title=#title: not a name"}));
}

// The thesaurus facts that the empty-line cases need.
class EmptyLineSynonyms : public ImportTest {};

TEST_F(EmptyLineSynonyms, RecordEndsTheTextAndCapitalRecordDoesNot) {
  settings("imp_fldnst_val(\"#\")\nimp_emplin_flag\n");
  write("f_syn.thr", "field_syn(\"\",\"record\")\n");
  // The first empty line opens record one. "#not a name" stays in the text, because here only the
  // next empty line ends it; that line also opens record two, whose title is B.
  write("in.txt", "\n#text:\nl1\n#not a name\n\n#title:\nB\n");
  import({"in.txt"});
  EXPECT_EQ(stored(), (Lines{"text | text=l1\n#not a name\n", "text | title=B"}));
  rec_form().clear_all();
  write("f_syn.thr", "field_syn(\"\",\"Record\")\n");
  write("in2.txt", "\n#text:\nl1\n\n#title:\nB\n");
  import({"in2.txt"});
  // Only the last record is compared, since the two of the first run are still in the file. The
  // empty line after l1 is no boundary now, so it and the "#title:" line stay in the text.
  EXPECT_EQ(stored().back(), "text | text=l1\n\n#title:\nB\n");
}

}  // namespace
}  // namespace lumden::testing
