// The report run over the marked records, the four report layouts and the
// List separator command.
#include "import/report.h"

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "import/file_import.h"
#include "records/busy.h"
#include "records/db_files.h"
#include "records/export.h"
#include "records/record_file.h"
#include "records/record_state.h"
#include "records/storage.h"
#include "records/walk.h"
#include "runtime/errors.h"
#include "runtime/format.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "runtime/text.h"
#include "runtime/ui_port.h"
#include "terms/shared_state.h"

namespace lumden::import {

namespace {

using records::out_text;

// The report's own working facts:
//   firstrec_flag     no record separator has been written in this run
//   header_flag       the table header of this run is done
//   firstfield_flag   the next table column is the first of its line
//   field_sep(text)   the table's column separator, a tab
//   headfield(name, title)  the table's column titles
//   running_flag      a report is being written
FactDb& report_state() {
  static FactDb* db = [] {
    auto* d = new FactDb("report_state", R"(
      firstrec_flag
      header_flag
      firstfield_flag
      field_sep(string)
      headfield(string, string)
      running_flag
    )");
    on_reset_state([] { report_state().clear_all(); });
    return d;
  }();
  return *db;
}

bool has(std::string_view flag) { return report_state().exists(flag); }
void set(std::string_view flag) { report_state().replace_all(t::f(flag)); }

const std::vector<FileFilter> kReportFilters = {{"*.txt", "*.txt"}, {"*.doc", "*.doc"}};

bool is_repfield(std::string_view name) { return db_settings().exists(t::f("repfield", {t::s(name)})); }

std::string field_sep() {
  if (auto f = report_state().first("field_sep")) return f->arg(0).as_str();
  return "\t";
}

std::string get_headfield(const std::string& name) {
  if (report_state().count("headfield") == 0) {
    for (const auto& [field, title] : {std::pair{"address", "Address"}, std::pair{"organization", "Organization"},
                                       std::pair{"keywords", "Keywords"}})
      report_state().add("headfield", {t::s(field), t::s(title)});
  }
  if (auto f = report_state().first(t::f("headfield", {t::s(name), t::any()}))) return f->arg(1).as_str();
  return name;
}

// Right-aligned in the width; a longer value whole.
std::string right(std::string_view value, std::size_t width) {
  std::string s(value);
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

// ---- The counter (app_state counter(real)) ---------------------------------------

void init_counter() { app_state().replace_all(t::f("counter", {t::r(0.0)})); }
double get_counter() {
  auto f = app_state().first("counter");
  return f ? f->arg(0).as_real() : 0.0;
}
void upd_counter(double delta) { app_state().replace_all(t::f("counter", {t::r(get_counter() + delta)})); }

// ---- Pieces of the layouts ----------------------------------------------------------

void write_recsep() {
  if (has("firstrec_flag")) {
    report_state().clear("firstrec_flag");
    return;
  }
  out_text(records::get_rep_recsep_val() + "\n");
}

void write_rechead(double counter) {
  // Read directly: without the setting there is no heading (the dialog's
  // defaults are only what it offers).
  auto head = db_settings().first("rep_rechead_val");
  if (!head) return;
  out_text(head->arg(0).as_str() + counter_text(counter) + head->arg(1).as_str());
}

void write_fldname(const std::string& name) {
  if (db_settings().exists(t::f("repfld1", {t::s(name), t::s("nofldname")}))) return;
  out_text(name + records::get_rep_fldnamsep_val());
}

void write_sep() {
  if (has("firstfield_flag")) {
    report_state().clear("firstfield_flag");
    return;
  }
  out_text(field_sep());
}

void quoted_column(std::string_view text) {
  write_sep();
  out_text("\"" + std::string(text) + "\"");
}

void rep_val(int layout, const std::string& name, const std::string& value) {
  if (layout == 1 || layout == 2) {
    write_fldname(name);
    out_text(value);
    records::exp_fldsep(name);
    return;
  }
  if (layout != 3) return;
  if (name == "authors" || name == "keywords") return;
  if (name == "year") {
    if (!is_repfield("date")) return;
    write_sep();
    out_text(right(value, 4));
  } else if (name == "month" || name == "day") {
    if (is_repfield("date")) out_text(" " + right(value, 2));
  } else {
    quoted_column(value);
  }
}

using Values = std::vector<std::pair<std::string, std::string>>;

Values report_values() {
  Values values;
  records::get_value([&](const std::string& name, const std::string& value) {
    values.emplace_back(name, value);
    return kNext;
  });
  return values;
}

// The reference line: each field's values in turn, written as they are
// tried; the first value of the last field ends the line.
bool reference_from(const Values& values, std::size_t level) {
  static const std::pair<const char*, const char*> kParts[] = {
      {"authors", "  "}, {"title", " //"}, {"source1", " "}, {"source2", "\n"}};
  constexpr std::size_t kLast = std::size(kParts) - 1;
  for (const auto& [name, value] : values) {
    if (name != kParts[level].first) continue;
    out_text(value + kParts[level].second);
    if (level == kLast || reference_from(values, level + 1)) return true;
  }
  return false;
}

// ---- The run ---------------------------------------------------------------------

// What a run changes around itself and gives back on every path: the form
// and the walk's delete mark (an open Browse dialog keeps its record), the
// running flag and the wait cursor.
class RunScope {
 public:
  RunScope() : deleted_(app_state().exists("del_flag")) {
    for (const char* kind : {"type", "prevtype", "mark", "value", "tmptxt", "obj"})
      for (const Term& f : rec_form().all(kind)) form_.push_back(f);
    set("running_flag");
    app_state().clear("del_flag");
    ui().set_wait_cursor(true);
  }
  ~RunScope() {
    rec_form().clear_all();
    for (const Term& f : form_) rec_form().assertz(f);
    app_state().clear("del_flag");
    if (deleted_) app_state().add("del_flag");
    report_state().clear("running_flag");
    ui().set_wait_cursor(false);
    ui().process_events();
  }
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

 private:
  std::vector<Term> form_;
  bool deleted_;
};

// The record is still there: its place in the chain is read.
bool still_there(Ref ref) {
  try {
    extdb::chain_next(DbSelector::bib, ref);
    return true;
  } catch (const RunError& e) {
    if (e.code() == err::kBadRef) return false;
    throw;
  }
}

}  // namespace

ReportWindows& report_windows() {
  static ReportWindows w;
  return w;
}

bool report_running() { return has("running_flag"); }

std::string counter_text(double counter) {
  if (std::isfinite(counter) && counter == std::floor(counter) && std::fabs(counter) < 1e9)
    return format("%d", {static_cast<std::int64_t>(counter)});
  return real_text(counter);
}

void write_header(int layout) {
  if (layout != 3 || has("header_flag")) return;
  set("firstfield_flag");
  set("header_flag");
  if (is_repfield("keywords")) quoted_column(get_headfield("keywords"));
  for (const Term& v : rec_form().all("value")) {
    const std::string& name = v.arg(0).as_str();
    if (name != "keywords" && is_repfield(name)) quoted_column(get_headfield(name));
  }
  if (has("firstfield_flag")) {
    report_state().clear("firstfield_flag");
    return;
  }
  out_text("\n");
}

void rep_rec(int layout) {
  const double counter = get_counter();
  if (layout == 1 || layout == 2) {
    write_recsep();
    write_rechead(counter);
    for (const auto& [name, value] : report_values()) rep_val(layout, name, value);
    if (layout == 1) out_text("Text:\n" + records::get_txt() + "\n");
  } else if (layout == 3) {
    for (const auto& [name, value] : report_values()) rep_val(layout, name, value);
    out_text("\n");
  } else if (layout == 4) {
    out_text(counter_text(counter) + ". ");
    reference_from(report_values(), 0);
  }
}

int rep_g(int kind) {
  app_state().replace_all(t::f("w_mode", {t::s("report")}));
  std::optional<BtSelector> sorting = records::record_tree(records::kSorting);
  if (!sorting) return 0;
  if (kind != 1) init_counter();
  // The marks are taken first: what happens to them while the window
  // handles its events does not disturb the walk.
  std::vector<Ref> marked;
  records::bt_keys(DbSelector::bib, *sorting, [&](const std::string&, Ref ref) {
    marked.push_back(ref);
    return kNext;
  });
  records::RecordProgress progress("Writing the report", static_cast<std::int64_t>(marked.size()));
  int left_out = 0;
  for (Ref ref : marked) {
    progress.step();
    records::read_value(ref);
    // A record loaded with its "selection" key shows the mark; only without
    // one can it be a record that is gone.
    if (!rec_form().exists(t::f("mark", {t::s("1")})) && !still_there(ref)) {
      ++left_out;
      continue;
    }
    if (kind == 1) {
      records::export_rec(ref);
      continue;
    }
    write_header(kind - 1);
    upd_counter(1.0);
    rep_rec(kind - 1);
  }
  return left_out;
}

bool rep_gen(int kind) {
  if (kind < 1 || kind > 5) return false;
  if (report_running() || app_state().exists(t::f("w_mode", {t::s("import")}))) {
    ui().beep();
    return true;
  }
  const std::string name = ui().new_file_name("Report", kReportFilters, current_dir());
  if (name.empty()) {
    ui().beep();
    return false;
  }
  if (auto in_use = records::file_in_use(name)) {
    ui().error("Report", "The report cannot be written over " + *in_use + ".");
    return true;
  }
  int left_out = 0;
  {
    RunScope scope;
    set("firstrec_flag");
    report_state().clear("header_flag");
    app_state().clear("end_flag");
    OutputFile file(Stream::outfil, name);
    {
      records::OpenRecordFile db;
      left_out = rep_g(kind);
      db.close();
    }
    file.close();
  }
  if (left_out > 0)
    io().write(Stream::screen, format("\n%d marked record(s) no longer in the database: left out of the report.",
               {left_out}));
  std::string text;
  if (records::get_rep_showined_flag() == 1 && read_file(name, text)) {
    app_state().replace_all(t::f("edwin_flag", {t::s("editor")}));
    // The editor holds lines joined by line feeds.
    std::string lines;
    lines.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
      if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lines += text[i];
    report_windows().show_text(lines);
  }
  return true;
}

// ---- The captioned text ---------------------------------------------------------------

std::string field_text(std::string_view name, std::string_view value) {
  static const auto cyr = [](const char* utf8) { return text::utf8_to_cp1251(utf8); };
  static const std::string kType = cyr("Тип информации: "), kTitle = cyr("Заглавие:"), kAuthors = cyr("Авторы:"),
                           kSource = cyr("Источник:"), kDate = cyr("Дата: "), kOrg = cyr("Организация: "),
                           kCountry = cyr("Страна: "), kAddress = cyr("Адрес:"), kKeywords = cyr("Ключевые слова:");
  const std::string v(value);
  if (name == "type") return "\n" + kType + v;
  if (name == "title") return "\n" + kTitle + "\n" + v;
  if (name == "authors") return "\n" + kAuthors + "\n" + v;
  if (name == "source1") return "\n" + kSource + "\n" + v;
  if (name == "source2") return "|" + v;
  if (name == "year") return "\n" + kDate + right(v, 4);
  if (name == "month" || name == "day") return " " + right(v, 2);
  if (name == "organization") return "\n" + kOrg + v;
  if (name == "country") return "\n" + kCountry + v;
  if (name == "address") return "\n" + kAddress + v;
  if (name == "keywords") return "\n" + kKeywords + v;
  return "";
}

std::string fields_text() {
  std::string text;
  records::get_value([&](const std::string& name, const std::string& value) {
    if (!value.empty()) text += field_text(name, value);
    return kNext;
  });
  app_state().replace_all(t::f("tmp_str", {t::s(text)}));
  return text;
}

// ---- List separator ---------------------------------------------------------------------

bool list_separator_command() {
  // The prompt edits the stored separator, so it shows that one.
  std::string current = ";";
  if (auto f = db_settings().first("listsep")) current = f->arg(0).as_str();
  std::optional<std::string> answer = ui().ask_string("", "List separator:", current);
  if (!answer) return false;
  db_settings().replace_all(t::f("listsep", {t::s(*answer)}));
  records::save_cfg();
  return true;
}

}  // namespace lumden::import
