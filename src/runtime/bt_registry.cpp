/*
 * Keeps the registered trees in one flat list, searched from the front, beside a counter that put,
 * drop and clear each move. Registering goes through the drop first, so a (database, name) pair
 * has at most one entry.
 */
#include "runtime/bt_registry.h"

#include <algorithm>

namespace lumden {

namespace {

struct Entry {
  DbSelector db;
  std::string name;
  BtSelector bt;
};

// Never destroyed, so that a database may still be closed from a static
// destructor.
std::vector<Entry>& entries() {
  static auto* e = new std::vector<Entry>;
  return *e;
}

std::uint64_t& changes() {
  static std::uint64_t n = 0;
  return n;
}

}  // namespace

std::uint64_t bt_registry_version() { return changes(); }

void clear_bt_registry() {
  entries().clear();
  ++changes();
}

void put_bt_sel(DbSelector db, std::string_view name, BtSelector bt) {
  drop_bt_sel(db, name);
  entries().push_back({db, std::string(name), bt});
  ++changes();
}

std::optional<BtSelector> get_bt_sel(DbSelector db, std::string_view name) {
  for (const Entry& e : entries())
    if (e.db == db && e.name == name) return e.bt;
  return std::nullopt;
}

void drop_bt_sel(DbSelector db, std::string_view name) {
  auto& v = entries();
  v.erase(std::remove_if(v.begin(), v.end(), [&](const Entry& e) { return e.db == db && e.name == name; }), v.end());
  // Counts even when nothing matched, and put_bt_sel counts once more after calling this, so one
  // registration moves the version by two: compare versions for equality only.
  ++changes();
}

std::vector<BtEntry> bt_sel_entries(DbSelector db) {
  std::vector<BtEntry> out;
  for (const Entry& e : entries())
    if (e.db == db) out.push_back({e.name, e.bt});
  return out;
}

}  // namespace lumden
