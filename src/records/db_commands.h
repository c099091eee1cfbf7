// The main menu's commands on the record database: New database, Open
// database, Save database as, Mark all records, Unmark all records and
// Generate database dictionaries. Each opens the record file and closes it
// again before it returns. Errors of the files are RunError; problems that
// do not stop a command (a settings line that cannot be read) go to the
// report callback.
#pragma once

#include <optional>
#include <string>

#include "runtime/errors.h"
#include "runtime/function_ref.h"

namespace lumden::records {

using Report = FunctionRef<void(const RunError&)>;

// New database and Open database: save the templates of the current
// database, ask for a "*.dba" file (New asks before replacing an existing
// one), make it the record database (created empty by New, and by Open when
// it does not exist), the work directory its directory, and load its
// templates and settings. Each gives the full name chosen; nullopt when the
// dialog was cancelled. A file that cannot be used as the record database is
// RunError, and then the current database stays what it was.
std::optional<std::string> new_database(Report report);
std::optional<std::string> open_database(Report report);
// Copies the record file to a chosen name; false when cancelled.
bool save_database_as();
void mark_all_records();
void unmark_all_records();
void generate_dictionaries();

}  // namespace lumden::records
