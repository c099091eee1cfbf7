// The report run over the marked records, the four report layouts and the
// List separator command.
#include "import/report.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "import/file_import.h"
#include "records/busy.h"
#include "records/convert.h"
#include "records/db_files.h"
#include "records/export.h"
#include "records/record_file.h"
#include "records/record_state.h"
#include "records/storage.h"
#include "records/walk.h"
#include "runtime/errors.h"
#include "runtime/format.h"
#include "runtime/installed.h"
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
//   field_sep(text)   the table's column separator, a tab
//   headfield(name, title)  the table's column titles
//   running_flag      a report is being written
namespace report_state_fact {
LUMDEN_FACT_KIND(firstrec_flag, "")
LUMDEN_FACT_KIND(header_flag, "")
LUMDEN_FACT_KIND(field_sep, "string")
LUMDEN_FACT_KIND(headfield, "string, string")
LUMDEN_FACT_KIND(running_flag, "")
}  // namespace report_state_fact

FactDb& report_state() {
  static FactDb* db = [] {
    using namespace report_state_fact;
    auto* d = new FactDb("report_state", {firstrec_flag, header_flag, field_sep, headfield, running_flag});
    on_reset_state([] { report_state().clear_all(); });
    return d;
  }();
  return *db;
}

bool has(const FactKind& flag) { return report_state().exists(flag); }
void set(const FactKind& flag) { report_state().replace_all(t::f(flag)); }

const std::vector<FileFilter> kReportFilters = {{"*.txt", "*.txt"}, {"*.doc", "*.doc"}};

bool is_repfield(std::string_view name) { return db_settings().exists(t::f(fact::repfield, {t::s(name)})); }

std::string field_sep() {
  if (auto f = report_state().first(report_state_fact::field_sep)) return f->arg(0).as_str();
  return "\t";
}

std::string get_headfield(std::string_view name) {
  if (report_state().count(report_state_fact::headfield) == 0) {
    for (const auto& [field, title] : {std::pair{"address", "Address"}, std::pair{"organization", "Organization"},
                                       std::pair{"keywords", "Keywords"}})
      report_state().add(report_state_fact::headfield, {t::s(field), t::s(title)});
  }
  if (auto f = report_state().first(t::f(report_state_fact::headfield, {t::s(name), t::any()}))) return f->arg(1).as_str();
  return std::string(name);
}

// The counter as counter_text writes it, at the end of `out`.
void counter_into(std::string& out, double counter) {
  if (std::isfinite(counter) && counter == std::floor(counter) && std::fabs(counter) < 1e9) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<std::int64_t>(counter)).ptr;
    out.append(digits, end);
    return;
  }
  out += real_text(counter);
}

// Right-aligned in the width; a longer value whole.
void right_into(std::string& out, std::string_view value, std::size_t width) {
  if (value.size() < width) out.append(width - value.size(), ' ');
  out += value;
}
std::string right(std::string_view value, std::size_t width) {
  std::string out;
  right_into(out, value, width);
  return out;
}

// ---- The counter (app_state counter(real)) ---------------------------------------

void init_counter() { app_state().replace_all(t::f(fact::counter, {t::r(0.0)})); }
double get_counter() {
  auto f = app_state().first(fact::counter);
  return f ? f->arg(0).as_real() : 0.0;
}

// ---- Pieces of the layouts ----------------------------------------------------------

using records::FieldTexts;

// The settings the layouts read, read once for many records (and again
// whenever the window has handled its events, where they may have changed).
struct Layout {
  Layout() {
    for (const Term& f : db_settings().all(fact::repfield)) {
      const std::string& name = f.arg(0).as_str();
      repeated = repeated || std::find(repfields.begin(), repfields.end(), name) != repfields.end();
      repfields.push_back(name);
    }
    for (const Term& f : db_settings().all(fact::repfld1))
      if (f.arg(1).as_str() == "nofldname") nofldname.push_back(f.arg(0).as_str());
    for (const Term& f : db_settings().all(fact::repfld2))
      if (f.arg(1).as_str() == "fldsep" && !fldsep_of(f.arg(0).as_str()))
        fldsep.emplace_back(f.arg(0).as_str(), f.arg(2).as_str());
    date = is_repfield("date");
    keywords = is_repfield("keywords");
    fldnamsep = records::get_rep_fldnamsep_val();
    recsep = records::get_rep_recsep_val();
    // Read directly: without the setting there is no heading (the dialog's
    // defaults are only what it offers).
    if (auto head = db_settings().first(fact::rep_rechead_val))
      rechead = std::pair{head->arg(0).as_str(), head->arg(1).as_str()};
    sep = field_sep();
  }
  // The fields a record of the kind needs (the table's first record all of
  // them, for the header); nullptr: all.
  const std::vector<std::string>* needed(ReportKind kind) const {
    if (kind == ReportKind::table && !has(report_state_fact::header_flag)) return nullptr;
    if (kind != ReportKind::references) return &repfields;
    if (references.empty())
      for (const char* part : {"authors", "title", "source1", "source2"})
        if (std::find(repfields.begin(), repfields.end(), part) != repfields.end()) references.emplace_back(part);
    return &references;
  }
  bool named_nofldname(std::string_view name) const {
    for (const std::string& n : nofldname)
      if (n == name) return true;
    return false;
  }
  // The separator after the field's value: its first "fldsep" setting.
  const std::string* fldsep_of(std::string_view name) const {
    for (const auto& [n, separator] : fldsep)
      if (n == name) return &separator;
    return nullptr;
  }

  std::vector<std::string> repfields;
  std::vector<std::string> nofldname;
  std::vector<std::pair<std::string, std::string>> fldsep;
  bool date = false, keywords = false;
  bool repeated = false;  // a report field named twice (its values come twice)
  std::string fldnamsep, recsep, sep;
  std::optional<std::pair<std::string, std::string>> rechead;
  mutable std::vector<std::string> references;  // the report fields a reference line takes
};

// The report fields of a record, as get_value gives them in the mode
// "report": for each report field in the settings' order, each field of that
// name in the record's order.
const FieldTexts& report_values(const Layout& layout, const FieldTexts& fields,
                                const std::vector<std::size_t>* places = nullptr) {
  thread_local FieldTexts values;  // the last record's, kept for the next
  values.clear();
  if (places && !layout.repeated) {
    // Each field knows its report field's place: the fields in the order of
    // their places, and in the record's order within one place.
    for (std::size_t at = 0; at < layout.repfields.size(); ++at)
      for (std::size_t k = 0; k < fields.size(); ++k)
        if ((*places)[k] == at) values.push_back(fields[k]);
    return values;
  }
  for (const std::string& r : layout.repfields)
    for (const auto& field : fields)
      if (field.first == r) values.push_back(field);
  return values;
}

// A table column: its separator, but none before the first column of the
// header line (first: that column is still to come), then the text.
void column(std::string& out, const Layout& layout, bool& first) {
  if (first) {
    first = false;
    return;
  }
  out += layout.sep;
}

void quoted_column(std::string& out, const Layout& layout, bool& first, std::string_view text) {
  column(out, layout, first);
  out += '"';
  out += text;
  out += '"';
}

void rep_val(std::string& out, const Layout& layout, ReportKind kind, std::string_view name, std::string_view value) {
  bool first = false;  // a row: every column after a separator
  if (kind == ReportKind::with_text || kind == ReportKind::without_text) {
    if (!layout.named_nofldname(name)) {
      out += name;
      out += layout.fldnamsep;
    }
    out += value;
    const std::string* separator = layout.fldsep_of(name);
    out += separator ? std::string_view(*separator) : std::string_view("\n");
    return;
  }
  if (kind != ReportKind::table) return;
  if (name == "authors" || name == "keywords") return;
  if (name == "year") {
    if (!layout.date) return;
    column(out, layout, first);
    right_into(out, value, 4);
  } else if (name == "month" || name == "day") {
    if (!layout.date) return;
    out += ' ';
    right_into(out, value, 2);
  } else {
    quoted_column(out, layout, first, value);
  }
}

// The reference line: each field's values in turn, written as they are
// tried; the first value of the last field ends the line.
bool reference_from(std::string& out, const FieldTexts& values, std::size_t level) {
  static const std::pair<std::string_view, std::string_view> kParts[] = {
      {"authors", "  "}, {"title", " //"}, {"source1", " "}, {"source2", "\n"}};
  constexpr std::size_t kLast = std::size(kParts) - 1;
  for (const auto& [name, value] : values) {
    if (name != kParts[level].first) continue;
    out += value;
    out += kParts[level].second;
    if (level == kLast || reference_from(out, values, level + 1)) return true;
  }
  return false;
}

// The table's header line, once per run, from the record's fields in its order.
void header_line(std::string& out, const Layout& layout, ReportKind kind, const FieldTexts& fields) {
  if (kind != ReportKind::table || has(report_state_fact::header_flag)) return;
  set(report_state_fact::header_flag);
  bool first = true;
  if (layout.keywords) quoted_column(out, layout, first, get_headfield("keywords"));
  for (const auto& [name, value] : fields)
    if (name != "keywords" && is_repfield(name)) quoted_column(out, layout, first, get_headfield(name));
  if (!first) out += '\n';
}

// One record of the kind; text gives the record's text (with_text only).
template <class Text>
void record_lines(std::string& out, const Layout& layout, ReportKind kind, double counter, const FieldTexts& fields,
                  const std::vector<std::size_t>* places, Text&& text) {
  if (kind == ReportKind::with_text || kind == ReportKind::without_text) {
    if (report_state().kind_ref(report_state_fact::firstrec_flag).empty() || report_state().clear(report_state_fact::firstrec_flag) == 0) {
      out += layout.recsep;
      out += '\n';
    }
    if (layout.rechead) out += layout.rechead->first + counter_text(counter) + layout.rechead->second;
    for (const auto& [name, value] : report_values(layout, fields, places)) rep_val(out, layout, kind, name, value);
    if (kind == ReportKind::with_text) {
      out += "Text:\n";
      out += text();
      out += '\n';
    }
  } else if (kind == ReportKind::table) {
    for (const auto& [name, value] : report_values(layout, fields, places)) rep_val(out, layout, kind, name, value);
    out += '\n';
  } else if (kind == ReportKind::references) {
    counter_into(out, counter);
    out += ". ";
    // Read for the reference parts alone, each once among the report
    // fields: the fields are those parts' values already, in the record's
    // order, which is the order the line tries them in.
    reference_from(out, places && !layout.repeated ? fields : report_values(layout, fields), 0);
  }
}

// The record on the form, as read_value left it: its fields, which refer to
// the facts kept in `held`.
FieldTexts form_fields(std::vector<Term>& held) {
  held = rec_form().all(fact::value);
  FieldTexts fields;
  for (const Term& v : held) fields.emplace_back(v.arg(0).as_str(), v.arg(1).as_str());
  return fields;
}

// ---- The run ---------------------------------------------------------------------

// What a run changes around itself and gives back on every path: the form
// and the walk's delete mark (an open Browse dialog keeps its record), the
// running flag and the wait cursor.
class RunScope {
 public:
  RunScope() : deleted_(app_state().exists(fact::del_flag)) {
    for (const FactKind& kind : {fact::type, fact::prevtype, fact::mark, fact::value, fact::tmptxt, fact::obj})
      for (const Term& f : rec_form().all(kind)) form_.push_back(f);
    set(report_state_fact::running_flag);
    app_state().clear(fact::del_flag);
    ui().set_wait_cursor(true);
  }
  ~RunScope() {
    rec_form().clear_all();
    for (const Term& f : form_) rec_form().assertz(f);
    app_state().clear(fact::del_flag);
    if (deleted_) app_state().add(fact::del_flag);
    report_state().clear(report_state_fact::running_flag);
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

Installed<ReportWindows> installed_windows("report windows");

}  // namespace

ReportWindows& report_windows() { return installed_windows.get(); }
void set_report_windows(ReportWindows* windows) { installed_windows.set(windows); }

bool report_running() { return has(report_state_fact::running_flag); }

std::string counter_text(double counter) {
  std::string text;
  counter_into(text, counter);
  return text;
}

void write_header(ReportKind kind) {
  std::vector<Term> held;
  std::string out;
  header_line(out, Layout(), kind, form_fields(held));
  out_text(out);
}

void rep_rec(ReportKind kind) {
  std::vector<Term> held;
  std::string out;
  record_lines(out, Layout(), kind, get_counter(), form_fields(held), nullptr, [] { return records::get_txt(); });
  out_text(out);
}

int rep_g(ReportKind kind) {
  app_state().replace_all(t::f(fact::w_mode, {t::s("report")}));
  std::optional<BtSelector> sorting = records::record_tree(records::kSorting);
  if (!sorting) return 0;
  const bool counts = kind != ReportKind::export_ascii;  // the export numbers nothing
  if (counts) init_counter();
  // Each page of the file is read once, the marks' and the records'.
  const extdb::OnePass pass(DbSelector::bib);
  // The marks are taken first: what happens to them while the window
  // handles its events does not disturb the walk.
  const std::vector<Ref> marked = extdb::key_refs(DbSelector::bib, *sorting);
  records::RecordProgress progress("Writing the report", static_cast<std::int64_t>(marked.size()));
  // The counter is kept here and stands in its fact whenever anything else
  // may read it: while the window handles its events, and after the run.
  double counter = get_counter();
  struct Counter {
    double& counter;
    bool counts;
    ~Counter() {
      if (counts) app_state().replace_all(t::f(fact::counter, {t::r(counter)}));
    }
  } counter_fact{counter, counts};
  std::optional<Layout> layout;
  const bool format2 = records::get_db_format(2);
  records::StoredFields stored;
  std::vector<Term> held;
  std::string out;
  int left_out = 0;
  for (Ref ref : marked) {
    if (progress.next_shows()) {
      if (counts) app_state().replace_all(t::f(fact::counter, {t::r(counter)}));
      layout.reset();  // the settings may change meanwhile
    }
    progress.step();
    if (!layout) counter = get_counter();
    if (!layout) layout.emplace();
    // The report fields are written from the stored record as it stands;
    // only a record that read_value would show otherwise than as stored is
    // loaded onto the form for them.
    FieldTexts fields;
    std::string_view object;
    bool from_form = false;
    const std::vector<std::string>* only = layout->needed(kind);
    try {
      if (!records::read_stored(extdb::ref_bytes(DbSelector::bib, ref, records::rec_type()), format2, stored, only))
        from_form = true;
    } catch (const RunError& e) {
      if (e.code() != err::kBadRef && e.code() != err::kTermType) throw;
      from_form = true;
    }
    if (from_form) {
      records::read_value(ref);
      // A record loaded with its "selection" key shows the mark; only without
      // one can it be a record that is gone.
      if (!rec_form().exists(t::f(fact::mark, {t::s("1")})) && !still_there(ref)) {
        ++left_out;
        continue;
      }
      fields = form_fields(held);
    } else {
      fields = stored.fields;
      object = stored.object;
    }
    auto text = [&] { return from_form ? records::get_txt() : records::object_txt(object); };
    // Where each field's report field (or reference part) stands, when the
    // record was read for those.
    const std::vector<std::size_t>* places = !from_form && only ? &stored.places : nullptr;
    out.clear();
    if (kind == ReportKind::export_ascii) {
      if (app_state().exists(fact::end_flag)) continue;
      records::export_block(ref, report_values(*layout, fields, places), text());
      continue;
    }
    header_line(out, *layout, kind, fields);
    counter += 1.0;
    record_lines(out, *layout, kind, counter, fields, places, text);
    out_text(out);
  }
  return left_out;
}

bool rep_gen(ReportKind kind) {
  if (report_running() || app_state().exists(t::f(fact::w_mode, {t::s("import")}))) {
    ui().beep();
    return true;
  }
  // A file in use is refused before the dialog asks whether to replace it.
  const std::string name = ui().new_file_name_refusing(
      "Report", kReportFilters, current_dir(), [](const std::string& n) { return records::file_in_use(n).has_value(); });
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
    set(report_state_fact::firstrec_flag);
    report_state().clear(report_state_fact::header_flag);
    app_state().clear(fact::end_flag);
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
    app_state().replace_all(t::f(fact::edwin_flag, {t::s("editor")}));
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
  return text;
}

// ---- List separator ---------------------------------------------------------------------

bool list_separator_command() {
  // The prompt edits the stored separator, so it shows that one.
  std::string current = ";";
  if (auto f = db_settings().first(fact::listsep)) current = f->arg(0).as_str();
  std::optional<std::string> answer = ui().ask_string("", "List separator:", current);
  if (!answer) return false;
  db_settings().replace_all(t::f(fact::listsep, {t::s(*answer)}));
  records::save_cfg();
  return true;
}

}  // namespace lumden::import
