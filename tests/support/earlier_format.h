// Database files of the earlier file format, made from files of today's by
// another program's SQL: every tree indexed by reference, no record of which
// trees are, format number 1.
#pragma once

#include <string>

namespace lumden::testing {

// Turns a closed database file of today's format back into the earlier one.
void to_earlier_format(const std::string& file);

// What the file says of its own layout: its format number and the SQL of
// every table and index, in the order SQLite keeps them.
std::string db_layout(const std::string& file);

}  // namespace lumden::testing
