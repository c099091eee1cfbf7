// Taking entries out of the knowledge base again: every stored clause that
// matches a pattern, every rule of a chain (after asking), a whole chain,
// and the word trees of chapters.
#pragma once

#include <string>

#include "inference/live.h"
#include "runtime/term.h"

namespace lumden::inference {

// Deletes every stored clause that unifies with the live clause
// c(Head, Body) under env, with its word-index keys; the number deleted.
int del_kb(Live clause, Live env);
// Deletes the chain with all its entries and their index keys.
void del_chain(const std::string& chain);
// Closes (when open) and deletes a chapter's word tree.
void del_bt(const std::string& tree);
// Closes a chapter's word tree that is open.
void close_bt(const std::string& tree);
// "Forget rules ...": after the user's confirmation deletes every rule of
// the chain the sentence names; the reply to show.
std::string del_rules(const Term& sent);
std::string del_rules1(const std::string& chain);

}  // namespace lumden::inference
