// The texts a goal holds that any clause matching it must hold too: what
// the clause index narrows a goal's candidates by while Indexing is off
// (kb::clauses_for).
//
// A proper name of one word that the goal must match, p(["SMITH"]), is
// matched by a stored name with that word, by a stored string, noun or name
// whose text "is a" it, or by a variable. With no "is a" or equality
// definition that ends at the word and no noun-phrase link (eq and is
// facts, which let a noun phrase stand for another one), "is a" is
// equality, so a head can match the goal only when the argument that meets
// the name holds the word as a string or the head holds a variable. The name must be one the goal cannot do
// without: it is left out under a negation, an expression, a named phrase,
// or an "or" list, where another part may match instead.
#pragma once

#include <string>
#include <vector>

#include "inference/live.h"
#include "kb/clause_index.h"

namespace lumden::inference {

// The texts of the goal's arguments a matching head must hold, each with
// its argument; empty when there are none or the semantics facts may let a
// phrase match another.
std::vector<kb::ArgText> goal_texts(Live args);

}  // namespace lumden::inference
