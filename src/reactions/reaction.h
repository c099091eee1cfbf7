// What a parsed sentence does: the one entry for every sentence of the
// dialogue and of a chain run.
//
// reaction tries its cases in a fixed order; the first case taken commits.
// A sentence nothing takes gets " No reaction for this sentence." and stops
// the run: its chains stopped and the run halted. Run errors raised by a
// case pass through to the caller's trap.
#pragma once

#include <string>

#include "runtime/term.h"
#include "terms/dialogue_run.h"

namespace lumden::reactions {

// The sentence in the dialogue run it belongs to; leading_blanks and text:
// where the sentence stands in the command text (0 and "" for a sentence of
// a chain run). Always succeeds, once.
void reaction(DialogueRun& run, int leading_blanks, const std::string& text, const Term& sent);

// A line break and the reply on the current output; nothing for "".
void write_reply(const std::string& reply);

// Installs the reactions the scripts hand a chain's sentences to, and the
// executor they carry function sentences and imperatives out with
// (scripts/reactions.h). The program calls it once at its start.
void install_reactions();

}  // namespace lumden::reactions
