// The entries of the knowledge base found by their stored form: whether a
// chain holds a given entry already, in one look-up whatever the size of
// the knowledge base, with nothing held in memory for it.
//
// Every entry stored through insert_kb or insert_kb1 has a key in the tree
// "entries": eight bytes of a hash of its chain's name and its stored
// bytes, pointing at the entry. A find reads the entries under the key and
// takes the one whose stored bytes are those of the entry sought, so a key
// shared by two entries, or left by an entry that is gone (one deleted
// behind the entries' back), finds nothing wrong. (The chain is told by the hash alone: the
// same entry in two chains whose keys were equal, one chance in 2^64, would
// be taken for the other.) A file made before the tree existed gets it
// when it is opened, filled in one pass over its chains' stored bytes; one
// whose tree cannot be made then (another program holds the file, a chain
// is damaged) is searched by reading the chain.
//
//   if (!kb::held_entry(chain, entry)) kb::insert_kb(1, chain, entry);
//
// Statements and rules alike: the entry is the whole kbterm, c(Head, Body)
// or s(Sentence).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/extdb.h"
#include "runtime/term.h"

namespace lumden::kb {

inline constexpr const char* kEntriesTree = "entries";

// The entry of the chain that is this very entry (stored as the same bytes),
// when the chain holds one.
std::optional<Ref> held_entry(std::string_view chain, const Term& entry);

// For the store and the forgetting: the key of an entry just appended, by
// the bytes it was stored as, and the key of one taken out (by those bytes,
// read before it goes).
void key_stored(std::string_view chain, std::string_view bytes, Ref ref);
// The stored bytes of the entry at the reference, to take its key out once
// it is deleted (nullopt when it is no entry).
std::optional<std::string> stored_entry(Ref ref);
void unkey_stored(std::string_view chain, std::string_view bytes, Ref ref);

// Deletes the chain of the knowledge base whole, its entries' keys with it,
// so that a chain made and deleted again and again (a forecast's present, a
// problem's actions) leaves no keys behind in the file.
void delete_chain(std::string_view chain);

// For open_kb1: the tree of the base just opened on the selector, made (and
// filled from the chains, for a base that had none) when it is missing.
// Only the selector kb keeps it open for the finds.
void open_entries(DbSelector db);
// The base on kb is closing: nothing of it is kept.
void close_entries();

}  // namespace lumden::kb
