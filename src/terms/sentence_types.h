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

namespace lumden::terms {

// Declares the sentence-side types; safe to call any number of times (the
// types are declared on the first call only).
void declare_sentence_types();

}  // namespace lumden::terms
