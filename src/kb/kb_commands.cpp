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
    if (extdb::is_open(DbSelector::tmp)) extdb::close(DbSelector::tmp);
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
  app_state().replace_all(t::f("work_dir", {t::s(dir_of(chosen))}));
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

}  // namespace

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
  close_quietly(kb.sel);
  extdb::delete_db(kb.file, kb.place);
  open_kb1(kb.sel, kb.file, kb.place);
  return true;
}

void end_prog() { semantics().clear_all(); }

}  // namespace lumden::kb
