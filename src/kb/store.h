// Storing entries: appended at the end of a named chain (created by its first
// entry) and indexed in the same run, with the user break held off so that
// no Break separates an entry from its index entries.
//
// The caller that tells the user an entry was stored flushes the database
// (extdb::flush) before it says so; these functions do not, so a long run of
// stores costs one commit.
#pragma once

#include <string_view>

#include "runtime/term.h"

namespace lumden::kb {

// Appends the kbterm; index flag 1 asks for index entries (written while
// Settings>Indexing holds).
Ref insert_kb(int flag, std::string_view chain, const Term& entry);
// Appends s(sentence), indexed by the sentence itself.
Ref insert_kb1(int flag, std::string_view chain, const Term& sent);

}  // namespace lumden::kb
