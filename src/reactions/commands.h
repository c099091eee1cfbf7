// The command sentences of reaction: "run:", "remember:", "forget:",
// "write:", "contents:", ":=", the block and problem commands.
//
// Every case has one frame: its kind, name and argument shape are tested,
// the "Try: " trace line is written (trace_comm), the case's steps run,
// the "Success: " line follows (trace_comm1) and then the reply. A case
// whose shape or step fails is not taken; lines already written stay.
#pragma once

#include <string>

#include "runtime/term.h"
#include "terms/dialogue_run.h"

namespace lumden::reactions {

// Tries the command cases in their order; true when one was taken. A
// command whose shape or handler fails gives false (reaction then ends in
// its last case).
bool command_case(DialogueRun& run, int leading_blanks, const std::string& text, const Term& sent);


// The cases' own steps, for the command goals of proofs.
// remember: the sentence stored as a statement at the end of "general";
// false when it has no stored form (a rule, a compound sentence).
bool remember_sent(const Term& sent);
// write: the sentence as English through the answer output's line writer
// (cond_write); false when the writer has no English for it.
bool write_command(const Term& sent);
// The answer bracket of the contents listing: the answer stream opened,
// gen_contents(4, chain), the stream closed on every way out.
void contents_command(const std::string& chain);

}  // namespace lumden::reactions
