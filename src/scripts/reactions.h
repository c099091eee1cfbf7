// What the scripts ask of the reactions, which stand above them (the
// reactions run the script commands): a chain run hands each stored
// sentence to the reactions as if it had been typed, and a telling and the
// virtual machine carry out a function sentence or an imperative and write
// its reply, each in the dialogue run they belong to. The reactions install
// theirs when the program starts (reactions::install_reactions); a test of
// the scripts installs a stand-in. A call with nothing installed is a fault
// of the program (std::logic_error).
//
//   sentence_reactions().react(run, sent);     // reaction(run, 0, "", sent)
//   sentence_reactions().execute(run, sent);   // write_reply(execute(run, sent))
//
// This is the one call from the scripts up into the reactions, and it makes
// the one cycle of the two at run time: "run:" (a reaction) runs a chain
// (the scripts), whose sentences are reactions again.
#pragma once

#include "runtime/term.h"
#include "terms/dialogue_run.h"

namespace lumden::scripts {

class SentenceReactions {
 public:
  virtual ~SentenceReactions() = default;
  // The sentence's reaction, as for a sentence typed without text around it.
  virtual void react(DialogueRun& run, const Term& sent) = 0;
  // The sentence carried out by the executor, its reply written on the
  // current output.
  virtual void execute(DialogueRun& run, const Term& sent) = 0;
};

// The reactions installed; nullptr: none.
void set_sentence_reactions(SentenceReactions* reactions);
SentenceReactions& sentence_reactions();

}  // namespace lumden::scripts
