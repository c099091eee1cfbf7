// The recording and skipping modes of the scripts, which see every sentence
// before anything else reacts to it: a chapter being recorded
// (scripts/chapters.h), a compiled chain being recorded (scripts/compile.h),
// a cycle whose test failed being passed over to its end
// (scripts/cycles.h), a subroutine's header being searched for
// (scripts/subroutines.h) and an if block whose condition failed being
// passed over (scripts/if_blocks.h).
#pragma once

#include "runtime/term.h"

namespace lumden::scripts {

// The sentence handed to the modes that are on, in that order, each once
// for every open block of its kind, innermost first; true when one of them
// took it (recorded it or passed over it). False when no mode is on, and
// for the sentence that ends a mode (a chapter's or a compile block's end,
// the cycle's own end, the subroutine's header, the if block's end), which
// the commands then carry out.
bool taken_by_mode(const Term& sent);

}  // namespace lumden::scripts
