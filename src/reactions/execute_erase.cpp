// "Erase knowledge.": the knowledge base made anew, empty, under the name
// and place it was opened with.
//
// The new base is made first, with its six index trees exactly as the store
// makes a missing knowledge-base file, in a scratch memory database. Only
// then is the old base closed and the new one copied over it (a file copy
// is written beside the target and renamed over it). When anything fails on
// the way, the old base is opened again, so a failed erase never leaves the
// dialogue without a knowledge base.
#include <string>
#include <vector>

#include "dictionary/store.h"
#include "inference/prove.h"
#include "kb/kb_file.h"
#include "reactions/execute_cases.h"
#include "runtime/errors.h"
#include "runtime/extdb.h"
#include "runtime/format.h"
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
  // open_kb1 recorded the scratch base's trees; the old base is still the
  // one in use until it is replaced.
  restore_trees(old_trees);
  try {
    if (extdb::is_open(kb.sel)) extdb::close(kb.sel);
    extdb::copy(DbSelector::tmp, kb.file, kb.place);
  } catch (...) {
    drop_scratch();
    // The copy replaces its target only when it is complete: the old base
    // is still there to be opened.
    try {
      if (!extdb::is_open(kb.sel)) kb::open_kb1(kb.sel, kb.file, kb.place);
    } catch (const RunError&) {
    }
    throw;
  }
  drop_scratch();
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
