// The closed types of the sentence side: tokens, words and their readings,
// the typed sentence with all its phrases, the generic term `sterm` in which
// sentences are stored and matched, and the sentence part `sentterm` of the
// short answers.
//
// The alternatives of every type are declared in their stored order: the
// knowledge-base file and the dictionary keep these values by alternative
// number, so the order must never change (new alternatives go at the end).
// Several types reuse alternative names with other meanings (n is the empty
// phrase of `subjp`, the closed list end of `llnounps` and of `sterm`, and a
// noun in `part`); an alternative belongs to its type.
//
// Types declared here:
//   onetok toklist stringlist intlist part words1 words llwords
//   nounps llnounps subclas llsubclas verbps llverbps prepp llprepp
//   adv_ms lladv_ms sent cla clal senttype subjp predp nounp nounp1 determ
//   relcl subcla subcla1 verbp verbp1 dirobj indirobj prepp1 adv_m adv_m1
//   a_m sterm sterml logexp sentterm
// (`kbterm` and the live `term` belong to the shared types, shared_types.h.)
#pragma once

#include "runtime/term.h"

namespace lumden::terms {

// Declares the sentence-side types; safe to call any number of times (the
// types are declared on the first call only).
void declare_sentence_types();

}  // namespace lumden::terms

// The names of the sentence types' alternatives, each once, grouped by the
// types that first use them. Each is a constant of namespace alt spelt as the
// name (alt::vp is "vp"); one name stands for the alternatives of that name
// in every type:
//
//   t::f(alt::n, {det, noun, relcl});   phrase.is(alt::vp, 5)
#define LUMDEN_SENTENCE_ALTERNATIVES(ALT)                                                               \
  /* tokens */ ALT(t) ALT(comma) ALT(semicolon) ALT(colon) ALT(fullstop) ALT(questionmark) ALT(exclmmark) \
  ALT(lpar) ALT(rpar) ALT(plus) ALT(minus) ALT(mult) ALT(div) ALT(greater) ALT(ge) ALT(less) ALT(le)      \
  ALT(equal) ALT(no) ALT(nt) ALT(eol) ALT(i) ALT(r) ALT(s) ALT(p) ALT(v) ALT(f) ALT(fun) ALT(pred)        \
  /* parts of speech */ ALT(n) ALT(adj) ALT(art) ALT(pro) ALT(adv) ALT(pre) ALT(c) ALT(pt) ALT(unknown)   \
  /* words and lists */ ALT(n1) ALT(w) ALT(e) ALT(ml) ALT(ll)                                            \
  /* sentences */ ALT(l) ALT(b) ALT(comm) ALT(comm1) ALT(comm2) ALT(q) ALT(o)                             \
  /* phrases */ ALT(fs) ALT(fp) ALT(fn) ALT(vp) ALT(cn) ALT(d) ALT(fd) ALT(cd) ALT(sc) ALT(sc1) ALT(fvp)   \
  ALT(fi) ALT(fa) ALT(a) ALT(ca) ALT(ap)                                                                 \
  /* generic terms */ ALT(ch) ALT(sck)                                                                   \
  /* sentence parts */ ALT(stsent) ALT(stsubjp) ALT(stpredp) ALT(stdirobj) ALT(stindirobj) ALT(stadv_m)  \
  ALT(stnounp) ALT(stdeterm) ALT(stword)

namespace lumden::alt {
LUMDEN_SENTENCE_ALTERNATIVES(LUMDEN_FIXED_NAME)
}  // namespace lumden::alt

namespace lumden {

// How a conjunction chain ll(separator, element, rest) may end: always in n,
// or also in the open end n1 (the lists of noun phrases and of subordinate
// clauses, where "|" after an element leaves the list open).
enum class ChainEnd { closed, open };

}  // namespace lumden
