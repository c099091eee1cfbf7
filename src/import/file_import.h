// The import of one file: its lines, read raw or converted from HTML, and the
// analysis that collects records on the record form. Inside the import
// library only; import.h is the library's face.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/factdb.h"
#include "runtime/term.h"

namespace lumden::import {

// The import's own working facts (the shared tables hold nothing of them):
//   f_names(file)          the files of the run, in dialog order
//   pnthr_name(file)       the chosen thesaurus
//   first_flag, cut_flag, recend_flag
//   footer1(field)         the footer fields not yet filled in this record
//   leave_flag(tag)        the one tag the HTML conversion keeps (multi-value lines)
//   chk_bgcolor_flag, html_bgcolor(colour)
//                          the page colour tracking, kept across records and runs
FactDb& import_state();
namespace import_state_fact {
LUMDEN_FACT_KIND(f_names, "string")
LUMDEN_FACT_KIND(pnthr_name, "string")
LUMDEN_FACT_KIND(first_flag, "")
LUMDEN_FACT_KIND(cut_flag, "")
LUMDEN_FACT_KIND(recend_flag, "")
LUMDEN_FACT_KIND(footer1, "string")
LUMDEN_FACT_KIND(leave_flag, "string")
LUMDEN_FACT_KIND(chk_bgcolor_flag, "")
LUMDEN_FACT_KIND(html_bgcolor, "string")
}  // namespace import_state_fact

// ---- Settings (db_settings) ----------------------------------------------------

bool setting(const FactKind& flag);
bool setting(const Term& pattern);
std::optional<std::string> setting_str(const FactKind& kind);
bool html_input();
// The same questions as the line analysis asks them for every line: the
// setting kind(a), kind(a, b), the thesaurus's field for a name. Their
// answers are kept until forget_known_settings(), which the import calls
// whenever it lets the window handle its events (a settings dialog may
// change them there) and when a run or a file begins.
bool known_setting(const FactKind& kind, std::string_view a);
bool known_setting(const FactKind& kind, std::string_view a, std::string_view b);
const std::string& known_field_syn(std::string_view name);
// Whether a line that starts with the byte begins with a field name: one of
// the field-name starts and none of the starts that are not.
bool known_field_start(char c);
void forget_known_settings();

// ---- Small text helpers ------------------------------------------------------------

std::string lower(std::string_view text);  // upper_lower_r, upper to lower
// Leading and trailing blanks, tabs and line feeds removed.
std::string trim(std::string_view text);
std::string_view trimmed(std::string_view text);  // the same, in place
// Line[a..b], 1-based and inclusive; "" when b < a.
std::string sub(std::string_view line, int a, int b);
// The first 1-based position at or after `from` where `what` starts.
std::optional<int> find_from(std::string_view line, std::string_view what, int from);
inline int len(std::string_view s) { return static_cast<int>(s.size()); }

// A problem that ends the import of the current file; its text goes to the log.
class FileProblem : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Break asked for: the run ends after the current record.
struct RunBreak {};

// Writes one line to the import log when it is open.
void log_line(std::string_view line);

// The thesaurus of get_pnthr_name into field_syns (added to what is there);
// its unreadable lines go to the log.
void read_field_syn();

// ---- The source file ------------------------------------------------------------------
//
// The whole file in memory, so that the raw reads, the converted reads and
// the empty-line skip (which goes back to a position) share one position.
//
// A file in UTF-8 (one that begins with the byte-order mark, or whose bytes
// are all UTF-8 with some characters of several bytes) is read as cp1251:
// each line is converted as it is read, a character cp1251 has no byte for
// becoming "?". Any other file is read byte for byte.
class Source {
 public:
  explicit Source(std::string bytes);
  // The next line without its line end (a carriage return before the line
  // feed is dropped too); nullopt at the end. A line with a zero byte or
  // longer than kMaxLine is FileProblem.
  std::optional<std::string> raw_line();
  bool utf8() const { return utf8_; }
  // The "?" put into the line last read for characters cp1251 lacks; 0 for
  // a line read before (after a seek back), so that each counts once.
  std::size_t replaced() const { return replaced_; }
  bool eof() const { return pos_ >= data_.size(); }
  struct Mark {
    std::size_t pos;
    int line;
  };
  Mark tell() const { return {pos_, line_}; }
  void seek(Mark m) {
    pos_ = m.pos;
    line_ = m.line;
  }
  int line() const { return line_; }  // lines read so far

 private:
  std::string data_;
  std::size_t pos_ = 0;
  int line_ = 0;
  bool utf8_ = false;
  std::size_t replaced_ = 0;
  int counted_through_ = 0;  // the lines whose "?" have been counted
};

// ---- One file -------------------------------------------------------------------------

// What a run did, told to the user at its end.
struct RunCounts {
  int stored = 0;        // records stored
  int doubles = 0;       // records the doubles check skipped
  int unrecognised = 0;  // lines with text that no field, text or setting took
  std::size_t replaced = 0;  // characters of UTF-8 files that cp1251 lacks, now "?"
  int files_ended = 0;   // files whose rest was not read after a problem
};

class FileImport {
 public:
  // `counts` are the run's; its records are all committed when the file starts.
  FileImport(Source& src, std::string file, RunCounts& counts)
      : src_(src), file_(std::move(file)), counts_(counts), stored_(counts.stored), committed_records_(counts.stored) {}
  // The start of the file and its line loop, to the end of the file.
  void run();
  // The records of the run committed so far: those a database error that
  // gives up the open transaction still leaves stored.
  int committed() const { return committed_records_; }

  // Line reading (the converted line: HTML to text when the input is HTML).
  std::optional<std::string> readln1();
  std::optional<std::string> raw_line();
  std::string conv_html(const std::string& line);
  void set_value(const std::string& field, const std::string& value);
  // The field's name as a string term.
  void set_value(const Term& field, std::string_view value);
  // The value as conv_value gives it, copied once.
  void set_converted(const Term& field, std::string_view value);

 private:
  // Record assembly.
  void analn1(const std::string& line);
  bool analn2(std::string_view s, const std::string& line);
  bool select_field(const std::string& name, const std::string& line);
  void analn(const std::string& line);
  void record_boundary();
  void discard_record();
  void store_record();
  bool imp_end();
  bool holds_anything() const;  // a value or text with more than blanks
  // Field names and text fields.
  bool chk_fldname(char c) const;
  void check_vsl(std::string_view rest);
  bool chk_txt_end(const std::string& line);
  void chk_txt_fld(const std::string& field, const std::string& line);
  void chk_ml_fld();
  std::optional<std::string> multiline_field() const;
  bool current(std::string_view field) const;
  void add_text(std::string_view line);
  // Headers, footers, tables, record ends.
  void put_footer();
  void skip_lines();
  void imp_header();
  bool imp_header1(const std::string& header);
  void chk_bgcolor(const std::string& header);
  void cut_lines(const std::string& header);
  void skip_emplines(Source::Mark pos);
  void skip_table(std::string_view end_tag);
  bool chk_html_endrec() const;
  // Multi-value lines.
  void multi_value_lines();
  void parse_mf(int n, const std::string& sep, const std::string& line);
  // HTML.
  int html_comm(const std::string& line, int pos, std::string& acc, bool& open);
  void skip_html_head();

  void warn(std::string_view what);
  void show_progress();
  // Pending events run, and the settings are asked afresh after them.
  void let_events_run();

  // A line with text that nothing takes: counted, and named in the log.
  void unrecognised(std::string_view line);

  Source& src_;
  std::string file_;
  RunCounts& counts_;
  int& stored_;
  int committed_records_;
  std::chrono::steady_clock::time_point committed_ = std::chrono::steady_clock::now();  // the last commit
  // The record's text as collected so far: the form's tmptxt, which is
  // written back whenever the record ends, so that a long text is not copied
  // at every line.
  std::string text_;
  // The current field(s), in the order set, as the string terms the values
  // set for them share: asked about for every line.
  std::vector<Term> fields_;
  // The lines that follow a skipped or cut field's name are dropped as the
  // settings ask, not for want of a field: they are not counted.
  bool dropping_ = false;
};

}  // namespace lumden::import
