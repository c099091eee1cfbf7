#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "runtime/errors.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "support/failing_disk.h"
#include "support/scripted_ui.h"

using namespace lumden;

namespace {

class Output : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("lumden_output_test_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    try {
      io().close_all();
    } catch (const RunError&) {
    }
    io().set_write_device(Stream::screen);
    std::filesystem::remove_all(dir_);
  }
  std::string path(const char* name) const { return (dir_ / name).string(); }

  lumden::testing::ScriptedUi ui_;
  std::filesystem::path dir_;
};

int close_error(Stream s) {
  try {
    io().close(s);
  } catch (const RunError& e) {
    return e.code();
  }
  return -1;
}

}  // namespace

TEST_F(Output, ClosingTheDeviceInsideARedirectionFallsBackToTheScreen) {
  io().open(Stream::ansfil, path("answer.txt"), OpenMode::write);
  {
    WriteTo to(Stream::ansfil);
    {
      WriteTo inner(Stream::ansfil);
      out("in the file");
      io().close(Stream::ansfil);  // the guards end with their device gone
    }
    EXPECT_EQ(io().write_device(), Stream::screen);
    out("on the screen");
  }
  EXPECT_EQ(io().write_device(), Stream::screen);
  std::string text;
  ASSERT_TRUE(read_file(path("answer.txt"), text));
  EXPECT_EQ(text, "in the file");
  EXPECT_EQ(ui_.messages(), "on the screen");
}

// A disk with no room is the full-disk error, with the file's name.
TEST_F(Output, AFailedFlushOrCloseIsReported) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  io().open(Stream::outfil, "/dev/full", OpenMode::write);
  io().write(Stream::outfil, "buffered, not yet written");
  try {
    io().flush(Stream::outfil);
    ADD_FAILURE() << "no error from flush";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), err::kDiskFull);
    EXPECT_EQ(e.detail(), "/dev/full");
  }
  io().open(Stream::outfil, "/dev/full", OpenMode::write);
  io().set_write_device(Stream::outfil);
  out("buffered again");
  EXPECT_EQ(close_error(Stream::outfil), err::kDiskFull);
  EXPECT_FALSE(io().is_open(Stream::outfil));  // closed all the same
  EXPECT_EQ(io().write_device(), Stream::screen);

  // Closing every stream closes them all and reports the first failure.
  io().open(Stream::logfil, "/dev/full", OpenMode::write);
  io().write(Stream::logfil, "x");
  io().open(Stream::repfil, path("rep.txt"), OpenMode::write);
  io().write(Stream::repfil, "kept");
  EXPECT_THROW(io().close_all(), RunError);
  EXPECT_FALSE(io().is_open(Stream::logfil));
  EXPECT_FALSE(io().is_open(Stream::repfil));
  std::string text;
  ASSERT_TRUE(read_file(path("rep.txt"), text));
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(close_error(Stream::repfil), -1);  // closing a closed stream is nothing
}

// An output file is written whole or not at all: a disk that fills up
// while it is written (at a write past the buffer, or at the close) fails
// with the full-disk error naming the file, and the part written is gone,
// also when the work is left by another error. A device stays.
TEST_F(Output, AnOutputFileThatCannotBeWrittenWholeIsRemoved) {
  struct Limit {
    Limit(const char* file, std::uint64_t bytes) { lumden::testing::limit_file_writes(file, bytes); }
    ~Limit() { lumden::testing::limit_file_writes("", std::nullopt); }
  };
  const std::string big(20000, 'x');
  for (const std::uint64_t room : {std::uint64_t{0}, std::uint64_t{100}, std::uint64_t{4096}, std::uint64_t{15000}}) {
    for (const std::string& text : {std::string("a short report\n"), big}) {
      SCOPED_TRACE(std::to_string(room) + " bytes of room, " + std::to_string(text.size()) + " to write");
      const Limit limit("report.txt", room);
      const std::string name = path("report.txt");
      int code = -1;
      std::string detail;
      try {
        OutputFile file(Stream::outfil, name);
        out(text);
        file.close();
      } catch (const RunError& e) {
        code = e.code();
        detail = e.detail();
      }
      if (text.size() <= room) {
        EXPECT_EQ(code, -1);
        std::string written;
        EXPECT_TRUE(read_file(name, written));
        EXPECT_EQ(written, text);
        continue;
      }
      EXPECT_EQ(code, err::kDiskFull);
      EXPECT_EQ(detail, name);
      EXPECT_FALSE(std::filesystem::exists(name));
      EXPECT_EQ(io().write_device(), Stream::screen);
      EXPECT_FALSE(io().is_open(Stream::outfil));
    }
  }
  // Left by an error of the work itself.
  try {
    OutputFile file(Stream::outfil, path("broken.txt"));
    out("half");
    throw RunError(err::kBreak);
  } catch (const RunError&) {
  }
  EXPECT_FALSE(std::filesystem::exists(path("broken.txt")));
  if (std::filesystem::exists("/dev/full")) {
    try {
      OutputFile file(Stream::outfil, "/dev/full");
      out("x");
      file.close();
      ADD_FAILURE() << "no error";
    } catch (const RunError& e) {
      EXPECT_EQ(e.code(), err::kDiskFull);
    }
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));
  }
}
