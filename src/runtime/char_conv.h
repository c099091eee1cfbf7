// The character conversion through a table of wd(from, to) facts (the
// table of "conv.dic"): the export's conversion of the stored characters.
#pragma once

#include <string>
#include <string_view>

#include "runtime/factdb.h"

namespace lumden {

// The one kind of a conversion table, wd(from, to); the program's table
// (conv_table, terms/shared_state.h) is declared with it.
namespace fact {
LUMDEN_FACT_KIND(wd, "char, char")
}  // namespace fact

// Every character c replaced by d of the first wd(c, d) fact of the table
// (the table's arguments are characters; one-character strings do as well);
// characters without a fact stay.
std::string conv_str(std::string_view text, const FactDb& conv_table);

}  // namespace lumden
