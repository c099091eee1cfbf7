// The texts of run errors, read from "sarvel.err" in the current directory:
// the message line of a code, its detail, its help lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "runtime/error_messages.h"
#include "support/temp_dir.h"

namespace lumden {
namespace {

class ErrorMessages : public ::testing::Test {
 protected:
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before a test reads it. Binary mode keeps "\r\n" and a missing last line feed exactly as
  // given.
  void write(const std::string& bytes) { std::ofstream(dir_.path() + "sarvel.err", std::ios::binary) << bytes; }

  testing::TempDir dir_;
  // Must stay declared after dir_: members are initialised in declaration order, and this one
  // needs its path.
  testing::InDirectory in_{dir_.path()};
};

TEST_F(ErrorMessages, ErrorTextsComeFromTheMessageFile) {
  struct Case {
    const char* name;
    std::optional<std::string> file;  // nullopt: no "sarvel.err"
    int code;
    std::string text;
  };
  // In "the whole line" the carriage return is dropped but the two trailing blanks stay. For code
  // 100 the line of 1000 comes first, so comparing only the leading digits would wrongly give
  // "1000 thousand".
  const std::vector<Case> cases = {
      {"break", std::nullopt, 0, " Break."},
      {"no file", std::nullopt, 1234, "1234 (sarvel.err can not be opened)"},
      {"no line for the code", "#\n1002 File not found\n#\n", 1234, "1234 No error messages"},
      {"the whole line", "#\n1002 File not found\nhelp\n#\n1234 Something odd  \r\n#\n", 1234, "1234 Something odd  "},
      {"the first line of the code", "1234 first\n#\n1234 second\n", 1234, "1234 first"},
      {"longer digits are another code", "1000 thousand\n#\n100 hundred\n", 100, "100 hundred"},
      {"last line without a line feed", "#\n7 seven", 7, "7 seven"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case wrote, so that "no file" really has none; removing an absent
    // file is no error.
    std::filesystem::remove(dir_.path() + "sarvel.err");
    if (c.file) write(*c.file);
    EXPECT_EQ(get_errmsg(c.code), c.text);
  }
}

// Code 0 gives " Break." although the file written here has no line for it.
TEST_F(ErrorMessages, AnErrorsTextCarriesItsDetailInBrackets) {
  write("#\n1002 File not found\n#\n");
  EXPECT_EQ(error_text(RunError(1002, "x.txt")), "1002 File not found (x.txt)");
  EXPECT_EQ(error_text(RunError(1002)), "1002 File not found");
  EXPECT_EQ(error_text(RunError(0)), " Break.");
}

TEST_F(ErrorMessages, TheHelpTextIsTheLinesUpToTheNextSeparator) {
  write("#\n1002 File not found\nCheck the name.\nAnd the directory.\n#\n1003 Other\n");
  EXPECT_EQ(get_errhelp(1002), "Check the name.\nAnd the directory.");
  EXPECT_EQ(get_errhelp(1003), "");
}

}  // namespace
}  // namespace lumden
