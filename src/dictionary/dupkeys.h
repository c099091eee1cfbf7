// The duplicate-key walk: every entry of a B+tree whose key equals a given
// key, in tree order.
//
// The dictionary's trees hold one entry per reading, so one word may have
// several entries. A walk reads all entries of its key before it delivers the
// first one and then delivers them from its own list, so each walk keeps its
// own position: a walk started inside another (the form generation walking
// "andic1" while a lookup walks "ndic", or a caller that looks up another word
// from inside a callback, even on the same tree) cannot end or move the outer
// one, and the callback may insert or delete keys of the tree.
#pragma once

#include <string_view>
#include <vector>

#include "runtime/extdb.h"
#include "runtime/function_ref.h"

namespace lumden {

// Delivers the reference of every entry whose key equals the key; false when
// it ran out (at once when the key is absent), true when the callback
// stopped it. Keys are compared as the tree stores them, cut to its key
// length. A stale or closed tree selector is RunError(err::kBadTree).
bool allkeys_dupl(DbSelector db, BtSelector bt, std::string_view key, Yield<Ref> yield);

// The same references as a list.
std::vector<Ref> dupl_refs(DbSelector db, BtSelector bt, std::string_view key);

}  // namespace lumden
