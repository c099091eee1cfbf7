// What the scripts need of the reactions, which stand above them (the
// reactions run the script commands): a chain run hands each stored
// sentence to the reactions as if it had been typed, and a telling and the
// virtual machine carry out a function sentence or an imperative and write
// its reply, each in the dialogue run they belong to. The reactions install
// both when the program starts (reactions::install_reactions); a test of
// the scripts may install its own.
//
//   sentence_reactions().react(run, sent);     // reaction(run, 0, "", sent)
//   sentence_reactions().execute(run, sent);   // write_reply(execute(run, sent))
#pragma once

#include <functional>

#include "runtime/term.h"
#include "terms/dialogue_run.h"

namespace lumden::scripts {

struct SentenceReactions {
  // The sentence's reaction, as for a sentence typed without text around it.
  std::function<void(DialogueRun& run, const Term& sent)> react;
  // The sentence carried out by the executor, its reply written on the
  // current output.
  std::function<void(DialogueRun& run, const Term& sent)> execute;
};

SentenceReactions& sentence_reactions();

}  // namespace lumden::scripts
