// The import run over the chosen files, with its per-file error trap, and
// the Choose thesaurus command.
#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "import/file_import.h"
#include "import/import.h"
#include "import/report.h"
#include "records/record_file.h"
#include "records/record_state.h"
#include "runtime/errors.h"
#include "runtime/format.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "runtime/ui_port.h"
#include "terms/shared_state.h"

namespace lumden::import {

namespace {

// The whole file is read into memory.
constexpr std::uintmax_t kMaxFile = std::uintmax_t{1} << 30;

const std::vector<FileFilter> kImportFilters = {{"*.txt", "*.txt"}, {"*.*", "*.*"}};

// The settings that tell the import how to read a file. Without any of them
// no line names a field, starts a record or reaches a value, and every file
// would give one empty record.
bool has_import_settings() {
  static const FactKind* const kKinds[] = {
      &fact::imp_fldnst_val, &fact::imp_fldnstn_val, &fact::imp_sepflds_flag, &fact::imp_vsl_flag,
      &fact::imp_emplin_flag, &fact::imp_sepfilrec_flag, &fact::imp_addtxtsep_flag, &fact::imp_addtotxt,
      &fact::impfield, &fact::skipfield, &fact::cutfield, &fact::multifield, &fact::mf, &fact::mf_action,
      &fact::conversion, &fact::conv_date_par, &fact::skiplines, &fact::header, &fact::header_type,
      &fact::header_action, &fact::header_cut, &fact::footer, &fact::addfield, &fact::inp_format,
      &fact::reject_color, &fact::html_skip_empty_lines, &fact::html_skip_spaces};
  for (const FactKind* kind : kKinds)
    if (db_settings().exists(*kind)) return true;
  return false;
}

// What the run leaves behind on every path, an error included: no work
// mode, no thesaurus, the log closed, the normal cursor and no progress.
// The record file has its own guard. The normal path closes the log and the
// record file itself, where a failure to store them can be reported.
class RunCleanUp {
 public:
  RunCleanUp() = default;
  RunCleanUp(const RunCleanUp&) = delete;
  RunCleanUp& operator=(const RunCleanUp&) = delete;
  ~RunCleanUp() {
    app_state().clear(fact::w_mode);
    field_syns().clear_all();
    forget_known_settings();
    try {
      io().close(Stream::logfil);
    } catch (const RunError&) {
      // Left by an error: that error is the one reported.
    }
    ui().progress("", 0, 0);
    ui().progress_can_break(false);
    ui().set_wait_cursor(false);
    ui().process_events();
  }
};

std::string error_line(const RunError& e) {
  if (e.code() == err::kBreak) return "Break; the rest of the file is not imported";
  std::string text = format("run error %d", {e.code()});
  if (!e.detail().empty()) text += " (" + e.detail() + ")";
  return text + "; the rest of the file is not imported";
}

// The errors of the record file itself (its engine, its disk, its
// contents), not of the file being read.
bool is_database_error(int code) {
  return code >= err::kDbNotOpen && code <= err::kDiskFull && code != err::kTermDepth;
}

// What a database error leaves of the run.
std::string stored_state(int committed) {
  return format("%d records of this run are stored, those read after them are not", {committed});
}

// imp_data: one file under its trap. An error ends the file and is logged
// with the file and the line; the records stored before it stay. Break ends
// the run (false), a database error (a full disk among them) ends it with
// its error, and `committed` says how many records of the run it leaves.
bool imp_data(const std::string& file, RunCounts& counts, int& committed) {
  std::error_code size_error;
  const auto size = std::filesystem::file_size(file, size_error);
  if (!size_error && size > kMaxFile) {
    log_line(format("%s: the file is larger than % bytes and is not imported", {file, kMaxFile}));
    ++counts.files_ended;
    return true;
  }
  std::string bytes;
  if (!read_file(file, bytes)) {
    log_line(file + ": the file cannot be read");
    ++counts.files_ended;
    return true;
  }
  forget_known_settings();
  Source src(std::move(bytes));
  if (src.utf8()) log_line(file + ": UTF-8 text, read as cp1251");
  FileImport importer(src, file, counts);
  int& stored = counts.stored;
  auto failed = [&](const std::string& what) {
    log_line(format("%s(%d): %s", {file, std::max(src.line(), 1), what}));
    ++counts.files_ended;
  };
  try {
    importer.run();
  } catch (const RunBreak&) {
    // The log says the records read before the stop are kept: they are
    // committed first.
    records::commit_db();
    committed = stored;
    log_line(format("%s(%d): stopped by Break; the records read so far are kept", {file, std::max(src.line(), 1)}));
    ++counts.files_ended;
    return false;
  } catch (const FileProblem& e) {
    failed(e.what());
  } catch (const RunError& e) {
    // A database that fails (a full disk, an I/O error, a damaged file) may
    // have given up the open transaction, and the records of the run since
    // its last commit with it: the run ends, and the error is the user's to
    // see, with what is stored.
    if (is_database_error(e.code())) {
      committed = importer.committed();
      failed(stored_state(committed));
      throw;
    }
    failed(error_line(e));
  } catch (const std::exception& e) {
    failed(std::string("the import failed (") + e.what() + "); the rest of the file is not imported");
  }
  committed = importer.committed();
  return true;
}

// What the run did, for the message window: the counts, and where the
// details are.
std::string run_summary(const RunCounts& c, bool broken) {
  std::string text = format("\nImport: %d record(s) stored, %d skipped as doubles, %d line(s) not recognised",
                            {c.stored, c.doubles, c.unrecognised});
  if (c.replaced > 0) text += format(", %d character(s) that cp1251 lacks became \"?\"", {c.replaced});
  if (broken) text += "; stopped by Break";
  else if (c.files_ended > 0) text += format("; %d file(s) not read to the end", {c.files_ended});
  text += ".";
  if (c.doubles + c.unrecognised + c.files_ended > 0 || c.replaced > 0 || broken)
    text += " The log " + records::add_exe_path("ovra.log") + " tells more.";
  return text;
}

}  // namespace

int import_files(const std::vector<std::string>& files) {
  // The events that run between files and records could start Import again:
  // a second run inside the first would empty its log and end its work mode.
  // A report being written between its records holds the form too.
  if (app_state().exists(t::f(fact::w_mode, {t::s("import")})) || report_running()) {
    ui().beep();
    return 0;
  }
  import_state().clear(import_state_fact::f_names);
  for (const std::string& f : files) import_state().add(import_state_fact::f_names, {t::s(f)});
  records::OpenRecordFile db;
  io().open(Stream::logfil, records::add_exe_path("ovra.log"), OpenMode::write);
  RunCleanUp clean_up;
  field_syns().clear_all();
  read_field_syn();
  app_state().replace_all(t::f(fact::w_mode, {t::s("import")}));
  ui().process_events();
  ui().set_wait_cursor(true);
  ui().progress_can_break(true);  // Break stops the run after the record being stored
  // A Break left over from an earlier dialogue does not stop this run.
  dialogue_state().clear(fact::break_flag);
  RunCounts counts;
  int& stored = counts.stored;
  int committed = 0;
  bool broken = false;
  try {
    for (const Term& f : import_state().all(import_state_fact::f_names)) {
      const std::string& file = f.arg(0).as_str();
      records::commit_db();
      committed = stored;
      ui().progress(format("Importing %s: %d records", {file_name(file), stored}), stored, 0);
      ui().process_events();
      broken = dialogue_state().exists(fact::break_flag) || !imp_data(file, counts, committed);
      if (broken) break;
    }
    dialogue_state().clear(fact::break_flag);
    io().close(Stream::logfil);
    db.close();
  } catch (const RunError& e) {
    // The records since the last commit are gone with the transaction the
    // failure gave up: the error says what the file holds of the run.
    if (!is_database_error(e.code())) throw;
    const std::string state = "the import stopped: " + stored_state(committed);
    throw RunError(e.code(), e.detail().empty() ? state : e.detail() + "; " + state);
  }
  if (!files.empty()) io().write(Stream::screen, run_summary(counts, broken));
  return stored;
}

void import_command() {
  if (!has_import_settings()) {
    ui().error("Import",
               "The record database has no import settings, so nothing in a file would be recognised: "
               "Settings\\Import sets them. Nothing is imported.");
    return;
  }
  // The input format's files first (the text files are first already);
  // HTML files end in ".htm" or ".html": the dialog lists both.
  std::vector<FileFilter> filters = kImportFilters;
  if (html_input()) filters.insert(filters.begin(), {"*.htm, *.html", "*.htm *.html"});
  import_files(ui().open_file_names("", filters, ""));
}

void choose_thesaurus() {
  const std::string chosen = ui().open_file_name(get_pnthr_name(), {{"thr", "*.thr"}}, "");
  if (chosen.empty()) return;
  import_state().replace_all(t::f(import_state_fact::pnthr_name, {t::s(chosen)}));
}

}  // namespace lumden::import
