// "Erase knowledge.": the knowledge base made anew, empty, under the name
// and place it was opened with.
//
// The new base is made first, with its six index trees exactly as the store
// makes a missing knowledge-base file, in a scratch memory database, and
// written beside the old file while the old base is still open. Only then is
// the old base closed and the new file renamed over it (a base held in
// memory is replaced by a copy). When anything fails on the way the old base
// is open again, so a failed erase never leaves the dialogue without a
// knowledge base.
#include <string>

#include "dictionary/store.h"
#include "inference/prove.h"
#include "kb/kb_commands.h"
#include "reactions/execute_cases.h"
#include "runtime/format.h"
#include "runtime/ui_port.h"

namespace lumden::reactions {

bool erase_knowledge() {
  // A proof that is running holds entries of the base that would go.
  if (inference::proof_running()) return false;
  const KbName kb = get_kb_name();
  if (ui().ask_buttons("Warning", format("Erase %s?", {kb.file}), {"OK", "Cancel"}) != 0) return false;
  kb::make_kb_anew(kb);
  inference::kb_changed();
  return true;
}

}  // namespace lumden::reactions
