// One file's line loop and the analysis of each line: field-name lines,
// record boundaries, content lines and the record's text.
#include <algorithm>
#include <chrono>

#include "import/file_import.h"
#include "import/import.h"
#include "records/convert.h"
#include "records/record_file.h"
#include "records/record_state.h"
#include "records/storage.h"
#include "runtime/format.h"
#include "runtime/paths.h"
#include "runtime/strings.h"
#include "runtime/text.h"
#include "runtime/ui_port.h"
#include "terms/shared_state.h"
#include "terms/work_mode.h"

namespace lumden::import {

namespace {

FactDb& st() { return import_state(); }
Term value_of(std::string_view f) { return t::f(fact::value, {t::s(f), t::any()}); }

bool named(const FactKind& kind, std::string_view name) { return known_setting(kind, name); }
bool add_to_text(std::string_view how) { return named(fact::imp_addtotxt, how); }

}  // namespace

// ---- The file and its records ------------------------------------------------------

// Pending events (a Break among them) run now and then, so that a large file
// keeps the window alive: after so many records, and so many lines (a file
// of few, long records). At those record counts, once the last commit is old
// enough, the records are committed and then the progress says how many are
// stored: a killed run keeps every record the window counted, and the file
// is synced a few times a second at most, not once a record.
constexpr int kRecordsPerEvents = 200;
constexpr auto kCommitEvery = std::chrono::milliseconds(500);
constexpr int kLinesPerEvents = 5000;

void FileImport::show_progress() {
  records::commit_db();
  committed_records_ = stored_;
  committed_ = std::chrono::steady_clock::now();
  ui().progress(format("Importing %s: %d records", {file_name(file_), stored_}), stored_, 0);
  let_events_run();
}

void FileImport::let_events_run() {
  ui().process_events();
  forget_known_settings();
}

std::optional<std::string> FileImport::raw_line() {
  auto line = src_.raw_line();
  if (const std::size_t replaced = src_.replaced(); replaced > 0) {
    counts_.replaced += replaced;
    warn(format("%d character(s) that cp1251 has no letter for became \"?\"", {replaced}));
  }
  if (src_.line() % kLinesPerEvents == 0) let_events_run();
  return line;
}

void FileImport::run() {
  discard_record();
  st().clear(import_state_fact::recend_flag);
  if (setting(t::f(fact::header_type, {t::any(), t::s("recend")}))) st().add(import_state_fact::recend_flag);
  // The record walk's end marker, when the record search declares one.
  if (app_state().declared(fact::end_flag)) app_state().clear(fact::end_flag);
  st().replace_all(t::f(import_state_fact::first_flag));
  for (;;) {
    // A pending record end closes the record without reading a line.
    if (st().clear(import_state_fact::recend_flag) > 0) {
      const Source::Mark before = src_.tell();
      record_boundary();
      // A header block that ends the record again without reading a line
      // would make empty records for ever.
      if (st().exists(import_state_fact::recend_flag) && src_.tell().pos == before.pos && !src_.eof())
        throw FileProblem("the header block ends each record without reading a line; the rest of the file is not imported");
    }
    if (!st().exists(import_state_fact::recend_flag)) {
      auto line = readln1();
      // No line left: an empty file has no record; after a boundary that
      // read to the end, the record collected is the file's last.
      if (!line) {
        if (src_.line() > 0) imp_end();
        return;
      }
      analn1(*line);
    }
    if (imp_end()) return;
  }
}

void FileImport::discard_record() {
  // The empty text and object are the same for every record: built once.
  static const Term* const empty_txt = new Term(t::f(fact::tmptxt, {t::s("")}));
  static const Term* const empty_obj = new Term(t::f(fact::obj, {t::s(records::empty_object())}));
  rec_form().clear(fact::value);
  fields_.clear();
  dropping_ = false;
  text_.clear();
  rec_form().replace_all(*empty_txt);
  st().clear(import_state_fact::cut_flag);
  rec_form().replace_all(*empty_obj);
}

void FileImport::store_record() {
  rec_form().replace_all(t::f(fact::tmptxt, {t::s(text_)}));
  rec_form().replace_all(t::f(fact::obj, {t::s(records::text_object(text_))}));
  if (!records::add_rec()) {
    ++counts_.doubles;
  } else {
    ++stored_;
    if (stored_ % kRecordsPerEvents == 0) {
      if (std::chrono::steady_clock::now() - committed_ >= kCommitEvery) show_progress();
      else let_events_run();
    }
  }
  if (dialogue_state().exists(fact::break_flag)) throw RunBreak{};
}

void FileImport::record_boundary() {
  if (st().clear(import_state_fact::first_flag) == 0) {
    records::put_type("text");
    store_record();
  } else if (holds_anything()) {
    // What came before the first boundary is the file's header and is
    // dropped; when it held fields, the boundary is likely a record's end
    // taken for its start, which the user should learn from the log.
    warn("the fields and text read before the file's first record boundary are its header and are not stored");
  }
  discard_record();
  put_footer();
  skip_lines();
  imp_header();
}

bool FileImport::imp_end() {
  if (!src_.eof()) return false;
  rec_form().replace_all(t::f(fact::tmptxt, {t::s(text_)}));
  if (chk_html_endrec()) {
    // The type every record of the import gets, also the last of a file
    // that holds no boundary (else it kept whatever the form held before).
    records::put_type("text");
    store_record();
  }
  return true;
}

bool FileImport::holds_anything() const {
  for (const Term& v : rec_form().all(fact::value))
    if (!trimmed(v.arg(1).as_str()).empty()) return true;
  return !trimmed(text_).empty();
}

void FileImport::unrecognised(std::string_view line) {
  if (dropping_ || trimmed(line).empty()) return;
  ++counts_.unrecognised;
  constexpr std::size_t kShown = 80;
  std::string shown(line.substr(0, kShown));
  if (line.size() > kShown) shown += "...";
  warn("no field takes the line, and it is not stored: " + shown);
}

// ---- Line analysis --------------------------------------------------------------------

void FileImport::analn1(const std::string& line) {
  if (current("text") && chk_txt_end(line)) return;
  if (setting(fact::imp_sepfilrec_flag) && current("text")) {
    add_text(line);
    return;
  }
  if (line.empty() && setting(fact::imp_emplin_flag) && select_field(lower(known_field_syn("")), "")) return;
  auto start = setting_str(fact::imp_fldnst_val);
  if (start && start->empty() && analn2(line, line)) return;
  if (!line.empty() && chk_fldname(line[0]) && analn2(std::string_view(line).substr(1), line)) return;
  analn(line);
}

bool FileImport::analn2(std::string_view s, const std::string& line) {
  std::size_t colon = s.find(':');
  if (colon != std::string_view::npos && select_field(lower(s.substr(0, colon)), line)) {
    check_vsl(s.substr(colon));
    return true;
  }
  auto token = text::front_token(s);
  if (!token || !select_field(lower(token->first), line)) return false;
  check_vsl(token->second);
  return true;
}

bool FileImport::select_field(const std::string& name, const std::string& line) {
  if (name != "record" && known_field_syn(name) == "record") return select_field("record", "");
  if (name == "record") {
    record_boundary();
    return true;
  }
  if (named(fact::cutfield, name)) {
    fields_.clear();
    st().replace_all(t::f(import_state_fact::cut_flag));
    dropping_ = true;
    return true;
  }
  if (named(fact::skipfield, name)) {
    fields_.clear();
    dropping_ = true;
    return true;
  }
  dropping_ = false;
  if (setting(fact::imp_sepflds_flag)) {
    chk_ml_fld();
    if (!named(fact::impfield, name)) return false;
    const std::string& field = known_field_syn(name);
    fields_.push_back(t::s(field));
    chk_txt_fld(field, line);
    return true;
  }
  const std::string& field = known_field_syn(name);
  fields_.assign(1, t::s(field));
  chk_txt_fld(field, line);
  return true;
}

void FileImport::analn(const std::string& line) {
  if (add_to_text("cut") && st().exists(import_state_fact::cut_flag)) {
    add_text(line);
    return;
  }
  if (auto ml = multiline_field()) {
    std::string joined = line;
    // Joined onto an empty value (a field-name line that gave the field its
    // value, empty, or an empty first line), the line would start with the
    // separator.
    if (auto old = rec_form().first(value_of(*ml)); old && !old->arg(1).as_str().empty())
      joined = old->arg(1).as_str() + get_listsep() + " " + line;
    set_value(*ml, strings::skipspa(joined));
    return;
  }
  if (current("text")) {
    add_text(line);
    return;
  }
  if (known_setting(fact::prop_type, "source", "bib source") && current("source")) {
    std::erase_if(fields_, [](const Term& f) { return f.as_str() == "source"; });
    rec_form().retract_all(value_of("source1"));
    rec_form().retract_all(value_of("source2"));
    std::size_t bar = line.find('|');
    std::string p1 = bar == std::string::npos ? line : line.substr(0, bar);
    std::string p2 = bar == std::string::npos ? std::string() : line.substr(bar + 1);
    rec_form().assertz(t::f(fact::value, {t::s(known_field_syn("source1")), t::s(p1)}));
    rec_form().assertz(t::f(fact::value, {t::s(known_field_syn("source2")), t::s(p2)}));
    return;
  }
  if (!fields_.empty()) {
    const Term field = fields_.front();
    fields_.erase(fields_.begin());
    set_converted(field, trimmed(line));
    return;
  }
  if (setting(fact::imp_sepflds_flag)) {
    if (auto footer = st().first(import_state_fact::footer1)) {
      st().retract(*footer);
      set_value(footer->arg(0).as_str(), trim(line));
      return;
    }
    if (add_to_text("nonrcg")) {
      add_text(line);
      return;
    }
  }
  unrecognised(line);
}

// ---- Field names and text fields ------------------------------------------------------

bool FileImport::chk_fldname(char c) const { return known_field_start(c); }

void FileImport::check_vsl(std::string_view rest) {
  if (st().exists(import_state_fact::cut_flag) || !setting(fact::imp_vsl_flag) || rest.empty()) return;
  const std::string_view value = trimmed(rest.substr(1));
  for (const Term& field : fields_) {
    if (field.as_str() == "text") continue;
    set_converted(field, value);
    return;
  }
}

bool FileImport::chk_txt_end(const std::string& line) {
  if (!setting(fact::imp_emplin_flag)) return false;
  if (line.empty()) {
    const std::string s = known_field_syn("");
    if (s == "record" || s == "endrec") return false;
  }
  analn(line);
  return true;
}

void FileImport::chk_txt_fld(const std::string& field, const std::string& line) {
  if (field == "text" && setting(fact::imp_addtxtsep_flag)) add_text(line);
}

std::optional<std::string> FileImport::multiline_field() const {
  for (const Term& field : fields_)
    if (known_setting(fact::prop_type, field.as_str(), "multiline")) return field.as_str();
  return std::nullopt;
}

void FileImport::chk_ml_fld() {
  if (!multiline_field()) fields_.clear();
}

bool FileImport::current(std::string_view field) const {
  return std::any_of(fields_.begin(), fields_.end(), [&](const Term& f) { return f.as_str() == field; });
}

void FileImport::add_text(std::string_view line) {
  text_ += line;
  text_ += '\n';
}

void FileImport::set_value(const std::string& field, const std::string& value) { set_value(t::s(field), value); }

void FileImport::set_value(const Term& field, std::string_view value) {
  rec_form().replace_by_first(t::f(fact::value, {field, t::s(value)}));
}

void FileImport::set_converted(const Term& field, std::string_view value) {
  if (known_setting(fact::conversion, field.as_str(), "date")) set_value(field, conv_date(value));
  else set_value(field, value);
}

}  // namespace lumden::import
