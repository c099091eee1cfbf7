// The imperative executor: imperative sentences, compound sentences,
// predicates and function sentences, which reaction hands on when no
// statement or command took them.
#pragma once

#include <string>

#include "runtime/term.h"
#include "terms/dialogue_run.h"

namespace lumden::reactions {

// Carries the sentence out and gives its reply ("" for none); its last
// case replies "Now I can't execute this action.". Always succeeds.
std::string execute(DialogueRun& run, const Term& sent);

}  // namespace lumden::reactions
