// The search of the sentence's recorded readings that the word tests share.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/function_ref.h"
#include "runtime/term.h"

namespace lumden {

// The first tw fact of the word, in recorded order, that fits, as the word
// term w(word, base, part, form); nullopt when none fits.
std::optional<Term> first_reading(std::string_view word,
                                  FunctionRef<bool(const std::string& base, const Term& part, int form)> fits);

// The part's alternative: v n adj adv art pro with their argument, pre c pt unknown without.
bool part_is(const Term& part, Name functor);

}  // namespace lumden
