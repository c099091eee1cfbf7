// The contents listing of a chapter: the first entry of its chain when
// that is a stored clause, one line indented, then the chapters it uses
// ("use chapter:" entries naming one quoted chapter), each two blanks
// further in.
#pragma once

#include <string>

#include "runtime/term.h"

namespace lumden::reactions {

// Lists the chain and, below it, the chapters it uses; a chapter that is
// being listed already (a chapter that uses itself, directly or through
// others) is not listed again. Lines go through the answer output's line
// writer. Always succeeds.
void gen_contents(int indent, const std::string& chain);
// The entry's line when `first` is set (clearing it): false when the entry
// is a clause (its line written, nothing more to do with it), true
// otherwise; true and nothing written when `first` is not set.
bool wc_header(const Term& entry, int indent, bool& first);
// A clause's head written after the pad, one line; then false. A stored
// sentence: nothing written, true.
bool wc_header1(const Term& entry, const std::string& pad);

}  // namespace lumden::reactions
