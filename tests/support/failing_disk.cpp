#include "support/failing_disk.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <string>

#include "runtime/output.h"
#include "runtime/paths.h"

namespace lumden::testing {

namespace {

// The file system passes everything through to SQLite's own and refuses a
// write to the limited file or its journal, as a full or failing disk does,
// once the writes since the limit was set have used it up.
struct WriteLimit {
  std::string name;  // the file's own name, without its directory
  std::uint64_t left = 0;
  int refusal = SQLITE_FULL;  // what a write past the limit gets
};

std::optional<WriteLimit>& write_limit() {
  static std::optional<WriteLimit> limit;
  return limit;
}

struct LimitedFile {
  sqlite3_file base;
  sqlite3_file* real;  // SQLite's own file, in the memory after this struct
  bool limited;
};

// SQLite's file, aligned for anything, after ours.
constexpr std::size_t kRealOffset = (sizeof(LimitedFile) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);

sqlite3_file* real_of(sqlite3_file* f) { return reinterpret_cast<LimitedFile*>(f)->real; }

int limited_write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
  auto& limit = write_limit();
  if (limit && reinterpret_cast<LimitedFile*>(f)->limited) {
    if (limit->left < static_cast<std::uint64_t>(amount)) {
      limit->left = 0;
      return limit->refusal;
    }
    limit->left -= static_cast<std::uint64_t>(amount);
  }
  return real_of(f)->pMethods->xWrite(real_of(f), data, amount, offset);
}

int limited_close(sqlite3_file* f) {
  sqlite3_file* r = real_of(f);
  int rc = r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
  f->pMethods = nullptr;
  return rc;
}

const sqlite3_io_methods& limited_methods() {
  static const sqlite3_io_methods m = [] {
    sqlite3_io_methods io{};
    io.iVersion = 3;
    io.xClose = limited_close;
    io.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return real_of(f)->pMethods->xRead(real_of(f), b, n, o); };
    io.xWrite = limited_write;
    io.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) { return real_of(f)->pMethods->xTruncate(real_of(f), n); };
    io.xSync = [](sqlite3_file* f, int fl) { return real_of(f)->pMethods->xSync(real_of(f), fl); };
    io.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) { return real_of(f)->pMethods->xFileSize(real_of(f), n); };
    io.xLock = [](sqlite3_file* f, int l) { return real_of(f)->pMethods->xLock(real_of(f), l); };
    io.xUnlock = [](sqlite3_file* f, int l) { return real_of(f)->pMethods->xUnlock(real_of(f), l); };
    io.xCheckReservedLock = [](sqlite3_file* f, int* r) { return real_of(f)->pMethods->xCheckReservedLock(real_of(f), r); };
    io.xFileControl = [](sqlite3_file* f, int op, void* a) { return real_of(f)->pMethods->xFileControl(real_of(f), op, a); };
    io.xSectorSize = [](sqlite3_file* f) { return real_of(f)->pMethods->xSectorSize(real_of(f)); };
    io.xDeviceCharacteristics = [](sqlite3_file* f) {
      return real_of(f)->pMethods->xDeviceCharacteristics(real_of(f));
    };
    io.xShmMap = [](sqlite3_file* f, int pg, int sz, int ext, void volatile** p) {
      return real_of(f)->pMethods->xShmMap(real_of(f), pg, sz, ext, p);
    };
    io.xShmLock = [](sqlite3_file* f, int o, int n, int fl) { return real_of(f)->pMethods->xShmLock(real_of(f), o, n, fl); };
    io.xShmBarrier = [](sqlite3_file* f) { real_of(f)->pMethods->xShmBarrier(real_of(f)); };
    io.xShmUnmap = [](sqlite3_file* f, int d) { return real_of(f)->pMethods->xShmUnmap(real_of(f), d); };
    io.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
      return real_of(f)->pMethods->xFetch(real_of(f), o, n, p);
    };
    io.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) { return real_of(f)->pMethods->xUnfetch(real_of(f), o, p); };
    return io;
  }();
  return m;
}

int limited_open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* out_flags) {
  auto* real_vfs = static_cast<sqlite3_vfs*>(vfs->pAppData);
  auto* lf = reinterpret_cast<LimitedFile*>(f);
  lf->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + kRealOffset);
  lf->limited = false;
  if (const auto& limit = write_limit(); limit && name) {
    std::string_view base(name);
    if (auto slash = base.rfind('/'); slash != std::string_view::npos) base.remove_prefix(slash + 1);
    lf->limited = base == limit->name || base == limit->name + "-journal";
  }
  int rc = real_vfs->xOpen(real_vfs, name, lf->real, flags, out_flags);
  f->pMethods = lf->real->pMethods ? &limited_methods() : nullptr;
  return rc;
}

// Made the default file system the first time a limit is set.
void install_limited_vfs() {
  static bool installed = [] {
    sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
    static sqlite3_vfs vfs = *real;
    vfs.zName = "lumden-limited";
    vfs.pAppData = real;
    vfs.szOsFile = static_cast<int>(kRealOffset) + real->szOsFile;
    vfs.xOpen = limited_open;
    sqlite3_vfs_register(&vfs, 1);
    return true;
  }();
  (void)installed;
}

}  // namespace

void limit_writes(std::string_view file, std::optional<std::uint64_t> bytes, WriteFault fault) {
  if (!bytes) {
    write_limit().reset();
    return;
  }
  install_limited_vfs();
  std::string name = os_path(file);
  if (auto slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
  write_limit() = WriteLimit{name, *bytes, fault == WriteFault::disk_full ? SQLITE_FULL : SQLITE_IOERR_WRITE};
}

namespace {

// A file written on a stream that takes so many bytes more and then has no room.
struct LimitedStreamFile {
  std::FILE* real;
  std::uint64_t left;
};

// What fits goes into the file; a write that does not fit whole fails
// (stdio takes a short write of such a file for a failed one), with the
// part that fitted written, as a disk leaves it.
ssize_t limited_stream_write(void* cookie, const char* data, std::size_t size) {
  auto* f = static_cast<LimitedStreamFile*>(cookie);
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, f->left));
  if (std::fwrite(data, 1, n, f->real) != n || std::fflush(f->real) != 0) return -1;
  f->left -= n;
  if (n < size) {
    errno = ENOSPC;
    return -1;
  }
  return static_cast<ssize_t>(n);
}

int limited_stream_close(void* cookie) {
  auto* f = static_cast<LimitedStreamFile*>(cookie);
  const int rc = std::fclose(f->real);
  delete f;
  return rc;
}

// The system's files, the limited one behind its limit.
class LimitedWrittenFiles final : public WrittenFiles {
 public:
  std::string file;
  std::uint64_t bytes = 0;

  std::FILE* open(const std::string& path, const char* mode) override {
    std::FILE* f = open_file(path, mode);
    if (!f || file_name(path) != file) return f;
    auto* cookie = new LimitedStreamFile{f, bytes};
    std::FILE* wrapped =
        fopencookie(cookie, mode, cookie_io_functions_t{nullptr, limited_stream_write, nullptr, limited_stream_close});
    if (!wrapped) {
      delete cookie;
      std::fclose(f);
    }
    return wrapped;
  }
};

LimitedWrittenFiles& limited_written_files() {
  static LimitedWrittenFiles files;
  return files;
}

}  // namespace

void limit_file_writes(std::string_view file, std::optional<std::uint64_t> bytes) {
  if (!bytes) {
    set_written_files(nullptr);
    return;
  }
  LimitedWrittenFiles& files = limited_written_files();
  files.file = std::string(file);
  files.bytes = *bytes;
  set_written_files(&files);
}

}  // namespace lumden::testing
