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

// New database (fresh) or Open database: saves the templates of the current
// database, asks for a "*.dba" file (New asks before replacing an existing
// one), makes it the record database (created empty when New, or when it
// does not exist), the work directory its directory, and loads its
// templates and settings. Gives the full name chosen; nullopt when the
// dialog was cancelled. A file that cannot be used as the record database is
// RunError, and then the current database stays what it was.
std::optional<std::string> choose_database(bool fresh, Report report);
// Copies the record file to a chosen name; false when cancelled.
bool save_database_as();
void mark_all_records();
void unmark_all_records();
void generate_dictionaries();

}  // namespace lumden::records
