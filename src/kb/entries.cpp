#include "kb/entries.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "kb/kb_file.h"
#include "runtime/errors.h"
#include "runtime/term_codec.h"
#include "terms/shared_state.h"

namespace lumden::kb {

namespace {

constexpr DbSelector kKb = DbSelector::kb;
constexpr int kKeyLength = 8;

// The key of an entry: the XXH3 hash of its stored bytes, seeded with the
// hash of its chain's name, as eight bytes, the highest first. It is part
// of the file: changing it makes every key of every file wrong.
std::string entry_key(std::string_view chain, std::string_view bytes) {
  const std::uint64_t seed = XXH3_64bits(chain.data(), chain.size());
  std::uint64_t h = XXH3_64bits_withSeed(bytes.data(), bytes.size(), seed);
  std::string key(kKeyLength, '\0');
  for (int i = kKeyLength - 1; i >= 0; --i, h >>= 8) key[static_cast<std::size_t>(i)] = static_cast<char>(h & 0xff);
  return key;
}

// The tree of the base open on kb, with where that base lives: a selector
// kept past its base (closed without close_kb) is not taken for the tree of
// the next one.
struct Kept {
  bool known = false;
  std::string name;
  Place place = Place::in_file;
  std::optional<BtSelector> tree;
  void forget() {
    known = false;
    name.clear();
    tree.reset();
  }
};

Kept& kept() {
  static Kept* k = [] {
    on_reset_state([] { kept().forget(); });
    return new Kept;
  }();
  return *k;
}

// Whether the selector is still open (not closed with its base or its tree).
bool still_open(BtSelector bt) {
  try {
    (void)extdb::bt_keylen(kKb, bt);
    return true;
  } catch (const RunError& e) {
    if (e.code() != err::kBadTree) throw;
    return false;
  }
}

// The tree of the open base, or nothing for a base without one. A base
// opened other than by open_kb1 has its tree looked up by name.
std::optional<BtSelector> tree() {
  const auto source = extdb::db_source(kKb);
  if (!source) return std::nullopt;
  Kept& k = kept();
  if (!k.known || k.name != source->first || k.place != source->second || (k.tree && !still_open(*k.tree))) {
    k.forget();
    k.known = true;
    k.name = source->first;
    k.place = source->second;
    const std::vector<std::string> names = extdb::bt_names(kKb);
    if (std::find(names.begin(), names.end(), kEntriesTree) != names.end()) k.tree = extdb::bt_open(kKb, kEntriesTree);
  }
  return k.tree;
}

// Calls f(ref, bytes) for each entry of the chain in order, from its stored
// bytes; f may not change the database. True when f stopped.
template <class F>
bool each_stored(DbSelector db, std::string_view chain, F&& f) {
  const TypeRef& type = kbterm_type();
  auto one = [&](Ref ref) {
    try {
      return f(ref, extdb::ref_bytes(db, ref, type));
    } catch (const RunError& e) {
      if (e.code() != err::kTermType) throw;
      return kNext;  // no entry
    }
  };
  auto at = extdb::chain_first(db, chain);
  while (at) {
    if (one(*at)) return kStop;
    Ref last = *at;
    const bool stopped = extdb::chain_scan(db, last, true, type, [&](Ref ref, std::optional<std::string_view> bytes) {
      last = ref;
      return bytes ? f(ref, *bytes) : kNext;
    });
    if (stopped) return kStop;
    // The scan ends at the chain's end or where it cannot go on in one
    // pass; the step from the last term it gave says which.
    at = extdb::chain_next(db, last);
  }
  return false;
}

// The keys of every entry of the base's chains, sorted.
std::vector<std::pair<std::string, Ref>> keys_of_chains(DbSelector db) {
  std::vector<std::pair<std::string, Ref>> keys;
  for (const std::string& chain : extdb::chain_names(db)) {
    if (chain == kChainsChain) continue;
    each_stored(db, chain, [&](Ref ref, std::string_view bytes) {
      keys.emplace_back(entry_key(chain, bytes), ref);
      return kNext;
    });
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

// Makes the tree of a base that has none and fills it, as one step: a base
// that cannot be read through, or written, is left as it was.
void make_tree(DbSelector db) {
  try {
    const auto keys = keys_of_chains(db);
    extdb::ChangeScope change(db);
    const BtSelector bt = extdb::bt_create(db, kEntriesTree, kKeyLength, 4);
    // Nearly every key is a key of one entry: a pair is found among the
    // entries of its key without an index by reference.
    extdb::bt_index_refs(db, bt, false);
    for (const auto& [key, ref] : keys) extdb::key_insert(db, bt, key, ref);
    change.commit();
    extdb::bt_close(db, bt);
    extdb::flush(db);
  } catch (const RunError&) {
    // Its entries are found by reading their chain.
  }
}

bool is_entry(DbSelector db, Ref ref, std::string_view bytes) {
  try {
    return extdb::ref_bytes(db, ref, kbterm_type()) == bytes;
  } catch (const RunError& e) {
    if (e.code() == err::kBadRef || e.code() == err::kTermType) return false;  // gone, or some other term
    throw;
  }
}

// The stored bytes of the entry, in a buffer that keeps its room from one
// store to the next (every store makes its entry's key); valid until the
// next call.
std::string_view stored_form(const Term& entry) {
  thread_local std::string bytes;
  bytes.clear();
  append_encoded_term(bytes, entry, kbterm_type());
  return bytes;
}

bool delete_pair(BtSelector bt, std::string_view key, Ref ref) {
  if (!extdb::key_search_ref(kKb, bt, key, ref)) return false;
  extdb::key_delete(kKb, bt, key, ref);
  return true;
}

}  // namespace

std::optional<Ref> held_entry(std::string_view chain, const Term& entry) {
  const std::string_view bytes = stored_form(entry);
  if (auto bt = tree()) {
    const std::string key = entry_key(chain, bytes);
    // Entries of one key are one, or a few stored more than once.
    for (const extdb::KeyEntry& e : extdb::key_entries(kKb, *bt, key, std::size_t{1} << 20))
      if (is_entry(kKb, e.ref, bytes)) return e.ref;
    return std::nullopt;
  }
  std::optional<Ref> found;
  each_stored(kKb, chain, [&](Ref ref, std::string_view stored) {
    if (stored != bytes) return kNext;
    found = ref;
    return kStop;
  });
  return found;
}

void key_stored(std::string_view chain, std::string_view bytes, Ref ref) {
  if (auto bt = tree()) extdb::key_insert(kKb, *bt, entry_key(chain, bytes), ref);
}

std::optional<std::string> stored_entry(Ref ref) {
  if (!tree()) return std::nullopt;
  try {
    return std::string(extdb::ref_bytes(kKb, ref, kbterm_type()));
  } catch (const RunError& e) {
    if (e.code() == err::kBadRef || e.code() == err::kTermType) return std::nullopt;
    throw;
  }
}

void unkey_stored(std::string_view chain, std::string_view bytes, Ref ref) {
  if (auto bt = tree()) delete_pair(*bt, entry_key(chain, bytes), ref);
}

void delete_chain(std::string_view chain) {
  std::vector<std::pair<std::string, Ref>> keys;
  const auto bt = tree();
  if (bt)
    each_stored(kKb, chain, [&](Ref ref, std::string_view bytes) {
      keys.emplace_back(entry_key(chain, bytes), ref);
      return kNext;
    });
  extdb::chain_delete(kKb, chain);
  for (const auto& [key, ref] : keys) delete_pair(*bt, key, ref);
}

void open_entries(DbSelector db) {
  const std::vector<std::string> names = extdb::bt_names(db);
  if (std::find(names.begin(), names.end(), kEntriesTree) == names.end()) make_tree(db);
  if (db == kKb) kept().forget();  // looked up afresh at the first find
}

void close_entries() { kept().forget(); }

}  // namespace lumden::kb
