// The closed types that several subsystems share: database selectors and
// places, stream names, knowledge-base entries, record terms and the live
// terms of the proof. The sentence-side types are declared with them.
#pragma once

#include "terms/sentence_types.h"

namespace lumden {

// Declares every shared closed type once; safe to call any number of times.
void declare_shared_types();

}  // namespace lumden

// The names of the shared types' alternatives that the sentence types do not
// have already (those are LUMDEN_SENTENCE_ALTERNATIVES), as constants of
// namespace alt spelt as the names: alt::pr, alt::in_file.
#define LUMDEN_SHARED_ALTERNATIVES(ALT)                                                                      \
  /* database selectors */ ALT(bib) ALT(bib1) ALT(tempdba) ALT(bincfg) ALT(cdba) ALT(tdba) ALT(kb) ALT(tmp)  \
  /* places */ ALT(in_memory) ALT(in_ems) ALT(in_file)                                                       \
  /* files */ ALT(screen) ALT(infil) ALT(outfil) ALT(tmpfil) ALT(logfil) ALT(rwfil) ALT(ansfil) ALT(repfil)  \
  /* live environments */ ALT(fe)                                                                            \
  /* records */ ALT(r2) ALT(ob) ALT(obrf) ALT(pr) ALT(prr) ALT(sl) ALT(rf) ALT(prn) ALT(tmpl) ALT(rf1) ALT(rf2)

namespace lumden::alt {
LUMDEN_SHARED_ALTERNATIVES(LUMDEN_FIXED_NAME)
}  // namespace lumden::alt
