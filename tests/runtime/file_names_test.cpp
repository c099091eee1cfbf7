// File and directory names with letters beyond ASCII: the program holds them
// in cp1251, the file system in UTF-8, and every layer that touches a file
// (paths, streams, fact files, the external database) must find the same
// file under both.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/errors.h"
#include "runtime/extdb.h"
#include "runtime/factdb.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "runtime/text.h"
#include "runtime/types.h"

namespace lumden {
namespace {

namespace fs = std::filesystem;

// "скрипт", "программа" and "ответ" in cp1251, as the program holds them.
const std::string kScript = "\xF1\xEA\xF0\xE8\xEF\xF2";
const std::string kProgram = "\xEF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE0";
const std::string kAnswer = "\xEE\xF2\xE2\xE5\xF2";

// Gives each test its own temporary directory and two views of it: name() builds the path as the
// program holds it, disk() the path as the file system does. A test acts through one and checks
// through the other.
class CyrillicNames : public ::testing::Test {
 protected:
  void SetUp() override {
    old_dir_ = fs::current_path();
    std::string tmpl = (fs::temp_directory_path() / "lumden-names-XXXXXX").string();
    // mkdtemp overwrites the X's in the buffer it is given, so tmpl must be writable and root_ can
    // be taken from it only afterwards.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
  }
  void TearDown() override {
    // Streams and databases outlive a test, so they are closed before their files are deleted.
    io().close_all();
    extdb::close_all();
    // A test may have moved into the directory; the process steps out before it is removed.
    fs::current_path(old_dir_);
    fs::remove_all(root_);
  }
  // The program's (cp1251) name of a file under the temporary directory.
  std::string name(const std::string& rel) const { return root_.string() + "/" + rel; }
  // The same file as the file system names it.
  fs::path disk(const std::string& rel) const { return root_ / text::cp1251_to_utf8(rel); }
  std::string on_disk(const std::string& rel) const {
    std::ifstream in(disk(rel), std::ios::binary);
    // The marker keeps a missing file apart from an empty one.
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path root_, old_dir_;
};

TEST_F(CyrillicNames, NamesCrossToTheFileSystemAsUtf8AndBack) {
  // Each Cyrillic letter becomes two bytes, and the backslash becomes a slash.
  EXPECT_EQ(os_path(kScript + "\\a.scp"), "\xD1\x81\xD0\xBA\xD1\x80\xD0\xB8\xD0\xBF\xD1\x82/a.scp");
  // The drive prefix "C:" does not come back, so the path returns rooted at "/".
  EXPECT_EQ(from_os_path(os_path("C:\\" + kScript + "\\a.scp")), "/" + kScript + "/a.scp");
  // Every cp1251 byte, the unassigned 0x98 included, survives the round trip.
  std::string all;
  // Zero would end a file name, and a backslash would return as a slash, so those are left out of
  // the round trip.
  for (int b = 1; b < 256; ++b)
    if (b != '/' && b != '\\') all += static_cast<char>(b);
  EXPECT_EQ(from_os_path(os_path(all)), all);
}

TEST_F(CyrillicNames, ANameCp1251CannotHoldIsReportedNotMangled) {
  // Chinese characters, a character beyond the 16-bit range and a byte that is not valid UTF-8:
  // none has a cp1251 form.
  for (const char* os_name : {"/tmp/\xE7\x9B\xAE\xE5\xBD\x95", "/tmp/\xF0\x9F\x98\x80", "/tmp/bad\xFF"}) {
    try {
      std::string got = from_os_path(os_name);
      ADD_FAILURE() << "gave " << got;
    } catch (const RunError& e) {
      EXPECT_EQ(e.code(), err::kBadFileName);
    }
  }
  // Started in such a directory, the current directory is reported too.
  fs::create_directory(root_ / "\xE7\x9B\xAE\xE5\xBD\x95");
  fs::current_path(root_ / "\xE7\x9B\xAE\xE5\xBD\x95");
  EXPECT_THROW(current_dir(), RunError);
}

TEST_F(CyrillicNames, FilesAndDirectoriesAreFoundUnderTheirCp1251Names) {
  const std::string dir = name(kScript);
  ASSERT_TRUE(fs::create_directory(disk(kScript)));
  ASSERT_TRUE(set_current_dir(dir));
  // current_dir adds a closing slash that was not in the name given.
  EXPECT_EQ(current_dir(), dir + "/");
  ASSERT_TRUE(set_current_dir(name("")));

  const std::string file = dir + "/" + kAnswer + ".txt";
  ASSERT_TRUE(write_file(file, "text"));
  EXPECT_EQ(on_disk(kScript + "/" + kAnswer + ".txt"), "text");
  EXPECT_TRUE(file_exists(file));
  std::string back;
  ASSERT_TRUE(read_file(file, back));
  EXPECT_EQ(back, "text");
  // The copy is renamed and then read through its UTF-8 name, so one check covers both calls.
  ASSERT_TRUE(copy_file(file, dir + "/" + kProgram));
  ASSERT_TRUE(rename_file(dir + "/" + kProgram, dir + "/" + kProgram + ".bak"));
  EXPECT_EQ(on_disk(kScript + "/" + kProgram + ".bak"), "text");
  EXPECT_TRUE(delete_file(file));
  EXPECT_FALSE(fs::exists(disk(kScript + "/" + kAnswer + ".txt")));
}

TEST_F(CyrillicNames, StreamsFactFilesAndDatabasesOpenCyrillicNames) {
  ASSERT_TRUE(fs::create_directory(disk(kProgram)));
  const std::string dir = name(kProgram) + "/";

  io().open(Stream::ansfil, dir + "answer.txt", OpenMode::write);
  io().write(Stream::ansfil, " Yes.\n");
  io().close(Stream::ansfil);
  EXPECT_EQ(on_disk(kProgram + "/answer.txt"), " Yes.\n");
  io().open(Stream::infil, dir + "answer.txt", OpenMode::read);
  // read_line takes its text from the current read device, so opening the stream is not enough.
  // The line comes back without its line end but with its leading blank.
  io().set_read_device(Stream::infil);
  EXPECT_EQ(io().read_line(), " Yes.");
  io().close(Stream::infil);
  try {
    io().open(Stream::infil, dir + kAnswer, OpenMode::read);
    ADD_FAILURE() << "opened a missing file";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), err::kFileNotFound);
  }

  FactDb settings("names_cfg", "simpl_start(string)");
  // The fact's value is a Cyrillic path too, so the file's contents are tested along with its
  // name.
  settings.assertz(t::f("simpl_start", {t::s(dir + kScript + ".scp")}));
  settings.save(dir + "screen.cfg");
  EXPECT_TRUE(fs::exists(disk(kProgram + "/screen.cfg")));
  FactDb again("names_cfg", "simpl_start(string)");
  ConsultResult r = again.consult(dir + "screen.cfg");
  EXPECT_EQ(r.loaded, 1);
  EXPECT_EQ(again.all("simpl_start"), settings.all("simpl_start"));

  // The comma expression yields true after declaring, which makes the type known once per process.
  static const bool declared = (declare_types("names_item = item(string)"), true);
  (void)declared;
  const TypeRef item = TypeRef::parse("names_item");
  extdb::create(DbSelector::tdba, dir + kAnswer + ".dic", Place::in_file);
  extdb::chain_insertz(DbSelector::tdba, "words", item, t::f("item", {t::s(kScript)}));
  // Closing and reopening makes the term come from the file and not from memory.
  extdb::close(DbSelector::tdba);
  EXPECT_TRUE(fs::is_regular_file(disk(kProgram + "/" + kAnswer + ".dic")));
  extdb::open(DbSelector::tdba, dir + kAnswer + ".dic", Place::in_file);
  Terms got;
  extdb::chain_terms(DbSelector::tdba, "words", item, [&](const Term& t, Ref) {
    got.push_back(t);
    return kNext;
  });
  EXPECT_EQ(got, (Terms{t::f("item", {t::s(kScript)})}));
  // The copy gets a second Cyrillic name, and it is this copy that is deleted below, after the
  // database is closed.
  extdb::copy(DbSelector::tdba, dir + kScript + ".dic", Place::in_file);
  EXPECT_TRUE(fs::is_regular_file(disk(kProgram + "/" + kScript + ".dic")));
  extdb::close(DbSelector::tdba);
  EXPECT_TRUE(extdb::delete_db(dir + kScript + ".dic", Place::in_file));
  EXPECT_FALSE(fs::exists(disk(kProgram + "/" + kScript + ".dic")));
}

}  // namespace
}  // namespace lumden
