// Taking entries out of the knowledge base again: every stored clause that
// matches a pattern, every rule of a chain (after asking), a whole chain,
// and the word trees of chapters.
//
// Every deletion run holds the user break off, so that no Break separates
// an entry from its word-index keys, and tells the proof engine that the
// knowledge base changed.
//
//   Live env = new_env();
//   Live head = *unify_term1(stored_head, env);
//   Live body = *unify_bodies(stored_body, env);        // a("true"): statements only
//   int n = del_kb(live_clause(head, body), env);
#pragma once

#include <optional>
#include <string>

#include "inference/live.h"
#include "runtime/extdb.h"
#include "runtime/term.h"

namespace lumden::inference {

// The live clause c(Head, Body) del_kb takes: a structure whose first slot
// is the head and second the body.
Live live_clause(Live head, Live body);

// Deletes every stored clause that unifies with the live clause
// c(Head, Body) under env, with its word-index keys; the number deleted.
// The head is unified by the full unification, the body matched by
// unify_bodies. Bindings made while trying the candidates are undone.
int del_kb(Live clause, Live env);
// del_kb of a clause given in stored form: its head and body made live in a
// fresh environment (so a stored variable of a candidate meets the variable
// of the same name in the pattern); the number deleted.
int del_kb(const Term& stored_head, const Term& stored_body);
// Deletes the chain with all its entries and their index keys.
void del_chain(const std::string& chain);
// Closes (when open) and deletes a chapter's word tree.
void del_bt(const std::string& tree);
// Closes a chapter's word tree that is open.
void close_bt(const std::string& tree);
// "Forget rules ...": after the user's confirmation deletes every rule of
// the chain the sentence names (the noun of an indirect object with "from",
// else "general"); the reply to show: "N rules deleted.".
std::string del_rules(const Term& sent);
std::string del_rules1(const std::string& chain);

// The chain that holds the entry: its key in the "chains" tree, or, for an
// entry stored without index keys, the chain found by walking to its front.
std::optional<std::string> ref_chain(DbSelector db, Ref ref);

// The number of entries the latest deletion run deleted.
int get_del_cntr();
void inc_del_cntr();

}  // namespace lumden::inference
