// The export format: a tagged text form of records, one block per record,
// written to the current output (the export file, or the report file of the
// report "Export ASCII"):
//
//   #record: ~1A          the record's reference in its text form
//   #title:               one entry per field value: the tag line, then the
//   Dune                  value on a line of its own (empty values give none)
//   #text:                the record's text, then an empty line
//   A novel.
//   (empty line)
//
// Every line feed reaches the file as CR LF, those inside values and the
// text too. In the work mode "export" every field is written, its characters
// converted through the character table when the settings hold exp_conv; in
// the mode "report" only the repfield fields, unconverted, with the report
// options repfld1(name, "nofldname") (no tag line) and
// repfld2(name, "fldsep", S) (S instead of the line end after the value).
// With prop_type("source", "bib source") the imported halves source1 and
// source2 are joined again: "#source:", then source1 "|" source2 on one line.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/function_ref.h"
#include "runtime/term.h"

namespace lumden::records {

// Writes the text to the current output as a text stream does: each line
// feed as CR LF. The export and the reports write through it.
void out_text(std::string_view text);

// The text of the form's object: as stored in the work mode "search", else
// with a line feed appended when it is not empty and lacks one; "" without
// an object (or an object that is no stored text).
std::string get_txt();
// The same for an object given as its stored bytes.
std::string object_txt(std::string_view object);
// The value as the export writes it: converted when exp_conv is set.
std::string conv_exp_val(std::string_view value);
// The form's fields for the export ("export": every value, converted) or a
// report (any other mode: the repfield fields in settings order, each value
// of that name in form order, unconverted).
bool get_value(Yield<const std::string&, const std::string&> yield);

// Writes the block of the record on the form (loaded by read_value) under
// its reference; nothing when end_flag is set.
void export_rec(Ref ref);
// The block of a record under its reference from what get_value would give
// for it and its text (get_txt), for a caller that has them without the form.
using FieldTexts = std::vector<std::pair<std::string_view, std::string_view>>;
void export_block(Ref ref, const FieldTexts& values, std::string_view text);
// One entry of a block.
void export_val(std::string_view name, std::string_view value);
// The tag line of a report field, unless it has the "nofldname" option.
void exp_fldname(std::string_view name, std::string_view label);
// The separator after a report field's value: its "fldsep", else a line end.
void exp_fldsep(std::string_view name);

}  // namespace lumden::records
