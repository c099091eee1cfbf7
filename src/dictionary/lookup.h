// Word lookup: every reading of a word form, and every form of a base.
//
//   ddic("walked", yield)   (walk, v([]), 2), (walk, v([]), 4)
//   ddic("was", yield)      (be, v(258..265), 2), (be, v(258..265), 8)
//   ddic("xyzzy", yield)    (xyzzy, unknown, 0): the one reading of an unknown word
//
// The analysis tries, in this order: the word as a base ("ndic"), as an
// irregular form ("andic2"), as a regular form of a base (the candidates of
// rmorpho, each checked by generating the form again), and last the unknown
// reading when nothing was found. A reading that two ways find is delivered
// once.
//
// The lookup mark (formflag): every lookup clears it; every reading taken
// from the dictionary sets it before it is delivered. After a lookup it tells
// whether the word was found. It is the fact formflag of dialogue_state when
// the shell's table (store.h) declares that kind.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "dictionary/dic_types.h"
#include "runtime/function_ref.h"

namespace lumden {

// Analysis: delivers the readings of the word one at a time; there is always
// at least one (the unknown reading).
bool ddic(std::string_view word, Yield<const Reading&> yield);
// The same analysis straight from the stored trees, without the cache (the
// benchmark sets the two side by side; tests compare them).
bool ddic_stored(std::string_view word, Yield<const Reading&> yield);
// Generation: delivers (form, number) of the base stored with exactly this
// part, in ascending number; nothing when it is not stored so. The part
// unknown gives (base, 0) when the base is not stored with that part.
bool ddic(std::string_view base, const Term& part, Yield<const std::string&, int> yield);

// The base and form number of the first reading of the word whose part equals
// the given part as a whole; nullopt when none has it.
std::optional<std::pair<std::string, int>> check_word(std::string_view word, const Term& part);

// The lookup mark.
bool formflag();
void set_formflag();
void clear_formflag();

}  // namespace lumden
