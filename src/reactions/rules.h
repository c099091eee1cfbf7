// Rules said again. A rule the chain already holds is not stored a second
// time, as a statement already held is not: every answer a rule gives
// would otherwise come once for each copy.
//
// The rule is looked for in the store itself, so that the check costs no
// memory that grows with the knowledge base:
//   - with Settings>Indexing on, among the entries the word index gives for
//     the rule's head (the candidates a question with that head would
//     take), each confirmed to be that very rule and to lie in the chain;
//   - with it off, by one pass over the chain's stored entries, compared
//     as stored bytes with the rule's own, so that no entry is decoded.
#pragma once

#include <string_view>

#include "runtime/term.h"

namespace lumden::reactions {

// Whether `chain` holds the rule: `head` is the rule's head as a sentence,
// `entry` the stored form c(Head, Body) the rule would be given.
bool rule_held(std::string_view chain, const Term& head, const Term& entry);

}  // namespace lumden::reactions
