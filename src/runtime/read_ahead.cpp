#include "runtime/read_ahead.h"

#include <cstring>

namespace lumden::read_ahead {

namespace {

// What a read that goes on from the one before takes at once, and the
// largest read that may take it (a page of 16 KB at most: a chunk is worth
// it only for several pages).
constexpr int kChunk = 64 * 1024;
constexpr int kLargestRead = kChunk / 4;

// The file control that turns reading ahead on (an int, nonzero) or off.
// SQLite leaves the numbers above 100 to its users.
constexpr int kSetControl = 0x4C52;

struct AheadFile {
  sqlite3_file base;
  sqlite3_file* real;  // the default file system's file, made at the open
  bool main;           // a main database file: the only kind that reads ahead
  char* chunk;         // kChunk bytes while reading ahead is on, else null
  sqlite3_int64 at;    // where the chunk's bytes were read from
  int held;            // how many of them stand for the file (0: none)
  sqlite3_int64 next;  // where the last read ended (-1: nowhere yet)
};

AheadFile* ahead(sqlite3_file* f) { return reinterpret_cast<AheadFile*>(f); }
sqlite3_file* real(sqlite3_file* f) { return ahead(f)->real; }
const sqlite3_io_methods& real_io(sqlite3_file* f) { return *real(f)->pMethods; }
void drop(sqlite3_file* f) { ahead(f)->held = 0; }

void turn(AheadFile& a, bool on) {
  a.held = 0;
  a.next = -1;
  if (on && !a.chunk) a.chunk = static_cast<char*>(sqlite3_malloc(kChunk));  // none: reads as before
  if (!on && a.chunk) {
    sqlite3_free(a.chunk);
    a.chunk = nullptr;
  }
}

int read_file(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
  AheadFile& a = *ahead(f);
  if (a.chunk) {
    const bool follows = offset == a.next;
    a.next = offset + amount;
    if (a.held > 0 && offset >= a.at && offset + amount <= a.at + a.held) {
      std::memcpy(out, a.chunk + (offset - a.at), static_cast<std::size_t>(amount));
      return SQLITE_OK;
    }
    a.held = 0;
    if (follows && amount <= kLargestRead) {
      if (real_io(f).xRead(real(f), a.chunk, kChunk, offset) == SQLITE_OK) {
        a.at = offset;
        a.held = kChunk;
        std::memcpy(out, a.chunk, static_cast<std::size_t>(amount));
        return SQLITE_OK;
      }
      // The chunk reaches past the end of the file, or the read failed: the
      // page is read on its own, as it would be without the chunk.
    }
  }
  return real_io(f).xRead(real(f), out, amount, offset);
}

int close_file(sqlite3_file* f) {
  turn(*ahead(f), false);
  const int rc = real_io(f).xClose(real(f));
  sqlite3_free(real(f));
  f->pMethods = nullptr;
  return rc;
}

int file_control(sqlite3_file* f, int op, void* arg) {
  AheadFile& a = *ahead(f);
  if (op == kSetControl) {
    if (!a.main) return SQLITE_NOTFOUND;
    turn(a, *static_cast<int*>(arg) != 0);
    return SQLITE_OK;
  }
  drop(f);
  return real_io(f).xFileControl(real(f), op, arg);
}

// The methods that SQLite's files of the second and third version have:
// refused where the file that does the work has not got them.
int shm_map(sqlite3_file* f, int page, int size, int extend, void volatile** p) {
  if (real_io(f).iVersion < 2) return SQLITE_IOERR_SHMMAP;
  return real_io(f).xShmMap(real(f), page, size, extend, p);
}
int shm_lock(sqlite3_file* f, int offset, int n, int flags) {
  if (real_io(f).iVersion < 2) return SQLITE_IOERR_SHMLOCK;
  return real_io(f).xShmLock(real(f), offset, n, flags);
}
void shm_barrier(sqlite3_file* f) {
  if (real_io(f).iVersion >= 2) real_io(f).xShmBarrier(real(f));
}
int shm_unmap(sqlite3_file* f, int delete_flag) {
  if (real_io(f).iVersion < 2) return SQLITE_OK;
  return real_io(f).xShmUnmap(real(f), delete_flag);
}
int fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** p) {
  *p = nullptr;  // no mapping: SQLite reads instead
  if (real_io(f).iVersion < 3) return SQLITE_OK;
  return real_io(f).xFetch(real(f), offset, amount, p);
}
int unfetch(sqlite3_file* f, sqlite3_int64 offset, void* p) {
  if (real_io(f).iVersion < 3) return SQLITE_OK;
  return real_io(f).xUnfetch(real(f), offset, p);
}

const sqlite3_io_methods kMethods = {
    3,
    close_file,
    read_file,
    [](sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
      drop(f);
      return real_io(f).xWrite(real(f), data, amount, offset);
    },
    [](sqlite3_file* f, sqlite3_int64 size) {
      drop(f);
      return real_io(f).xTruncate(real(f), size);
    },
    [](sqlite3_file* f, int flags) { return real_io(f).xSync(real(f), flags); },
    [](sqlite3_file* f, sqlite3_int64* size) { return real_io(f).xFileSize(real(f), size); },
    [](sqlite3_file* f, int lock) {
      drop(f);
      return real_io(f).xLock(real(f), lock);
    },
    [](sqlite3_file* f, int lock) {
      drop(f);
      return real_io(f).xUnlock(real(f), lock);
    },
    [](sqlite3_file* f, int* reserved) { return real_io(f).xCheckReservedLock(real(f), reserved); },
    file_control,
    [](sqlite3_file* f) { return real_io(f).xSectorSize(real(f)); },
    [](sqlite3_file* f) { return real_io(f).xDeviceCharacteristics(real(f)); },
    shm_map,
    shm_lock,
    shm_barrier,
    shm_unmap,
    fetch,
    unfetch,
};

int open_file(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* out_flags) {
  AheadFile& a = *ahead(f);
  a = AheadFile{};
  // The default of this moment: SQLite's own, or one a test put in front of it.
  sqlite3_vfs* inner = sqlite3_vfs_find(nullptr);
  a.real = static_cast<sqlite3_file*>(sqlite3_malloc(inner->szOsFile));
  if (!a.real) return SQLITE_NOMEM;
  std::memset(a.real, 0, static_cast<std::size_t>(inner->szOsFile));
  a.main = (flags & SQLITE_OPEN_MAIN_DB) != 0;
  a.next = -1;
  const int rc = inner->xOpen(inner, name, a.real, flags, out_flags);
  // SQLite closes a file whose methods are set, even when the open failed.
  if (!a.real->pMethods) {
    sqlite3_free(a.real);
    f->pMethods = nullptr;
    return rc;
  }
  f->pMethods = &kMethods;
  return rc;
}

}  // namespace

const char* vfs_name() {
  static const char* const name = [] {
    static sqlite3_vfs vfs = *sqlite3_vfs_find(nullptr);
    vfs.pNext = nullptr;
    vfs.zName = "lumden-read-ahead";
    vfs.szOsFile = static_cast<int>(sizeof(AheadFile));
    vfs.xOpen = open_file;
    sqlite3_vfs_register(&vfs, 0);
    return vfs.zName;
  }();
  return name;
}

void set(sqlite3* db, bool on) {
  int value = on ? 1 : 0;
  sqlite3_file_control(db, "main", kSetControl, &value);
}

}  // namespace lumden::read_ahead
