// Files and directories for tests: a temporary directory that goes with its
// object, a change of the current directory that is undone however the test
// ends, and the program's shipped data files.
#pragma once

#include <initializer_list>
#include <string>

namespace lumden::testing {

// A fresh directory of its own under the system's temporary directory,
// removed with everything in it when the object goes. The name is unique
// across processes, so two builds running their tests at once never meet.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }  // with a trailing "/"
  std::string file(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

// Makes `dir` the current directory for as long as the object lives.
class InDirectory {
 public:
  explicit InDirectory(const std::string& dir);
  ~InDirectory();
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::string old_;
};

// The whole file as bytes, or "<missing>" when it cannot be read.
std::string contents(const std::string& path);

// A file the build puts beside the program ("sarvel.err", "fdic.dic", ...).
std::string program_file(const std::string& name);
// Copies the program's files into the directory, as an installation would
// have them; a file that is not there fails the current test.
void copy_program_files(const std::string& dir, std::initializer_list<const char*> names);

}  // namespace lumden::testing
