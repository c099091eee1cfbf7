// A directory of its own for one run of a benchmark: its name is made unique
// by the system (mkdtemp), so two runs at once, from one build or from two,
// never share a file; it goes with everything in it when the object goes.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace lumden::bench {

class ScratchDir {
 public:
  enum class Where { disk, memory };

  // `what` names the benchmark in the directory's name. Where::memory puts it
  // in /dev/shm where the system has that place, so a figure is the
  // program's and not the disk's wait at each flush.
  explicit ScratchDir(const std::string& what, Where where = Where::disk) {
    const std::filesystem::path base = where == Where::memory && std::filesystem::is_directory("/dev/shm")
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    std::string name = (base / ("lumden_bench_" + what + "_XXXXXX")).string();
    if (!mkdtemp(name.data())) throw std::runtime_error("cannot make a directory like " + name);
    path_ = name;
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  // The directory with a trailing "/", as the record files' settings take it.
  std::string dir() const { return path_.string() + "/"; }

 private:
  std::filesystem::path path_;
};

}  // namespace lumden::bench
