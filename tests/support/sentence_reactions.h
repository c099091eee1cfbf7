// The reactions of a test of the scripts (scripts/reactions.h): what a
// chain run, a telling or the virtual machine hands up is given to the
// functions the test sets (nothing happens for one it leaves empty).
// Installed while the object lives.
//
// Header only: it names scripts functions, and only test programs that link
// the scripts include it.
#pragma once

#include <functional>

#include "runtime/term.h"
#include "scripts/reactions.h"

namespace lumden::testing {

class StandInReactions final : public scripts::SentenceReactions {
 public:
  StandInReactions() { scripts::set_sentence_reactions(this); }
  ~StandInReactions() override { scripts::set_sentence_reactions(nullptr); }
  StandInReactions(const StandInReactions&) = delete;
  StandInReactions& operator=(const StandInReactions&) = delete;

  std::function<void(DialogueRun& run, const Term& sent)> on_react;
  std::function<void(DialogueRun& run, const Term& sent)> on_execute;

  void react(DialogueRun& run, const Term& sent) override {
    if (on_react) on_react(run, sent);
  }
  void execute(DialogueRun& run, const Term& sent) override {
    if (on_execute) on_execute(run, sent);
  }
};

}  // namespace lumden::testing
