// The reports: the marked records of the record database written to a text
// file the user names, in one of five kinds (Report>Generate report, the
// ReportKind below).
//
// The records come in the order of their marks (the keys of "sorting"), each
// loaded onto the form and written in the work mode "report": only the
// repfield fields, in the order of those settings, unconverted. Every kind
// but the export numbers the records from 1. Lines end in CR LF. A marked record that is no
// longer in the database is left out, and the message window says how many
// were. Without marks, or without
// a "sorting" tree, the file is written empty.
//
// With and without text, for each record: the record separator (rep_recsep_val and a line end,
// never before the first record), the record heading (rep_rechead_val:
// prefix, counter, suffix, no line end) when it is set, then per field its
// name and rep_fldnamsep_val (": "), unless repfld1(name, "nofldname"), the
// value, and the repfld2(name, "fldsep", S) separator or a line end; with
// text then "Text:", the text and a line end.
//
// The table: the header line once, before the first row, from the
// first record: "Keywords" first when keywords is a report field, then a
// quoted title per report field value of the record in its stored order
// (Address, Organization, else the name); every row starts with a tab and
// holds a quoted value per report field but authors and keywords, with year,
// month and day in one column ("%4", " %2", " %2") when "date" is a report
// field.
//
// The references: "N. authors  title //source1 source2".
#pragma once

#include <string>
#include <string_view>

namespace lumden::import {

// What the reports ask of the shell, which stands above the import: the
// window the finished report is shown in (rep_showined_flag), an editor
// window of the shell, closed like any editor window. The shell installs it
// when the program starts.
class ReportWindows {
 public:
  virtual ~ReportWindows() = default;
  virtual void show_text(const std::string& text) = 0;
};
ReportWindows& report_windows();
void set_report_windows(ReportWindows* windows);

// The kinds, in the order of the Report>Generate report menu.
enum class ReportKind {
  export_ascii = 1,  // "Export ASCII": the export format of records/export.h, report fields only
  with_text,         // "With text": per record its fields, one per line, then its text
  without_text,      // "Without text": the same without the text
  table,             // "Table format": a header line, then one tab-separated row per record
  references,        // "Bibliographic references": one numbered line per record
};

// Report>Generate report: asks for the file ("Report"; an
// existing file is replaced only when the user agrees), writes it and shows
// it when the settings say so. Cancelled: a beep, nothing written, false. A
// file in use (records::file_in_use) is refused with an error box, before
// any question whether to replace it.
// While an import or another report runs it only beeps.
bool rep_gen(ReportKind kind);
// Writes the marked records to the current output in the kind's layout; the
// record file must be open. Gives the number of marked records left out.
int rep_g(ReportKind kind);
// One record of a kind other than the export, from the form; the table's
// header line.
void rep_rec(ReportKind kind);
void write_header(ReportKind kind);
// The report counter as the report writes it: a whole number below a
// thousand million as plain digits, anything else in the %g form.
std::string counter_text(double counter);
// A report is being written (rep_gen is under way).
bool report_running();

// The form's fields in the work mode's selection as one text with Russian
// captions (cp1251).
std::string fields_text();
std::string field_text(std::string_view name, std::string_view value);

// Settings>List separator: asks for the list separator, initially the
// stored one (";" without one), stores it and saves the settings file.
// Cancelled: nothing changes, false.
bool list_separator_command();

}  // namespace lumden::import
