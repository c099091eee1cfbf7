/*
 * Keeps the per-database settings and templates as text files next to the record file, and the
 * editor font in a small external database in the program directory. The .cfg and .tml names are
 * worked out from the current database name at each call, so templates have to be remembered
 * before that name changes, and both files loaded after it. Loading goes through one line reader
 * that fills a fact table. The getters and setters at the end work on the settings table in
 * memory, and a change reaches the disk when save_cfg writes the whole table.
 */
#include "records/db_files.h"

#include <filesystem>

#include "records/convert.h"
#include "records/record_state.h"
#include "runtime/errors.h"
#include "runtime/extdb.h"
#include "runtime/paths.h"
#include "runtime/types.h"
#include "terms/shared_state.h"

namespace lumden::records {

namespace {

constexpr const char* kEol = "\r\n";

// Adds the facts of the file's lines in order, up to the first line that is
// not a fact of the table. A blank line holds no fact and is passed over: a
// file edited by hand often ends in one, or has them between groups.
std::optional<ConsultProblem> load_until_bad(FactDb& db, const std::string& path) {
  std::string text;
  if (!read_file(path, text)) return ConsultProblem{path, 0, "the file cannot be read"};
  std::size_t p = 0;
  for (int line_no = 1; p < text.size(); ++line_no) {
    std::size_t e = text.find('\n', p);
    std::string_view line(text.data() + p, (e == std::string::npos ? text.size() : e) - p);
    p = e == std::string::npos ? text.size() : e + 1;
    // The search splits at the line feed alone, so the carriage return of a CR LF ending is still
    // on the line and is cut here. Files with bare line feeds load as well.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    ConsultResult r = db.consult_text(line, path);
    if (!r.problems.empty()) return ConsultProblem{path, line_no, r.problems.front().what};
  }
  return std::nullopt;
}

// A flag is stored as the presence of a fact without arguments, so a setting missing from the file
// reads as 0.
int flag(const FactKind& kind) { return db_settings().exists(kind) ? 1 : 0; }

// The range is checked before the table is touched, so a refused value leaves the old setting in
// place. Clearing before adding keeps the flag to a single fact however often it is set to 1.
bool put_flag(const FactKind& kind, int on) {
  if (on != 0 && on != 1) return false;
  db_settings().clear(kind);
  if (on) db_settings().add(kind);
  return true;
}

// The fallback stands in only when no fact exists; a stored empty string is returned as it is.
std::string value(const FactKind& kind, std::string_view fallback) {
  if (auto f = db_settings().first(kind)) return f->arg(0).as_str();
  return std::string(fallback);
}

void put_value(const FactKind& kind, std::string_view v) { db_settings().replace_all(t::f(kind, {t::s(v)})); }

const char* const kFontFile = "ovrabin.cfg";
const char* const kFontChain = "editfont";

// Two names of one file (either need not exist).
bool same_file(const std::string& a, const std::string& b) {
  // weakly_canonical resolves the part of a path that exists and normalizes the rest, so the name
  // of a file still to be written can be compared too. If either path cannot be resolved, the
  // names count as different.
  std::error_code ea, eb;
  const auto ca = std::filesystem::weakly_canonical(os_path(a), ea);
  const auto cb = std::filesystem::weakly_canonical(os_path(b), eb);
  return !ea && !eb && ca == cb;
}

}  // namespace

std::string cfg_file_name() { return get_db_name0() + ".cfg"; }
std::string tml_file_name() { return get_db_name0() + ".tml"; }

// The three names of the current database are tested before the open selectors, so an open record
// database gets its specific description and not the general "a database in use".
std::optional<std::string> file_in_use(const std::string& name) {
  if (same_file(name, get_db_name())) return "the record database in use";
  if (same_file(name, cfg_file_name())) return "the settings of the record database in use";
  if (same_file(name, tml_file_name())) return "the templates of the record database in use";
  for (DbSelector sel : {DbSelector::bib, DbSelector::bib1, DbSelector::tempdba, DbSelector::bincfg, DbSelector::cdba,
                         DbSelector::tdba, DbSelector::kb, DbSelector::tmp}) {
    if (!extdb::is_open(sel)) continue;
    auto source = extdb::db_source(sel);
    // Only a database placed in a file has a source that can be compared as a file name.
    if (source && source->second == Place::in_file && same_file(name, source->first)) return "a database in use";
  }
  return std::nullopt;
}

std::optional<ConsultProblem> load_cfg() {
  // The table is emptied before the file is looked for, so a database without a settings file
  // starts with the getters' defaults and not with the settings of the previous database.
  db_settings().clear_all();
  std::string path = cfg_file_name();
  if (!file_exists(path)) return std::nullopt;
  return load_until_bad(db_settings(), path);
}

void save_cfg() { db_settings().save(cfg_file_name(), {}, kEol); }

void remember_templates() {
  // The template goes back onto the form first, because replace_all then drops the stored one in
  // favour of the emptied form. Saving comes last so that the file gets the emptied form.
  restore_templ();
  templates().replace_all(t::f(fact::template_, {get_templ_empty()}));
  save_templates();
}

void save_templates() { templates().save(tml_file_name(), {}, kEol); }

std::optional<ConsultProblem> recall_templates() {
  std::string path = tml_file_name();
  if (!file_exists(path)) return std::nullopt;
  templates().clear_all();
  return load_until_bad(templates(), path);
}

std::string recall_edit_font() {
  static const TypeRef kString = TypeRef::parse("string");
  std::string path = add_exe_path(kFontFile);
  // The default is both the result and the value written when the file is new or its chain is
  // empty; a stored first term replaces it.
  std::string font = kDefaultEditFont;
  if (file_exists(path)) {
    extdb::open(DbSelector::bincfg, path, Place::in_file);
    try {
      if (auto first = extdb::chain_first(DbSelector::bincfg, kFontChain))
        font = extdb::ref_term(DbSelector::bincfg, *first, kString).as_str();
      else
        extdb::chain_insertz(DbSelector::bincfg, kFontChain, kString, t::s(font));
    } catch (const RunError&) {
      // The selector is closed before the error goes on, so a failed read does not leave the font
      // database open.
      extdb::close(DbSelector::bincfg);
      throw;
    }
  } else {
    extdb::create(DbSelector::bincfg, path, Place::in_file);
    extdb::chain_insertz(DbSelector::bincfg, kFontChain, kString, t::s(font));
  }
  extdb::close(DbSelector::bincfg);
  return font;
}

void remember_edit_font(std::string_view font) {
  static const TypeRef kString = TypeRef::parse("string");
  std::string path = add_exe_path(kFontFile);
  if (file_exists(path))
    extdb::open(DbSelector::bincfg, path, Place::in_file);
  else
    extdb::create(DbSelector::bincfg, path, Place::in_file);
  // The first term is overwritten in place, so the chain does not grow with each change of font; a
  // term is inserted only when the chain is empty, as in a file just created.
  try {
    if (auto first = extdb::chain_first(DbSelector::bincfg, kFontChain))
      extdb::term_replace(DbSelector::bincfg, *first, kString, t::s(font));
    else
      extdb::chain_insertz(DbSelector::bincfg, kFontChain, kString, t::s(font));
  } catch (const RunError&) {
    extdb::close(DbSelector::bincfg);
    throw;
  }
  extdb::close(DbSelector::bincfg);
}

// ---- Getters and setters ----------------------------------------------------------

int get_imp_chk_double_flag() { return flag(fact::imp_chk_double_flag); }
bool put_imp_chk_double_flag(int on) { return put_flag(fact::imp_chk_double_flag, on); }
int get_imp_out_log_flag() { return flag(fact::imp_out_log_flag); }
bool put_imp_out_log_flag(int on) { return put_flag(fact::imp_out_log_flag, on); }
int get_imp_nonstop_flag() { return flag(fact::imp_nonstop_flag); }
bool put_imp_nonstop_flag(int on) { return put_flag(fact::imp_nonstop_flag, on); }
int get_imp_sepflds_flag() { return flag(fact::imp_sepflds_flag); }
bool put_imp_sepflds_flag(int on) { return put_flag(fact::imp_sepflds_flag, on); }
int get_imp_vsl_flag() { return flag(fact::imp_vsl_flag); }
bool put_imp_vsl_flag(int on) { return put_flag(fact::imp_vsl_flag, on); }
int get_imp_emplin_flag() { return flag(fact::imp_emplin_flag); }
bool put_imp_emplin_flag(int on) { return put_flag(fact::imp_emplin_flag, on); }
int get_imp_sepfilrec_flag() { return flag(fact::imp_sepfilrec_flag); }
bool put_imp_sepfilrec_flag(int on) { return put_flag(fact::imp_sepfilrec_flag, on); }
int get_imp_addtxtsep_flag() { return flag(fact::imp_addtxtsep_flag); }
bool put_imp_addtxtsep_flag(int on) { return put_flag(fact::imp_addtxtsep_flag, on); }
std::string get_imp_fldnst_val() { return value(fact::imp_fldnst_val, "#"); }
void put_imp_fldnst_val(std::string_view start) { put_value(fact::imp_fldnst_val, start); }
std::string get_imp_fldnstn_val() { return value(fact::imp_fldnstn_val, ""); }
void put_imp_fldnstn_val(std::string_view not_start) { put_value(fact::imp_fldnstn_val, not_start); }
std::string get_rep_fldnamsep_val() { return value(fact::rep_fldnamsep_val, ": "); }
void put_rep_fldnamsep_val(std::string_view separator) { put_value(fact::rep_fldnamsep_val, separator); }

// Prefix and suffix sit in one fact, so they are stored and replaced together, and the defaults
// apply only as a pair.
RecordHead get_rep_rechead_val() {
  if (auto f = db_settings().first(fact::rep_rechead_val)) return {f->arg(0).as_str(), f->arg(1).as_str()};
  return {"*** Record ", " ***"};
}

void put_rep_rechead_val(std::string_view prefix, std::string_view suffix) {
  db_settings().replace_all(t::f(fact::rep_rechead_val, {t::s(prefix), t::s(suffix)}));
}

std::string get_rep_recsep_val() { return value(fact::rep_recsep_val, ""); }
void put_rep_recsep_val(std::string_view separator) { put_value(fact::rep_recsep_val, separator); }
int get_rep_showined_flag() { return flag(fact::rep_showined_flag); }
bool put_rep_showined_flag(int on) { return put_flag(fact::rep_showined_flag, on); }

}  // namespace lumden::records
