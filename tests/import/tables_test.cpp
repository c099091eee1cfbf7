// The files read at start-up ("conv.dic", "import.cfg") and the character
// conversion through the table; the blank count.
#include "import_fixture.h"
#include "runtime/strings.h"

namespace lumden::testing {
namespace {

class StartUpTables : public ImportTest {};

TEST_F(StartUpTables, TheCharacterTableConvertsEachCharacterOnce) {
  EXPECT_EQ(strings::conv_str("abc", conv_table()), "abc");  // an empty table
  write("conv.dic", "wd('a','b')\nwd('b','c')\nwd('a','z')\nwd('\xe0','A')\n");
  import::load_conv_dic();
  EXPECT_EQ(conv_table().count("wd"), 4u);
  EXPECT_EQ(strings::conv_str("ab", conv_table()), "bc");  // not "cc"; the first entry for a wins
  EXPECT_EQ(strings::conv_str("\xe0x", conv_table()), "Ax");
  EXPECT_EQ(strings::conv_str("", conv_table()), "");
}

TEST_F(StartUpTables, MissingFilesLeaveTheTablesEmptyAndBadLinesAreShown) {
  import::load_conv_dic();
  import::read_imp_cfg();
  EXPECT_EQ(conv_table().count("wd"), 0u);
  EXPECT_EQ(imp_cfg().count("html_symb"), 0u);
  write("import.cfg", "html_symb(\"&amp;\",\"&\")\nhtml_symb(broken\nhtml_symb(\"&lt;\",\"<\")\n");
  import::read_imp_cfg();
  EXPECT_EQ(imp_cfg().count("html_symb"), 2u);
  EXPECT_EQ(ui_.messages().rfind("\n" + path("import.cfg") + "(2): ", 0), 0u) << ui_.messages();
}

TEST(SpaLen, CountsTheLeadingBlanks) {
  EXPECT_EQ(import::spa_len("  ab", 4, 0), 2);
  EXPECT_EQ(import::spa_len("   ", 3, 0), 3);
  EXPECT_EQ(import::spa_len("", 0, 0), 0);
  EXPECT_EQ(import::spa_len("    ", 2, 0), 2);  // never beyond the length given
  EXPECT_EQ(import::spa_len(" \t ", 3, 0), 1);   // a tab is no blank
}

}  // namespace
}  // namespace lumden::testing
