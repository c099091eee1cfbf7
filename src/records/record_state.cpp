/*
 * Keeps the record shown on the form, its remembered earlier values, the settings and the file
 * names as facts, and reads them through small accessors that supply a default when a fact is
 * missing. Form, settings and application state live in shared tables, while the old values sit in
 * a table private to this code. Single-valued facts are written by replacing every fact of their
 * kind, so a reader can take the first match. Values pass from the form to the old values only
 * when update_oldvals or replace_oldvals is called; later edits of the form leave the remembered
 * ones alone until then.
 */
#include "records/record_state.h"

#include "runtime/errors.h"
#include "runtime/factdb.h"
#include "runtime/paths.h"
#include "runtime/term_codec.h"
#include "runtime/text.h"
#include "terms/shared_state.h"

namespace lumden::records {

namespace {

const TypeRef& string_type() {
  static const TypeRef t = TypeRef::parse("string");
  return t;
}

namespace oldvals_fact {
LUMDEN_FACT_KIND(oldval, "string, string")
}  // namespace oldvals_fact

// The old values belong to the record module alone.
FactDb& oldvals() {
  // Made on first use and never deleted, so the returned reference stays good for the whole run.
  // The initializer runs once, which also registers the reset hook only once.
  static FactDb* db = [] {
    auto* d = new FactDb("record_oldvals", {oldvals_fact::oldval});
    on_reset_state([] { oldvals().clear_all(); });
    return d;
  }();
  return *db;
}

// Here arg counts from 0 and names the argument to return. It must be a string argument, usually
// the one the pattern leaves as any().
std::optional<std::string> first_str(FactDb& db, const Term& pattern, std::size_t arg) {
  if (auto f = db.first(pattern)) return f->arg(arg).as_str();
  return std::nullopt;
}

// The first setting of the kind whose first argument is the text, without a
// pattern built for it: settings are asked for every field of every record
// a bulk job stores.
std::optional<Term> first_setting(const FactDb::KindRef& kind, std::string_view first) {
  std::optional<Term> found;
  kind.each([&](const Term& f) {
    if (f.arg(0).as_str() != first) return kNext;
    // The match is copied out, so the result does not depend on the fact staying in the table.
    found = f;
    return kStop;
  });
  return found;
}

}  // namespace

// ---- The form ----------------------------------------------------------------

std::string get_type() { return first_str(rec_form(), t::f(fact::type, {t::any()}), 0).value_or(""); }

void put_type(std::string_view type) { rec_form().replace_all(t::f(fact::type, {t::s(type)})); }

void clear_form() {
  // The type goes too, so put_prevtype has to run before this: afterwards get_type gives "" and
  // that would be stored as the previous type.
  for (const FactKind& kind : {fact::obj, fact::value, fact::type, fact::mark}) rec_form().clear(kind);
}

std::string text_object(std::string_view text) { return encode_term(t::s(text), string_type()); }

std::optional<std::string> object_text(std::string_view binary) {
  try {
    TermReader in(binary);  // the stored form of a string term, read in place
    std::string text(in.string());
    in.finish();
    return text;
  } catch (const RunError&) {
    return std::nullopt;
  }
}

std::string empty_object() { return text_object(""); }

std::string get_obj() {
  if (auto obj = first_str(rec_form(), t::f(fact::obj, {t::any()}), 0)) return *obj;
  return empty_object();  // encoded only when the form has no object
}

std::string conv_inftype_objtype(std::string_view inftype) {
  if (auto kind = first_str(db_settings(), t::f(fact::inftype_objtype, {t::s(inftype), t::any()}), 1)) return *kind;
  return std::string(inftype);
}

std::string get_objtype() {
  // Asked directly and not through get_type, which would make a missing type look like an empty
  // one: only the missing type gives "text".
  auto type = first_str(rec_form(), t::f(fact::type, {t::any()}), 0);
  if (!type) return "text";
  // The setting is looked up with the type as spelled on the form; only the result is lower-cased.
  return text::to_lower(conv_inftype_objtype(*type));
}

void put_prevtype() { rec_form().replace_all(t::f(fact::prevtype, {t::s(get_type())})); }

std::string get_prevtype() {
  auto prev = first_str(rec_form(), t::f(fact::prevtype, {t::any()}), 0);
  return prev ? conv_inftype_objtype(*prev) : std::string();
}

std::string get_val(std::string_view name) {
  return first_str(rec_form(), t::f(fact::value, {t::s(name), t::any()}), 1).value_or("");
}

std::string get_str_value(std::string_view name) { return cutspaces(get_val(name)); }

// ---- Old values ------------------------------------------------------------------

void update_oldvals() {
  for (const Term& v : rec_form().all(fact::value)) put_oldval(v.arg(0).as_str(), v.arg(1).as_str());
}

void replace_oldvals() {
  oldvals().clear_all();
  update_oldvals();
}

void put_oldval(std::string_view name, std::string_view value) {
  // Retracting first keeps one fact per name and moves a renewed name to the end: storing a, b and
  // then a again leaves the order b, a.
  oldvals().retract_all(t::f(oldvals_fact::oldval, {t::s(name), t::any()}));
  oldvals().assertz(t::f(oldvals_fact::oldval, {t::s(name), t::s(value)}));
}

std::vector<std::pair<std::string, std::string>> all_oldvals() {
  std::vector<std::pair<std::string, std::string>> out;
  for (const Term& v : oldvals().all(oldvals_fact::oldval)) out.emplace_back(v.arg(0).as_str(), v.arg(1).as_str());
  return out;
}

std::optional<std::string> get_oldval(std::string_view name) {
  return first_str(oldvals(), t::f(oldvals_fact::oldval, {t::s(name), t::any()}), 1);
}

// ---- Settings -------------------------------------------------------------------

bool get_db_format(int format) {
  static const FactDb::KindRef formats = db_settings().kind_ref(fact::db_format);
  // With several db_format facts each of their formats is in force. With db_format(3) alone,
  // asking for 1 gives false, since the default needs an empty table.
  if (formats.each([&](const Term& f) { return f.arg(0).as_int() == format; })) return true;
  return format == 1 && formats.empty();
}

std::string get_prop_type(std::string_view name) {
  static const FactDb::KindRef types = db_settings().kind_ref(fact::prop_type);
  if (auto f = first_setting(types, name)) return f->arg(1).as_str();
  return "string";
}

bool has_dic(std::string_view tree) {
  static const FactDb::KindRef dics = db_settings().kind_ref(fact::has_dic);
  return first_setting(dics, tree).has_value();
}

std::optional<std::string> get_dic_case(std::string_view tree) {
  static const FactDb::KindRef cases = db_settings().kind_ref(fact::dic_case);
  bool lower = false, upper = false;
  // The scan runs through all facts without stopping, because a "lower" found after an "upper"
  // still wins.
  cases.each([&](const Term& f) {
    if (f.arg(0).as_str() == tree) {
      lower = lower || f.arg(1).as_str() == "lower";
      upper = upper || f.arg(1).as_str() == "upper";
    }
    return kNext;
  });
  if (lower) return "lower";
  if (upper) return "upper";
  return std::nullopt;
}

bool setting_flag(const FactKind& kind) { return db_settings().exists(kind); }

// ---- Files --------------------------------------------------------------------

std::string get_db_name() { return first_str(app_state(), t::f(fact::db_name, {t::any()}), 0).value_or("ovra.dba"); }

void put_db_name(std::string_view name) { app_state().replace_all(t::f(fact::db_name, {t::s(name)})); }

std::string get_db_name0() { return replace_extension(get_db_name(), ""); }

std::string get_exe_dir() { return first_str(app_state(), t::f(fact::exe_dir, {t::any()}), 0).value_or(""); }

std::string get_tmp_dir() { return first_str(app_state(), t::f(fact::tmp_dir, {t::any()}), 0).value_or(get_exe_dir()); }

// Plain joining adds no separator, so the directory must already end in one; with an empty
// directory the name stays relative.
std::string add_exe_path(std::string_view name) { return get_exe_dir() + std::string(name); }

std::string add_tmp_path(std::string_view name) { return get_tmp_dir() + std::string(name); }

namespace {
// A carriage return does not count as blank, so cutspaces turns "a\r\n" into "a\r".
bool space_tab_lf(char c) { return c == ' ' || c == '\t' || c == '\n'; }
}  // namespace

std::string cutspaces(std::string_view text) {
  while (!text.empty() && space_tab_lf(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::string skipspaces(std::string_view text) {
  while (!text.empty() && space_tab_lf(text.front())) text.remove_prefix(1);
  return std::string(text);
}

}  // namespace lumden::records
