// The record import: records brought into the current record database from
// plain-text or HTML files, steered by the per-database settings.
//
// Every line of a file is read (HTML is turned into text while it is read),
// analysed and collected on the record form (value, tmptxt, obj); at each
// record boundary and at the end of the file the record is stored with
// records::add_rec, which applies the doubles check. Field names are
// recognised through the thesaurus ("f_syn.thr" in the program directory, or
// the file chosen with Choose thesaurus). The run writes its problems to the
// import log "ovra.log" in the program directory, one line each, as
// "FILE(LINE): what happened"; the doubles check writes its lines there too.
//
// An error inside a file (a run error, the Break answer of the doubles box, a
// line that is binary or too long) ends that file: the records stored before
// it stay, the error goes to the log and the next file is imported. Break
// (break_flag, asked for while the import lets pending events run) ends the
// whole run after the current record.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumden::import {

// The longest line the import reads; a longer one ends its file with a
// line in the log.
inline constexpr std::size_t kMaxLine = 1 << 20;

// Report>Import: asks for the files (several may be chosen) and imports them.
// A database without any import setting (a new one, until Settings>Import
// is confirmed) would read nothing from a file: an error box says so, and
// nothing is asked or stored.
void import_command();
// The run itself over the given files, in order (an empty list still opens
// and closes the record file and empties the log). Gives the number of
// records stored. While a run is under way (an Import chosen between two of
// its files) another only beeps.
int import_files(const std::vector<std::string>& files);

// Report>Choose thesaurus of property names: the next import reads the
// chosen "*.thr" file; cancelled, nothing changes.
void choose_thesaurus();
// The thesaurus file of the next import: the chosen one, else "f_syn.thr" in
// the program directory.
std::string get_pnthr_name();

// field_syn lookups: a name as written in an import file (lower-cased) to the
// field it stands for, and back; without a fact the name stands for itself.
std::string get_field_syn(std::string_view name);
std::string get_field_syn_export(std::string_view field);

// Start-up: "import.cfg" into imp_cfg and "conv.dic" into conv_table, each
// when present; the lines that cannot be read are written to the screen.
void read_imp_cfg();
void load_conv_dic();

// A value as it is stored for its field: reformatted by conv_date when the
// settings hold conversion(field, "date").
std::string conv_value(std::string_view field, std::string_view value);
// The date conversion of the first conv_date_par setting; the value itself
// without one. A piece outside the padded value is RunError(kStringRange).
std::string conv_date(std::string_view value);
inline constexpr int kStringRange = 1601;

// "*.htm" when the input format is "html", else "*.txt".
std::string make_imp_mask();
// p plus the run of blanks that starts in s at position p+1, counting no
// further than position l (positions from 1); never below p.
int spa_len(std::string_view s, int l, int p);

}  // namespace lumden::import
