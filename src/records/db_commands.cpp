#include "records/db_commands.h"

#include <filesystem>
#include <vector>

#include "records/busy.h"
#include "records/db_files.h"
#include "records/record_file.h"
#include "records/record_state.h"
#include "runtime/extdb.h"
#include "runtime/paths.h"
#include "runtime/ui_port.h"
#include "terms/shared_state.h"

namespace lumden::records {

namespace {

const std::vector<FileFilter> kDbFilters = {{"*.dba", "*.dba"}};

void report_problem(const std::optional<ConsultProblem>& p, Report report) {
  if (p) report(RunError(err::kFactSyntax, p->text()));
}

}  // namespace

namespace {

enum class Choice { new_file, existing_file };

std::optional<std::string> choose_database(Choice choice, Report report) {
  const bool fresh = choice == Choice::new_file;
  // The templates of the database in use are kept before another is chosen,
  // also when the choice is then cancelled; a templates file that cannot be
  // written does not keep the user from choosing.
  try {
    remember_templates();
  } catch (const RunError& e) {
    report(e);
  }
  const char* title = fresh ? "New database" : "Open database";
  std::string start = dir_of(get_db_name());
  std::string name = fresh ? ui().new_file_name(title, kDbFilters, start) : ui().open_file_name(title, kDbFilters, start);
  if (name.empty()) return std::nullopt;

  // The file is tried before anything changes, so that a file that is not a
  // record database leaves the database in use as it was.
  std::optional<Term> old_name = app_state().first(fact::db_name);
  put_db_name(name);
  try {
    if (fresh) {
      new_db();
      close_db();
    } else {
      OpenRecordFile file;
      file.close();
    }
  } catch (...) {
    app_state().clear(fact::db_name);
    if (old_name) app_state().assertz(*old_name);
    throw;
  }
  app_state().replace_all(t::f(fact::work_dir, {t::s(dir_of(name))}));
  report_problem(recall_templates(), report);
  report_problem(load_cfg(), report);
  return name;
}

}  // namespace

std::optional<std::string> new_database(Report report) { return choose_database(Choice::new_file, report); }
std::optional<std::string> open_database(Report report) { return choose_database(Choice::existing_file, report); }

bool save_database_as() {
  std::string target = ui().save_file_name("Save as", kDbFilters, dir_of(get_db_name()));
  if (target.empty()) return false;
  WaitCursor wait;
  std::string source = get_db_name();
  if (db_is_open()) {
    extdb::copy(DbSelector::bib, target, Place::in_file);
    return true;
  }
  if (!file_exists(source)) throw RunError(err::kFileNotFound, source);
  std::error_code ec;
  if (std::filesystem::equivalent(native_path(source), native_path(target), ec)) return true;
  // Written beside the target and renamed over it: a failed copy never
  // leaves a half-written database under the chosen name.
  std::string part = target + ".part";
  if (!copy_file(source, part) || !rename_file(part, target)) {
    delete_file(part);
    throw RunError(err::kFileWrite, target);
  }
  return true;
}

void mark_all_records() {
  WaitCursor wait;
  set_selection();
}

void unmark_all_records() { clear_selection(); }

void generate_dictionaries() {
  OpenRecordFile file;
  WaitCursor wait;
  gen_dics();
  file.close();
}

}  // namespace lumden::records
