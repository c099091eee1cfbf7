// Database files of the earlier file formats, made from files of today's by
// another program's SQL: format 2 has no packed terms or keys (each term is
// unpacked with the file's dictionary, which goes, and each key of a tree
// that packs them); format 1 besides has every
// tree indexed by reference and no record of which trees are.
#pragma once

#include <string>

namespace lumden::testing {

// Turns a closed database file of today's format back into an earlier one.
void to_earlier_format(const std::string& file, int format = 1);

// What the file says of its own layout: its format number and the SQL of
// every table and index, in the order SQLite keeps them.
std::string db_layout(const std::string& file);

}  // namespace lumden::testing
