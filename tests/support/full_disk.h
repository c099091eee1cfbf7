// A disk that fills up, for the tests of what the program does when a file
// it writes finds no more room: while it lives, a file of the given name (in
// any directory) opened for writing on a stream takes `bytes` more bytes and
// then refuses writes as a full disk does (ENOSPC), keeping the part that
// fitted.
//
//   FullDisk disk("report.txt", 100);
//   OutputFile f(Stream::outfil, path("report.txt"));   // 100 bytes, then 1331
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "runtime/output.h"

namespace lumden::testing {

class FullDisk final : public FileOpener {
 public:
  FullDisk(std::string file, std::uint64_t bytes);
  ~FullDisk() override;
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  std::FILE* open_for_writing(const std::string& path, const char* mode) override;

 private:
  std::string file_;
  std::uint64_t bytes_;
};

}  // namespace lumden::testing
