#include "kb/kb_commands.h"

#include <string>
#include <vector>

#include "dictionary/store.h"
#include "kb/kb_file.h"
#include "runtime/errors.h"
#include "runtime/extdb.h"
#include "runtime/format.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "runtime/ui_port.h"
#include "terms/shared_state.h"

namespace lumden::kb {

namespace {

const std::vector<FileFilter> kKboFilter = {{"kbo", "*.kbo"}};
constexpr const char* kCantOpenSource = " Can't open the source file.";
constexpr const char* kCantReadSource = " Can't read source file.";

// A knowledge base that opens and has its six trees can be worked on; one
// that does not must not replace the one in use.
bool try_open_as_tmp(const std::string& file) {
  try {
    open_kb1(DbSelector::tmp, file, Place::in_file);
    extdb::close(DbSelector::tmp);
    return true;
  } catch (const RunError&) {
    extdb::discard(DbSelector::tmp);
    return false;
  }
}

void close_quietly(DbSelector sel) {
  if (!extdb::is_open(sel)) return;
  try {
    extdb::close(sel);
  } catch (const RunError&) {
    // Not written back: the text of the command says so.
  }
}

bool load_knowledge_base() {
  const std::string chosen = ui().open_file_name("Source file name", kKboFilter, "");
  if (chosen.empty() || !try_open_as_tmp(chosen)) {
    ui().note("", kCantOpenSource);
    return true;
  }
  auto choice = ui().select_from_list("Work place", {"File", "Memory"}, 0);
  const int place = choice ? choice->index + 1 : 1;  // a cancel keeps the preselected File

  const KbName old = get_kb_name();
  close_quietly(old.sel);
  // The memory copy of the same name is about to be made again from the file.
  delete_kb(old.file, old.place);
  try {
    load_kb(place, chosen);
  } catch (const RunError&) {
    close_quietly(DbSelector::tmp);
    close_quietly(DbSelector::kb);
    // Back to the knowledge base that was in use, from its file.
    try {
      open_kb(DbSelector::kb, old.file, Place::in_file);
    } catch (const RunError&) {
    }
    ui().note("", kCantOpenSource);
    return true;
  }
  app_state().replace_all(t::f(fact::work_dir, {t::s(dir_of(chosen))}));
  return true;
}

bool save_knowledge_base() {
  const std::string chosen = ui().save_file_name("Target directory and file", kKboFilter, "");
  if (chosen.empty()) return false;
  extdb::copy(DbSelector::kb, chosen, Place::in_file);
  return true;
}

bool load_semantics() {
  const std::string chosen = ui().open_file_name("Source file name", kKboFilter, "");
  if (chosen.empty() || !file_exists(chosen)) {
    ui().note("", kCantReadSource);
    return true;
  }
  semantics().clear_all();
  ConsultResult r = semantics().consult(chosen);
  for (const ConsultProblem& p : r.problems) out("\n" + p.text());
  return true;
}

bool save_semantics() {
  const std::string chosen = ui().save_file_name("Target directory and file", kKboFilter, "");
  if (chosen.empty()) return true;
  semantics().save(chosen);
  return true;
}

// "Erase knowledge": the new empty base is made in a scratch memory
// database and written beside the old file while the old base is still
// open; only then is the old base closed and the new file renamed over it.
constexpr const char* kScratch = "erase knowledge: the new base";

void drop_scratch() noexcept {
  extdb::discard(DbSelector::tmp);
  try {
    extdb::delete_db(kScratch, Place::in_memory);
  } catch (const RunError&) {
  }
}

// The ind_name facts name the old base's trees again.
void restore_trees(const std::vector<Term>& trees) {
  dialogue_state().clear(fact::ind_name);
  for (const Term& f : trees) dialogue_state().assertz(f);
}

}  // namespace

void make_kb_anew(const KbName& kb) {
  if (extdb::is_open(DbSelector::tmp)) throw RunError(err::kDbOpen, kScratch);
  const std::vector<Term> old_trees = dialogue_state().all(fact::ind_name);
  drop_scratch();
  try {
    open_kb1(DbSelector::tmp, kScratch, Place::in_memory);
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
      open_kb1(kb.sel, kb.file, kb.place);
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
        if (!extdb::is_open(kb.sel)) open_kb1(kb.sel, kb.file, kb.place);
      } catch (const RunError&) {
      }
      throw;
    }
    drop_scratch();
  }
  open_kb1(kb.sel, kb.file, kb.place);
}

bool process(int n) {
  switch (n) {
    case 3: return load_knowledge_base();
    case 4: return save_knowledge_base();
    case 6: return load_semantics();
    case 7: return save_semantics();
    default: return false;
  }
}

bool erase_kb() {
  const KbName kb = get_kb_name();
  if (ui().ask_buttons("Warning", format("Erase %s?", {kb.file}), {"&OK", "&Cancel"}) != 0) return false;
  make_kb_anew(kb);
  return true;
}

void end_prog() { semantics().clear_all(); }

}  // namespace lumden::kb
