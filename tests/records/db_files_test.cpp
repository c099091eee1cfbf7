// The files of a record database: the settings file with its 47 kinds in
// declaration order, the templates file, their line syntax and escapes, the
// stop at a malformed line, the getters and setters and the editor font.
#include <algorithm>

#include "record_fixture.h"
#include "records/convert.h"
#include "records/db_files.h"

namespace lumden::testing {
namespace {

// One fact of every kind, in declaration order, as the program writes them.
const char* const kAllKinds =
    "repfield(\"authors\")\r\n"
    "repfld1(\"authors\",\"nofldname\")\r\n"
    "repfld2(\"title\",\"fldsep\",\" / \")\r\n"
    "impfield(\"title\")\r\n"
    "skipfield(\"pages\")\r\n"
    "cutfield(\"notes\")\r\n"
    "multifield(1,\";\")\r\n"
    "mf(1,\"ISBN \",\"isbn\")\r\n"
    "prop_type(\"authors\",\"list\")\r\n"
    "comparison(\"year\",\"re\",\"interval\")\r\n"
    "conversion(\"date\",\"date\")\r\n"
    "conv_date_par(10,1,2,4,2,7,4,\"%s.%s.%s\")\r\n"
    "has_dic(\"title\")\r\n"
    "dic_case(\"title\",\"lower\")\r\n"
    "ident(\"title\")\r\n"
    "inftype_objtype(\"Graph\",\"graphics\")\r\n"
    "imp_chk_double_flag\r\n"
    "imp_out_log_flag\r\n"
    "imp_nonstop_flag\r\n"
    "imp_sepflds_flag\r\n"
    "imp_vsl_flag\r\n"
    "imp_emplin_flag\r\n"
    "imp_sepfilrec_flag\r\n"
    "imp_addtxtsep_flag\r\n"
    "imp_addtotxt(\"cut\")\r\n"
    "imp_fldnst_val(\"#\")\r\n"
    "imp_fldnstn_val(\"\")\r\n"
    "rep_fldnamsep_val(\": \")\r\n"
    "rep_rechead_val(\"*** Record \",\" ***\")\r\n"
    "rep_recsep_val(\"\\n\")\r\n"
    "rep_showined_flag\r\n"
    "db_format(3)\r\n"
    "skiplines(-2)\r\n"
    "header(\"h1\")\r\n"
    "header_type(\"h1\",\"table\")\r\n"
    "header_action(\"h1\",\"get_bgcolor\")\r\n"
    "header_cut(\"h1\",3)\r\n"
    "footer(\"source\")\r\n"
    "listsep(\"|\")\r\n"
    "addfield(\"lang\",\"ru\")\r\n"
    "inp_format(\"html\")\r\n"
    "reject_color(\"#FFFFFF\")\r\n"
    "html_skip_empty_lines\r\n"
    "html_skip_spaces\r\n"
    "exp_conv(\"1\")\r\n"
    "mf_action(1,\"isbn\",\"check\",\"<b>\")\r\n"
    "link(\"authors\",\"people.dba\",\"name\",\"lower\")\r\n";

// Gives the tests the raw bytes of books.cfg. They can then check the file itself, and not just
// that load_cfg and save_cfg agree with each other.
class DbFiles : public RecordTest {
 protected:
  std::string cfg() const {
    std::string text;
    read_file(dir_ + "books.cfg", text);
    return text;
  }
  // ASSERT_TRUE needs a function returning void. When it fails it leaves only this helper; the
  // test goes on, marked as failed.
  void write_cfg(const std::string& text) { ASSERT_TRUE(write_file(dir_ + "books.cfg", text)); }
};

TEST_F(DbFiles, EveryKindRoundTripsByteForByteInDeclarationOrder) {
  write_cfg(kAllKinds);
  // load_cfg returns the problem it met, so an empty result means that the whole file was read.
  EXPECT_FALSE(records::load_cfg());
  // With the file gone, the text compared below can only have been written by save_cfg.
  ASSERT_TRUE(std::filesystem::remove(dir_ + "books.cfg"));
  records::save_cfg();
  const std::string saved = cfg();
  EXPECT_EQ(saved, kAllKinds);
  // The line break in rep_recsep_val is written as a backslash and an n, not as a real one, so
  // counting line feeds counts the facts.
  EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 47);  // one line per kind
}

// Saving groups the facts by kind in declaration order, but within a kind the file's order stays:
// "b" remains before "a", unsorted. Blanks around the fact and its argument go, and a bare line
// feed becomes "\r\n". The second load and save must change nothing, which also shows that loading
// replaces the table; adding to it would double every line.
TEST_F(DbFiles, AHandWrittenFileInAnyOrderIsSavedKindByKind) {
  write_cfg(
      "has_dic(\"b\")\r\n"
      "  repfield( \"x\" )  \r\n"
      "has_dic(\"a\")\n"
      "repfield(\"y\")\r\n");
  EXPECT_FALSE(records::load_cfg());
  records::save_cfg();
  const std::string saved = "repfield(\"x\")\r\nrepfield(\"y\")\r\nhas_dic(\"b\")\r\nhas_dic(\"a\")\r\n";
  EXPECT_EQ(cfg(), saved);
  EXPECT_FALSE(records::load_cfg());
  records::save_cfg();
  EXPECT_EQ(cfg(), saved);
}

TEST_F(DbFiles, StringsKeepQuotesBackslashesLineBreaksAndCyrillicBytes) {
  // One value with everything that needs an escape. Quotes and backslashes get a backslash in
  // front, and the two line breaks become \n and \r, so a fact always fits on one line. The bytes
  // C0 and FF go out unchanged.
  db_settings().add("addfield", {t::s("note"), t::s("a \"quoted\" \\ path\nnext\rline \xC0\xFF")});
  records::save_cfg();
  EXPECT_EQ(cfg(), "addfield(\"note\",\"a \\\"quoted\\\" \\\\ path\\nnext\\rline \xC0\xFF\")\r\n");
  // Taken before the load, which replaces the facts in the table.
  Term before = *db_settings().first("addfield");
  EXPECT_FALSE(records::load_cfg());
  EXPECT_EQ(*db_settings().first("addfield"), before);
}

struct BadCase {
  const char* what;
  const char* third_line;
};

TEST_F(DbFiles, LoadingStopsAtTheFirstMalformedLineAndNamesIt) {
  // Kept in a variable because the case below stores only a pointer to its characters. The 100000
  // open brackets must end in an ordinary problem report, not in a recursion that exhausts the
  // stack.
  const std::string deep = "link(" + std::string(100000, '[');
  // Each line breaks another rule of the syntax. Blanks are allowed before the kind and inside the
  // parentheses, but not between the kind and its parenthesis. A known kind is not enough either:
  // the arguments must be there and have the right type.
  const BadCase cases[] = {
      {"deeply nested", deep.c_str()},
      {"blank before the parenthesis", "has_dic (\"c\")"},
      {"unknown kind", "colour(\"red\")"},
      {"wrong argument type", "db_format(\"two\")"},
      {"unclosed string", "has_dic(\"c)"},
      {"missing arguments", "has_dic"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    write_cfg(std::string("has_dic(\"a\")\r\nhas_dic(\"b\")\r\n") + c.third_line + "\r\nhas_dic(\"d\")\r\n");
    auto problem = records::load_cfg();
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->file, dir_ + "books.cfg");
    // Lines are counted from 1. The facts before the bad line stay in the table and the good line
    // after it is not read, so two are left. The same count in every case shows that each load
    // starts from an empty table.
    EXPECT_EQ(problem->line, 3);
    EXPECT_EQ(db_settings().count("has_dic"), 2u);
  }
  // A missing file is no problem: the table is just empty.
  std::filesystem::remove(dir_ + "books.cfg");
  EXPECT_FALSE(records::load_cfg());
  EXPECT_EQ(db_settings().count("has_dic"), 0u);
}

// A line of blanks and a tab counts as blank too, and neither such lines nor those at the start or
// end of the file stop the loading.
TEST_F(DbFiles, BlankLinesArePassedOverWhereverTheyStand) {
  write_cfg("\r\nhas_dic(\"a\")\r\n\r\n  \t\r\nhas_dic(\"b\")\r\n\r\n");
  EXPECT_FALSE(records::load_cfg());
  EXPECT_EQ(db_settings().all("has_dic"),
            (std::vector<Term>{t::f("has_dic", {t::s("a")}), t::f("has_dic", {t::s("b")})}));
}

TEST_F(DbFiles, ConfirmingTheImportSettingsOnAnEmptyTableWritesTwoLines) {
  // Writing a default back stores it as a fact, so the values "#" and "" each get a line even
  // though nothing was changed. A flag set to 0 is stored as no fact at all and leaves no line.
  records::put_imp_fldnst_val(records::get_imp_fldnst_val());
  records::put_imp_fldnstn_val(records::get_imp_fldnstn_val());
  records::put_imp_chk_double_flag(0);
  records::save_cfg();
  EXPECT_EQ(cfg(), "imp_fldnst_val(\"#\")\r\nimp_fldnstn_val(\"\")\r\n");
}

TEST_F(DbFiles, GettersGiveTheirDefaultsAndFlagSettersTakeOnlyOneOrZero) {
  EXPECT_EQ(records::get_imp_nonstop_flag(), 0);
  EXPECT_EQ(records::get_rep_fldnamsep_val(), ": ");
  EXPECT_EQ(records::get_rep_rechead_val().prefix, "*** Record ");
  EXPECT_EQ(records::get_rep_rechead_val().suffix, " ***");
  EXPECT_EQ(records::get_rep_recsep_val(), "");
  EXPECT_TRUE(records::put_imp_nonstop_flag(1));
  // Setting a flag that is already set must not add a second fact, or the saved file would repeat
  // the line.
  EXPECT_TRUE(records::put_imp_nonstop_flag(1));
  EXPECT_EQ(db_settings().count("imp_nonstop_flag"), 1u);
  EXPECT_EQ(records::get_imp_nonstop_flag(), 1);
  // A value other than 0 or 1 is refused with false, and the flag keeps its earlier state.
  EXPECT_FALSE(records::put_imp_nonstop_flag(2));
  EXPECT_EQ(records::get_imp_nonstop_flag(), 1);
  EXPECT_TRUE(records::put_imp_nonstop_flag(0));
  EXPECT_EQ(records::get_imp_nonstop_flag(), 0);
  // Two hand-written facts: the getter shows the first, the setter leaves one.
  db_settings().add("imp_fldnst_val", {t::s("#")});
  db_settings().add("imp_fldnst_val", {t::s("@")});
  EXPECT_EQ(records::get_imp_fldnst_val(), "#");
  records::put_imp_fldnst_val("%");
  EXPECT_EQ(db_settings().count("imp_fldnst_val"), 1u);
  EXPECT_EQ(records::get_imp_fldnst_val(), "%");
}

TEST_F(DbFiles, OpeningAnotherDatabaseDropsEverySettingOfTheOldOne) {
  write_cfg("ident(\"title\")\r\n");
  records::load_cfg();
  records::put_db_name(dir_ + "other.dba");
  // This test writes no settings file for the new name, so the load finds none. It must still
  // empty the table, or "ident" would carry over to the other database.
  EXPECT_FALSE(records::load_cfg());
  EXPECT_FALSE(db_settings().exists("ident"));
}

TEST_F(DbFiles, TheTemplatesFileRoundTripsAndKeepsOnlyAnEmptiedSearchTemplate) {
  settings("prop_type(\"authors\",\"list\")\n");
  form("Book", {{"authors", "A; B"}, {"title", "Dune"}});
  records::save_r_templ();
  // The search template is stored with its values, "a", "b" and "dune". The file below must show
  // it emptied, with only type, names and kinds left.
  templates().replace_all(t::f("template", {records::get_templ()}));
  records::remember_templates();
  std::string tml;
  ASSERT_TRUE(read_file(dir_ + "books.tml", tml));
  const std::string expected =
      "r_template(tmpl(\"book\",[[pr(\"authors\",sl([]),\"list\"),pr(\"title\",s(\"\"),\"string\")]]))\r\n"
      "template(tmpl(\"book\",[[pr(\"authors\",sl([]),\"list\"),pr(\"title\",s(\"\"),\"string\")]]))\r\n";
  EXPECT_EQ(tml, expected);
  // Cleared so that the template counted next must come from the file. Remembering it again then
  // gives the same bytes, as there is nothing more to empty.
  templates().clear_all();
  EXPECT_FALSE(records::recall_templates());
  EXPECT_EQ(templates().count("template"), 1u);
  records::remember_templates();
  ASSERT_TRUE(read_file(dir_ + "books.tml", tml));
  EXPECT_EQ(tml, expected);
  // Without a templates file the templates stay as they are.
  records::put_db_name(dir_ + "other.dba");
  // Unlike the settings, which a missing file empties, the templates in memory survive when the
  // new database has no templates file.
  EXPECT_FALSE(records::recall_templates());
  EXPECT_EQ(templates().count("r_template"), 1u);
}

TEST_F(DbFiles, TheEditorFontIsStoredInTheBinarySettingsFile) {
  // Before any font is remembered the default comes back, and the settings file is there after
  // this call.
  EXPECT_EQ(records::recall_edit_font(), records::kDefaultEditFont);
  EXPECT_TRUE(exists("ovrabin.cfg"));
  records::remember_edit_font("DejaVu Serif,12,1");
  EXPECT_EQ(records::recall_edit_font(), "DejaVu Serif,12,1");
  // A second font replaces the first, so the recall finds the newest one.
  records::remember_edit_font("Mono,9,0");
  EXPECT_EQ(records::recall_edit_font(), "Mono,9,0");
  // The settings database must not stay open after these calls.
  EXPECT_FALSE(extdb::is_open(DbSelector::bincfg));
}

}  // namespace
}  // namespace lumden::testing
