// HTML to text: each converted line that readln1 gives for a source text,
// and a search-result page imported as a whole.
#include "import_fixture.h"
#include "support/temp_dir.h"

namespace lumden::testing {
namespace {

struct HtmlCase {
  const char* name;
  const char* settings;  // besides inp_format("html")
  const char* source;
  Lines converted;
};

class HtmlLines : public ImportTest, public ::testing::WithParamInterface<HtmlCase> {
 protected:
  Lines convert(const std::string& source) {
    import::Source src(source);
    import::RunCounts counts;
    import::FileImport file(src, "page.htm", counts);
    Lines out;
    while (auto line = file.readln1()) out.push_back(*line);
    return out;
  }
};

TEST_P(HtmlLines, Convert) {
  const HtmlCase& c = GetParam();
  settings(std::string("inp_format(\"html\")\n") + c.settings);
  imp_cfg().add("html_symb", {t::s("&amp;"), t::s("&")});
  imp_cfg().add("html_symb", {t::s("&lt;"), t::s("<")});
  imp_cfg().add("html_symb", {t::s("&q;"), t::s("&q;&q;")});  // contains itself: no loop
  imp_cfg().add("html_symb", {t::s(""), t::s("never")});      // an empty entity: ignored
  EXPECT_EQ(convert(c.source), c.converted);
}

const HtmlCase kHtml[] = {
    {"TagsAreRemoved", "", "a<B>b</B>c\n", {"abc"}},
    {"ATagOverTwoLinesJoinsThem", "", "one<B\n>two\nthree\n", {"onetwo", "three"}},
    {"ALineEndingInLessThanContinues", "", "x<\n\nB>y\n", {"xy"}},
    {"AnOpenTagAtTheEndOfTheFile", "", "text<B class=\n", {"text"}},
    {"RejectedFontColourBecomesBlanks", "reject_color(\"red\")\n", "a<FONT COLOR=\"red\">xy</FONT>b\n",
     {"a  b"}},
    {"AFontTagRunningIntoItsEndHidesNothing", "reject_color(\"red\")\n", "a<FONT COLOR=\"red\"</FONT>b\n",
     {"ab"}},
    {"LowerCaseFontKeepsItsText", "reject_color(\"red\")\n", "a<font COLOR=\"red\">xy</font>b\n", {"axyb"}},
    {"AHeadOnOneLine", "", "<HEAD><TITLE>t</TITLE></HEAD>body\n", {"body"}},
    {"AHeadOverSeveralLines", "", "pre<HEAD>\n<TITLE>t</TITLE>\nx</HEAD>dropped\nafter\n", {"pre", "after"}},
    {"AHeadThatNeverEnds", "", "pre<HEAD>\nnever\n", {"pre"}},
    {"TagOnlyLinesAreSkipped", "html_skip_empty_lines\n", "<TR>\n<TD>word</TD>\n\nend\n", {"word", "", "end"}},
    {"TagOnlyLinesStayWithoutTheSetting", "", "<TR>\n<TD>word</TD>\n", {"", "word"}},
    {"EntitiesInTableOrder", "", "a &amp;lt; b &amp; c &q;\n", {"a < b & c &q;&q;"}},
    {"LeadingBlanksGoWithTheSetting", "html_skip_spaces\n", "  <B>x</B>  y\n", {"x  y"}},
    {"LeadingBlanksStayWithoutIt", "", "  <B>x</B>\n", {"  x"}},
    {"AGreaterThanWithoutTagIsText", "", "a > b\n", {"a > b"}},
};

INSTANTIATE_TEST_SUITE_P(Import, HtmlLines, ::testing::ValuesIn(kHtml),
                         [](const auto& test) { return std::string(test.param.name); });

// The entity table shipped beside the program: the entities cp1251 holds
// become their byte (a no-break space a blank), each once, so that an escaped
// entity stays an entity; the others stay as they are written.
TEST_F(HtmlLines, TheShippedEntityTableDecodesEachEntityOnce) {
  settings("inp_format(\"html\")\n");
  copy_program_files(dir_, {"import.cfg"});
  import::read_imp_cfg();
  EXPECT_EQ(ui_.messages(), "");
  EXPECT_EQ(convert("&lt;b&gt; &amp;lt; &quot;&copy;&nbsp;&mdash;&euro;&laquo;&raquo;&hellip;&trade; &eacute;\n"),
            Lines{"<b> &lt; \"\xA9 \x97\x88\xAB\xBB\x85\x99 &eacute;"});
}

TEST_F(HtmlLines, OtherInputIsReturnedUnchanged) {
  settings("inp_format(\"text\")\n");
  EXPECT_EQ(convert("a<B>b</B>\n"), Lines{"a<B>b</B>"});
}

TEST_F(HtmlLines, TheCheckTagOfAMultiValueLineIsKept) {
  settings("inp_format(\"html\")\n");
  import::import_state().add("leave_flag", {t::s("<P>")});
  EXPECT_EQ(convert("a<P>b<p>c\n"), Lines{"a<P>bc"});
}

TEST_F(HtmlLines, TheBackgroundColourCountsWhileTracked) {
  settings("inp_format(\"html\")\nreject_color(\"red\")\n");
  const std::string page = "<BODY BGCOLOR=\"#EEE\">\na<FONT COLOR=\"#EEE\">xy</FONT>b\n";
  EXPECT_EQ(convert(page), (Lines{"", "axyb"}));
  import::import_state().add("chk_bgcolor_flag");
  EXPECT_EQ(convert(page), (Lines{"", "a  b"}));
}

TEST_F(HtmlLines, TheMaskFollowsTheInputFormat) {
  EXPECT_EQ(import::make_imp_mask(), "*.txt");
  settings("inp_format(\"HTML\")\n");
  EXPECT_EQ(import::make_imp_mask(), "*.txt");
  settings("inp_format(\"html\")\n");
  EXPECT_EQ(import::make_imp_mask(), "*.htm");
}

// A catalogue's search-result page: a HEAD over several lines, a table of
// navigation skipped by the header, text hidden in the page's background
// colour, a tag split over two lines and entities.
TEST_F(ImportTest, AnHtmlSearchResultPage) {
  settings(
      "inp_format(\"html\")\nhtml_skip_empty_lines\nhtml_skip_spaces\n"
      "imp_fldnst_val(\"#\")\nimp_vsl_flag\n"
      "header(\"nav\")\nheader_type(\"nav\",\"table\")\nheader_action(\"nav\",\"get_bgcolor\")\n");
  imp_cfg().add("html_symb", {t::s("&amp;"), t::s("&")});
  write("page.htm",
        "<HTML><HEAD>\n"
        "<TITLE>Catalogue</TITLE>\n"
        "</HEAD>\n"
        "<BODY>\n"
        "<P>#record\n"
        "<TABLE><TR><TD>Next page</TD></TR>\n"
        "</TABLE>\n"
        "<TR BGCOLOR=\"#E0E0E0\">\n"
        "<P>#title: Dune &amp; Messiah<FONT COLOR=\"#E0E0E0\">xx</FONT>!\n"
        "<P>#au: Her<B\n"
        ">bert</B>\n"
        "<P>#record\n"
        "<TABLE>\n"
        "<TR><TD>Next page</TD></TR></TABLE>\n"
        "<P>   #title: Solaris\n"
        "<P>#record\n"
        "<TABLE></TABLE>\n"
        "<P>#au: \n"
        "</BODY></HTML>\n");
  EXPECT_EQ(import({"page.htm"}), 2);
  EXPECT_EQ(stored(), (Lines{"text | title=Dune & Messiah  ! | au=Herbert", "text | title=Solaris"}));
  EXPECT_EQ(log(), Lines{});
}

}  // namespace
}  // namespace lumden::testing

namespace lumden::testing {
namespace {

// In an HTML source the check tag of a multi-value line survives the
// conversion when its whole text is the configured tag; other tags go.
TEST_F(ImportTest, AnHtmlMultiValueLineKeepsItsCheckTag) {
  settings(
      "inp_format(\"html\")\nheader(\"end\")\nheader_type(\"end\",\"recend\")\n"
      "multifield(1,\", \")\nmf(1,\"\",\"authors\")\nmf(1,\"\",\"title\")\nmf_action(1,\"title\",\"check\",\"<I>\")\n");
  write("refs.htm", "<P>Smith, <B>Jones</B>, <I>Dune, the novel</I>\n");
  EXPECT_EQ(import({"refs.htm"}), 1);
  // A value that no entry is left for ("the novel") is dropped.
  EXPECT_EQ(stored(), Lines{"text | authors=Smith, Jones | title=Dune"});
  EXPECT_FALSE(import::import_state().exists("leave_flag"));
}

}  // namespace
}  // namespace lumden::testing

namespace lumden::testing {
namespace {

// The last record of an HTML file is stored only when a value or the text
// holds more than blanks; a tab counts.
TEST_F(ImportTest, TheLastHtmlRecordNeedsContent) {
  settings("inp_format(\"html\")\nimp_fldnst_val(\"#\")\nprop_type(\"note\",\"multiline\")\n");
  write("blank.htm", "#record\n#title:\nA\n#record\n#note:\n<B>   </B>\n");
  write("tab.htm", "#record\n#title:\nB\n#record\n#note:\n<B>\t</B>\n");
  EXPECT_EQ(import({"blank.htm", "tab.htm"}), 3);
  EXPECT_EQ(stored(), (Lines{"text | title=A", "text | title=B", "text | note=\t"}));
}

}  // namespace
}  // namespace lumden::testing
