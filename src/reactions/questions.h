// The question cases of reaction: a yes/no question is proved and answered
// " Yes." or " No."; "What do you know about X?" lists the stored
// statements about X in the answer window; every other question is answered
// by the knowledge base into the answer output, and " I don't know." only
// when that answering fails. A yes/no verdict for the peer's sentence is
// also sent back as #msg("Yes") or #msg("No").
#pragma once

#include <optional>
#include <string>

#include "runtime/term.h"
#include "terms/dialogue_run.h"

namespace lumden::reactions {

// The question cases in the order above: the yes/no question, what is known
// about X, the knowledge base's answer, " I don't know."; true when one took
// the question. A sentence that is no question is never taken.
bool question_case(DialogueRun& run, const Term& sent);

// The noun-phrase element X of "What do you know about X?" (the first of
// its list); nothing for every other sentence.
std::optional<Term> know_about_subject(const Term& sent);

}  // namespace lumden::reactions
