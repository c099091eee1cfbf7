#include "records/search.h"

#include <cstdint>
#include <string>

#include "records/convert.h"
#include "records/record_file.h"
#include "records/record_state.h"
#include "records/storage.h"
#include "runtime/bt_registry.h"
#include "runtime/errors.h"
#include "runtime/text.h"
#include "terms/shared_state.h"

namespace lumden::records {

namespace {

// The name of a record's property is compared in small letters.
bool same_name(std::string_view stored, std::string_view lower) {
  if (stored.size() != lower.size()) return false;
  for (std::size_t i = 0; i < stored.size(); ++i)
    if (text::to_lower(stored[i]) != lower[i]) return false;
  return true;
}

// A pattern that asks for nothing: the empty text, or a list of no items.
bool empty_pattern(const Term& value) {
  if (value.is("s", 1)) return value.arg(0).as_str().empty();
  return value.is("sl", 1) && value.arg(0).elements().empty();
}

// Every pattern item matches some item of the record's list (member_lo).
bool list_matches(const Terms& patterns, const Terms& items) {
  for (const Term& p : patterns) {
    bool found = false;
    for (const Term& item : items)
      if ((found = compare_str(p.as_str(), item.as_str()))) break;
    if (!found) return false;
  }
  return true;
}

// One record value against the template's value of the same alternative;
// interval settings only where the format allows them. The comparisons
// fold the value's case themselves.
bool value_matches(std::string_view field, const Term& pattern, const Term& value, bool intervals) {
  if (pattern.is("s", 1)) {
    if (!value.is("s", 1)) return false;
    const std::string& v = value.arg(0).as_str();
    return intervals ? compare_str1(field, pattern.arg(0).as_str(), v) : compare_str(pattern.arg(0).as_str(), v);
  }
  if (pattern.is("sl", 1)) return value.is("sl", 1) && list_matches(pattern.arg(0).elements(), value.arg(0).elements());
  return false;
}

}  // namespace

bool templ_m(const Term& tmpl, const Term& rec) {
  if (!tmpl.is("tmpl", 2)) return false;
  const Terms& objects = tmpl.arg(1).elements();
  if (objects.size() != 1) return false;
  const Terms& props = objects.front().elements();
  bool match = false;
  if (rec.is("r", 3)) {
    const Terms& rec_objects = rec.arg(1).elements();
    match = rec_objects.size() == 1 && compare_str(tmpl.arg(0).as_str(), rec.arg(0).as_str()) &&
            compare_obj5(props, rec_objects.front().elements());
  } else if (rec.is("r2", 3)) {
    match = compare_str(tmpl.arg(0).as_str(), rec.arg(0).as_str()) && compare_obj5a(props, rec.arg(1));
  }
  if (match) app_state().clear("del_flag");
  return match;
}

bool templ_rm(const Term& tmpl, Ref ref) {
  std::optional<Term> rec = live_record(ref);
  return rec && templ_m(tmpl, *rec);
}

bool compare_obj5(const Terms& tmpl_props, const Terms& rec_props) {
  for (const Term& p : tmpl_props)
    if (!member_prop(p, rec_props)) return false;
  return true;
}

namespace {

// The name list at the reference. Records of one database share a few
// lists, which are never changed once stored, so the last one read is kept
// while the open trees (and so the open record file) stay the same.
std::optional<Term> name_list(Ref ref) {
  struct Kept {
    Ref ref = 0;
    std::uint64_t version = 0;
    Term names;
  };
  static auto* kept = new Kept;
  if (kept->ref == ref && kept->version == bt_registry_version()) return kept->names;
  try {
    Term names = find_tml(ref);
    *kept = Kept{ref, bt_registry_version(), names};
    return names;
  } catch (const RunError&) {
    return std::nullopt;  // no name list at that reference: nothing to pair the values with
  }
}

}  // namespace

bool compare_obj5a(const Terms& tmpl_props, const Term& rec_object) {
  if (!rec_object.is("obrf", 2)) return false;
  std::optional<Term> names = name_list(rec_object.arg(0).as_ref());
  return names && compare_obj5a1(tmpl_props, names->elements(), rec_object.arg(1).elements());
}

bool compare_obj5a1(const Terms& tmpl_props, const Terms& names, const Terms& values) {
  for (const Term& p : tmpl_props)
    if (!member_prop2(p, names, values)) return false;
  return true;
}

bool member_prop(const Term& tmpl_prop, const Terms& rec_props) {
  if (!tmpl_prop.is("pr", 3)) return false;
  const Term& pattern = tmpl_prop.arg(1);
  if (empty_pattern(pattern)) return true;
  const std::string& name = tmpl_prop.arg(0).as_str();
  for (const Term& p : rec_props) {
    // A name may stand twice in a record: a partner that fails does not end the scan.
    if (p.is("pr", 3) && same_name(p.arg(0).as_str(), name) &&
        value_matches(name, pattern, p.arg(1), true))
      return true;
  }
  return false;
}

bool member_prop2(const Term& tmpl_prop, const Terms& names, const Terms& values) {
  if (!tmpl_prop.is("pr", 3)) return false;
  const Term& pattern = tmpl_prop.arg(1);
  if (empty_pattern(pattern)) return true;
  const std::string& name = tmpl_prop.arg(0).as_str();
  for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) {
    if (names[i].is("prn", 2) && same_name(names[i].arg(0).as_str(), name) &&
        value_matches(name, pattern, values[i], false))
      return true;
  }
  return false;
}

bool compare_str1(std::string_view field, std::string_view pattern, std::string_view value) {
  std::size_t lt = pattern.find('<');
  std::optional<Term> setting;
  if (lt != std::string_view::npos)
    setting = db_settings().first(t::f("comparison", {t::s(field), t::any(), t::s("interval")}));
  if (!setting) return compare_str(pattern, value);
  if (value.empty()) return false;
  return compare_interval(setting->arg(1).as_str(), cutspaces(pattern.substr(0, lt)),
                          skipspaces(pattern.substr(lt + 1)), value);
}

bool compare_interval(std::string_view kind, std::string_view low, std::string_view high, std::string_view value) {
  std::string v = text::to_lower(value);
  if (kind == "re") {
    std::optional<double> x = text::str_to_real(v);
    if (!x) return false;
    if (!low.empty()) {
      std::optional<double> l = text::str_to_real(low);
      if (!l || *l > *x) return false;
    }
    if (!high.empty()) {
      std::optional<double> h = text::str_to_real(high);
      if (!h || *h < *x) return false;
    }
    return true;
  }
  // string_view compares bytes as unsigned, a proper prefix first.
  const std::string_view sv = v;
  if (!low.empty() && low > sv) return false;
  if (!high.empty() && high < sv) return false;
  return true;
}

}  // namespace lumden::records
