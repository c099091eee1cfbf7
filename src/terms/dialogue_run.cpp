/*
 * Keeps one pointer to the current run; nested RunInProgress scopes each restore their
 * predecessor, so they must end innermost first.
 */
#include "terms/dialogue_run.h"

namespace lumden {
namespace {

DialogueRun*& current() {
  static DialogueRun* run = nullptr;
  return run;
}

}  // namespace

DialogueRun* run_in_progress() { return current(); }

RunInProgress::RunInProgress(DialogueRun& run) : outer_(current()) { current() = &run; }

RunInProgress::~RunInProgress() { current() = outer_; }

}  // namespace lumden
