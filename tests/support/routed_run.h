// A dialogue run in progress for the scope's length, its answers routed as
// the dialogue routes them: "ansfile" for the notebook's text, "inet" for
// the peer's. For tests that call the answer output, the tellings or the
// built-in functions as a run of the dialogue would.
//
//   RoutedRun local("ansfile");
//   local.run().routing = "inet";   // now as for a sentence of the peer's
#pragma once

#include <string>
#include <utility>

#include "terms/dialogue_run.h"

namespace lumden::testing {

class RoutedRun {
 public:
  explicit RoutedRun(std::string routing) { run_.routing = std::move(routing); }
  DialogueRun& run() { return run_; }

 private:
  DialogueRun run_;
  RunInProgress in_progress_{run_};
};

}  // namespace lumden::testing
