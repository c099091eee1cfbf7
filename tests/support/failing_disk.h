// A disk that fills up, or one that fails, for tests of what the program
// does then. It is a file system put in front of SQLite's own as the default
// one (SQLite's VFS: the external database opens every file through the
// default file system), so the program holds none of it.
//
//   lumden::testing::limit_writes("full.dba", 0);   // every write refused
//   ...                                              // open, store, see kDiskFull
//   lumden::testing::limit_writes("full.dba", std::nullopt);
//
// The same for a file written on a stream (runtime/output.h), through the
// files the streams write (set_written_files): limit_file_writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace lumden::testing {

// The database file of this name (in any directory) and its journal, opened
// after the call, refuse writes as on a full disk (RunError(kDiskFull)), or
// with an I/O error (RunError(kDbIo)), once they have written `bytes` more;
// nullopt lifts the limit.
enum class WriteFault { disk_full, io_error };
void limit_writes(std::string_view file, std::optional<std::uint64_t> bytes, WriteFault fault = WriteFault::disk_full);

// A file of this name (in any directory), opened for writing on a stream
// after the call, takes `bytes` more bytes and then refuses writes as a full
// disk does (ENOSPC); nullopt lifts the limit.
void limit_file_writes(std::string_view file, std::optional<std::uint64_t> bytes);

}  // namespace lumden::testing
