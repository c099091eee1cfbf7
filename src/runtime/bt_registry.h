// The registry of open B+trees: one entry per (database, tree name), naming
// the open tree's selector. The dictionary, the record file and the second
// record file register their trees here, so that whoever needs a tree finds
// the one already open instead of opening it twice. Whoever closes a tree (or
// its database) removes its entry, so a stale selector is never handed out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/extdb.h"

namespace lumden {

// Replaces the entry of (db, name): any earlier one is removed and the new
// one goes to the end.
void put_bt_sel(DbSelector db, std::string_view name, BtSelector bt);
// The tree registered for (db, name); nullopt when it is not open.
std::optional<BtSelector> get_bt_sel(DbSelector db, std::string_view name);
// Removes the entry of (db, name), if any.
void drop_bt_sel(DbSelector db, std::string_view name);

// Counts every change of the registry: data kept beside a tree (a cache of
// what was read through it) is stale once this moves.
std::uint64_t bt_registry_version();
// Forgets every entry (a fresh program).
void clear_bt_registry();

struct BtEntry {
  std::string name;
  BtSelector bt;
};
// The entries of one database, in the order they were registered.
std::vector<BtEntry> bt_sel_entries(DbSelector db);

}  // namespace lumden
