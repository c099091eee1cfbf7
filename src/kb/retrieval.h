// Candidate retrieval: the stored clauses that may answer a goal, one at a
// time, for the proof.
//
// With Settings>Indexing on, candidates come from the word index: by the
// goal's verbs in "preds" (and the "@" entries), otherwise by its subject
// nouns in "subjs"; a candidate must hold one of the goal's subject words
// and one of its object words (or "@") in "refs". The key lists are
// intersected smallest first: the "refs" entries of the goal's words are
// read once, and a verb or subject key whose list is much longer is not
// walked but asked for each of those references. With Indexing off they
// are the clauses of every chain (chains.h). Only c(Head, Body) entries are
// candidates; an entry deleted since its key was written is passed over.
//
// A key's candidates are read before the first is delivered, so storing,
// deleting or another retrieval inside the caller's callback does not make
// it skip or repeat entries; key_search_dupl and all_keys keep their own
// position (the key and reference they stand on) and place the tree's
// cursor again before every step. A retrieval leaves the cursors of
// "preds" and "subjs" as it found them, however it ends.
#pragma once

#include <string_view>

#include "kb/chains.h"
#include "runtime/extdb.h"
#include "runtime/function_ref.h"
#include "runtime/term.h"

namespace lumden::kb {

// The candidates of a goal (a sent); lets the desktop handle pending events
// first.
bool ind_clause(const Term& goal, Clauses yield);

// The references stored under exactly this key, in tree order.
bool key_search_dupl(DbSelector db, BtSelector bt, std::string_view key, Yield<Ref> yield);
// Every entry of the tree in key order.
bool all_keys(DbSelector db, BtSelector bt, Yield<const std::string&, Ref> yield);

// The stack of saved cursor positions of "preds" and "subjs"
// (curr_ptr_pres and curr_ind_ptr facts). ind_clause pushes and pops its own
// level; these are for callers that move the cursors themselves.
void put_curr_ind_ptr(BtSelector preds, BtSelector subjs);
// Puts back the newest saved pair; false when none is saved.
bool restore_curr_ind_ptr();

}  // namespace lumden::kb
