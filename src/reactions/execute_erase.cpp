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
#include <vector>

#include "dictionary/store.h"
#include "inference/prove.h"
#include "kb/kb_file.h"
#include "reactions/execute_cases.h"
#include "runtime/errors.h"
#include "runtime/extdb.h"
#include "runtime/format.h"
#include "runtime/paths.h"
#include "runtime/ui_port.h"
#include "terms/shared_state.h"

namespace lumden::reactions {

namespace {

constexpr const char* kScratch = "erase knowledge: the new base";

void close_quietly(DbSelector sel) noexcept {
  try {
    if (extdb::is_open(sel)) extdb::close(sel);
  } catch (const RunError&) {
  }
}

void drop_scratch() noexcept {
  close_quietly(DbSelector::tmp);
  try {
    extdb::delete_db(kScratch, Place::in_memory);
  } catch (const RunError&) {
  }
}

// The ind_name facts name the old base's trees again.
void restore_trees(const std::vector<Term>& trees) {
  dialogue_state().clear("ind_name");
  for (const Term& f : trees) dialogue_state().assertz(f);
}

void make_anew(const KbName& kb) {
  if (extdb::is_open(DbSelector::tmp)) throw RunError(err::kDbOpen, kScratch);
  const std::vector<Term> old_trees = dialogue_state().all("ind_name");
  drop_scratch();
  try {
    kb::open_kb1(DbSelector::tmp, kScratch, Place::in_memory);
  } catch (...) {
    drop_scratch();
    restore_trees(old_trees);
    throw;
  }
  // open_kb1 recorded the scratch base's trees; the old base is the one in
  // use until it is replaced.
  restore_trees(old_trees);
  if (kb.place == Place::in_file) {
    // The new file is written beside the old one while the old one is
    // still open; only the rename happens after it is closed.
    const std::string fresh = kb.file + ".new";
    try {
      extdb::copy(DbSelector::tmp, fresh, Place::in_file);
    } catch (...) {
      drop_scratch();
      delete_file(fresh);
      throw;
    }
    drop_scratch();
    if (extdb::is_open(kb.sel)) extdb::close(kb.sel);
    if (!rename_file(fresh, kb.file)) {
      delete_file(fresh);
      kb::open_kb1(kb.sel, kb.file, kb.place);
      throw RunError(err::kFileWrite, kb.file);
    }
  } else {
    try {
      if (extdb::is_open(kb.sel)) extdb::close(kb.sel);
      extdb::copy(DbSelector::tmp, kb.file, kb.place);
    } catch (...) {
      drop_scratch();
      // A memory copy replaces its target only when it is complete.
      try {
        if (!extdb::is_open(kb.sel)) kb::open_kb1(kb.sel, kb.file, kb.place);
      } catch (const RunError&) {
      }
      throw;
    }
    drop_scratch();
  }
  kb::open_kb1(kb.sel, kb.file, kb.place);
  inference::kb_changed();
}

}  // namespace

bool erase_knowledge() {
  // A proof that is running holds entries of the base that would go.
  if (inference::proof_running()) return false;
  const KbName kb = get_kb_name();
  if (ui().ask_buttons("Warning", format("Erase %s?", {kb.file}), {"OK", "Cancel"}) != 0) return false;
  make_anew(kb);
  return true;
}

}  // namespace lumden::reactions
