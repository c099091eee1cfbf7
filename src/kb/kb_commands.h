// The knowledge-base and semantics commands of the main menu, by their
// numbers:
//
//   process(3)  Load knowledge base   a "*.kbo" file, worked on in its file
//                                     or in a copy in memory
//   process(4)  Save knowledge base   a copy of the open knowledge base
//   process(6)  Load semantics        the semantics facts of a "*.kbo" text file
//   process(7)  Save semantics        the semantics facts to a file
//   erase_kb()  Erase knowledge base  asks, then makes the open knowledge
//                                     base anew, empty, under its name and place
//
// Load knowledge base opens the new file (and makes its memory copy) before
// it lets the open one go: when anything fails, or the user cancels, the
// knowledge base in use stays open and " Can't open the source file." says so.
#pragma once

#include "dictionary/store.h"

namespace lumden::kb {

// Runs the command of the number; false when it did not complete (a
// cancelled dialog) or the number is none of 3, 4, 6, 7. Errors of the
// external database reach the caller as run errors.
bool process(int n);
bool erase_kb();
// The knowledge base made anew, empty, under its name and place; on any
// failure the old base is open again and the error passes on.
void make_kb_anew(const KbName& kb);
// Forgets the semantics (at exit).
void end_prog();

}  // namespace lumden::kb
