#include "support/full_disk.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "runtime/paths.h"

namespace lumden::testing {

namespace {

// A file that takes so many bytes more and then has no room.
struct LimitedFile {
  std::FILE* real;
  std::uint64_t left;
};

// What fits goes into the file; a write that does not fit whole fails
// (stdio takes a short write of such a file for a failed one), with the
// part that fitted written, as a disk leaves it.
ssize_t limited_write(void* cookie, const char* data, std::size_t size) {
  auto* f = static_cast<LimitedFile*>(cookie);
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, f->left));
  if (std::fwrite(data, 1, n, f->real) != n || std::fflush(f->real) != 0) return -1;
  f->left -= n;
  if (n < size) {
    errno = ENOSPC;
    return -1;
  }
  return static_cast<ssize_t>(n);
}

int limited_close(void* cookie) {
  auto* f = static_cast<LimitedFile*>(cookie);
  const int rc = std::fclose(f->real);
  delete f;
  return rc;
}

}  // namespace

FullDisk::FullDisk(std::string file, std::uint64_t bytes) : file_(std::move(file)), bytes_(bytes) {
  set_file_opener(this);
}

FullDisk::~FullDisk() { set_file_opener(nullptr); }

std::FILE* FullDisk::open_for_writing(const std::string& path, const char* mode) {
  std::FILE* f = open_file(path, mode);
  if (!f || file_name(path) != file_) return f;
  auto* cookie = new LimitedFile{f, bytes_};
  std::FILE* wrapped = fopencookie(cookie, mode, cookie_io_functions_t{nullptr, limited_write, nullptr, limited_close});
  if (!wrapped) {
    delete cookie;
    std::fclose(f);
  }
  return wrapped;
}

}  // namespace lumden::testing
