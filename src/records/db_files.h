// The files that belong to the current record database, beside it:
//   NAME.cfg   the per-database settings (db_settings), one fact per line
//   NAME.tml   the record templates (templates): r_template lines, then template
// where NAME is the record file's name without its extension. Both are text
// in cp1251, facts in the term text syntax, kinds in declaration order, lines
// ended by CR LF. The editor font lives in "ovrabin.cfg" in the program
// directory, the first term of its chain "editfont".
//
// Blank lines are passed over. Loading stops at the first other line that is
// not a fact of the table: the facts before it stay loaded and the problem
// comes back with its file and line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/factdb.h"

namespace lumden::records {

std::string cfg_file_name();
std::string tml_file_name();

// What the file is, when a report or an export must not be written over
// it: "the record database in use" (open or not), "the settings of the
// record database in use", "the templates of the record database in use",
// or "a database in use" (any database open on a file at the moment);
// nullopt for any other file. Two names of one file are the same file.
std::optional<std::string> file_in_use(const std::string& name);

// Empties the settings and loads the database's settings file when it
// exists; the malformed line that stopped the load, if any.
std::optional<ConsultProblem> load_cfg();
// Writes the whole table to the settings file (RunError when it cannot).
void save_cfg();

// Puts the search template on the form, replaces it by its emptied form and
// writes the templates table to the templates file.
void remember_templates();
// Writes the templates table to the templates file as it is.
void save_templates();
// When the templates file exists: replaces the templates by its content.
std::optional<ConsultProblem> recall_templates();

// The editor font, as the desktop describes it; the default when none is
// stored (the store is then created with it).
inline constexpr const char* kDefaultEditFont = "Tms Rmn,10,0";
std::string recall_edit_font();
void remember_edit_font(std::string_view font);

// ---- Getters and setters of the import and report settings ---------------------
//
// A flag getter gives 1 or 0; a flag setter takes 1 (set) or 0 (clear) and
// fails on anything else. A value getter gives the first fact's value or the
// default; a value setter replaces every fact of its kind. Setters never save.

int get_imp_chk_double_flag();
bool put_imp_chk_double_flag(int on);
int get_imp_out_log_flag();
bool put_imp_out_log_flag(int on);
int get_imp_nonstop_flag();
bool put_imp_nonstop_flag(int on);
int get_imp_sepflds_flag();
bool put_imp_sepflds_flag(int on);
int get_imp_vsl_flag();
bool put_imp_vsl_flag(int on);
int get_imp_emplin_flag();
bool put_imp_emplin_flag(int on);
int get_imp_sepfilrec_flag();
bool put_imp_sepfilrec_flag(int on);
int get_imp_addtxtsep_flag();
bool put_imp_addtxtsep_flag(int on);
std::string get_imp_fldnst_val();
void put_imp_fldnst_val(std::string_view start);
std::string get_imp_fldnstn_val();
void put_imp_fldnstn_val(std::string_view not_start);
std::string get_rep_fldnamsep_val();
void put_rep_fldnamsep_val(std::string_view separator);
struct RecordHead {
  std::string prefix, suffix;
};
RecordHead get_rep_rechead_val();
void put_rep_rechead_val(std::string_view prefix, std::string_view suffix);
std::string get_rep_recsep_val();
void put_rep_recsep_val(std::string_view separator);
int get_rep_showined_flag();
bool put_rep_showined_flag(int on);

}  // namespace lumden::records
