// Reading ahead during a pass over a database file.
//
// SQLite reads a file one page a call, each a system call. A pass that reads
// the pages of a large file in their order (a search or a report over every
// record) pays that call for every page; while reading ahead is on for a
// file, a read that goes on from where the one before it ended takes the next
// next 64 KB at once, and the pages after it come from memory. What SQLite
// reads is the same either way: the bytes held are dropped at every read
// they cannot serve (which goes to the file), every write, truncation,
// change of lock and file control, so they never outlive the lock they were
// read under nor a change made through the connection.
#pragma once

#include <sqlite3.h>

namespace lumden::read_ahead {

// The file system that reads ahead on request, registered (not as the
// default) the first time it is asked for. It opens each file through the
// default file system of that moment and passes everything else on to it.
const char* vfs_name();

// Turns reading ahead on or off for the main file of the connection; nothing
// for a database in memory or one opened through another file system.
void set(sqlite3* db, bool on);

}  // namespace lumden::read_ahead
