/*
 * Gives tests directories and files to work on, with clean-up tied to object lifetime.
 */
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

#include "runtime/paths.h"

namespace lumden::testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string tmpl = (fs::temp_directory_path() / "lumden-test-XXXXXX").string();
  // mkdtemp replaces the X's in tmpl itself, so tmpl then holds the real name.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary directory in " + tmpl);
  path_ = tmpl + "/";
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, ec);
}

// old_ is read before the change; if that fails, the directory is still the old one.
InDirectory::InDirectory(const std::string& dir) : old_(current_dir()) {
  if (!set_current_dir(dir)) throw std::runtime_error("cannot change into " + dir);
}

InDirectory::~InDirectory() { set_current_dir(old_); }

// An empty file gives "", so a test can tell it from an unreadable one.
std::string contents(const std::string& path) {
  std::string bytes;
  return read_file(path, bytes) ? bytes : "<missing>";
}

std::string program_file(const std::string& name) { return join_path(LUMDEN_DATA_DIR, name); }

void copy_program_files(const std::string& dir, std::initializer_list<const char*> names) {
  for (const char* name : names)
    EXPECT_TRUE(copy_file(program_file(name), join_path(dir, name))) << program_file(name);
}

}  // namespace lumden::testing
