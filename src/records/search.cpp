#include "records/search.h"

#include <cstdint>
#include <string>

#include "records/record_file.h"
#include "terms/shared_types.h"

#include "records/convert.h"
#include "records/record_file.h"
#include "records/record_state.h"
#include "records/storage.h"
#include "runtime/errors.h"
#include "runtime/text.h"
#include "terms/shared_state.h"

namespace lumden::records {

namespace {

// The name of a record's property is compared in small letters.
[[gnu::always_inline]] inline bool same_name(std::string_view stored, std::string_view lower) {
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
  if (match) app_state().clear(fact::del_flag);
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

}  // namespace

bool compare_obj5a(const Terms& tmpl_props, const Term& rec_object) {
  if (!rec_object.is("obrf", 2)) return false;
  std::optional<Term> names = kept_name_list(rec_object.arg(0).as_ref());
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
    setting = db_settings().first(t::f(fact::comparison, {t::s(field), t::any(), t::s("interval")}));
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

// ---- The same test, prepared once ---------------------------------------------------

namespace {

using Pattern = RecordMatcher::Pattern;

// The alternatives of the stored record types, by their names.
struct Alts {
  const TypeDecl& rec;
  const TypeDecl& recobj;
  const TypeDecl& prop;
  const TypeDecl& propval;
  int r, r2, obrf, pr, s, sl;
};

const Alts& alts() {
  static const Alts a = [] {
    declare_shared_types();
    const TypeDecl& rec = type_decl("rec");
    const TypeDecl& recobj = type_decl("recobj");
    const TypeDecl& prop = type_decl("prop");
    const TypeDecl& propval = type_decl("propval");
    return Alts{rec,
                recobj,
                prop,
                propval,
                rec.alt_number("r", 3),
                rec.alt_number("r2", 3),
                recobj.alt_number("obrf", 2),
                prop.alt_number("pr", 3),
                propval.alt_number("s", 1),
                propval.alt_number("sl", 1)};
  }();
  return a;
}

// A template property as member_prop and compare_str1 read it.
Pattern prepare(const Term& prop) {
  Pattern p;
  if (!prop.is("pr", 3)) return p;
  const Term& value = prop.arg(1);
  p.name = prop.arg(0).as_str();
  if (empty_pattern(value)) {
    p.kind = Pattern::Kind::any;
  } else if (value.is("s", 1)) {
    p.kind = Pattern::Kind::text;
    p.text = value.arg(0).as_str();
    const std::size_t lt = p.text.find('<');
    if (lt == std::string::npos) return p;
    auto setting = db_settings().first(t::f(fact::comparison, {t::s(p.name), t::any(), t::s("interval")}));
    if (!setting) return p;
    p.interval = true;
    p.interval_kind = setting->arg(1).as_str();
    p.numbers = p.interval_kind == "re";
    p.low = cutspaces(std::string_view(p.text).substr(0, lt));
    p.high = skipspaces(std::string_view(p.text).substr(lt + 1));
    if (p.numbers) {
      p.low_value = text::str_to_real(p.low);
      p.high_value = text::str_to_real(p.high);
    }
  } else if (value.is("sl", 1)) {
    p.kind = Pattern::Kind::items;
    for (const Term& item : value.arg(0).elements()) p.items.push_back(item.as_str());
  }
  return p;
}

// compare_interval with the bounds read once.
bool interval_holds(const Pattern& p, std::string_view value) {
  if (value.empty()) return false;
  if (!p.numbers) return compare_interval(p.interval_kind, p.low, p.high, value);
  thread_local std::string lower;
  lower.assign(value);
  for (char& c : lower) c = text::to_lower(c);
  std::optional<double> x = text::str_to_real(lower);
  if (!x) return false;
  if (!p.low.empty() && (!p.low_value || *p.low_value > *x)) return false;
  if (!p.high.empty() && (!p.high_value || *p.high_value < *x)) return false;
  return true;
}

}  // namespace

RecordMatcher::RecordMatcher(const Term& tmpl)
    : prop_(&alts().prop), propval_(&alts().propval), pr_(alts().pr), s_(alts().s), sl_(alts().sl) {
  if (!tmpl.is("tmpl", 2) || tmpl.arg(1).elements().size() != 1) {
    never_ = true;
    return;
  }
  type_ = tmpl.arg(0).as_str();
  type_wild_ = WildPattern(type_);
  for (const Term& prop : tmpl.arg(1).elements().front().elements()) {
    props_.push_back(prepare(prop));
    // A property nothing satisfies: no record matches.
    if (props_.back().kind == Pattern::Kind::never) never_ = true;
  }
  // The patterns refer to the texts, which stay where they are from now on.
  for (Pattern& p : props_) {
    prop_names_.push_back(p.name);
    name_lengths_ |= p.name.size() < 64 ? std::uint64_t{1} << p.name.size() : std::uint64_t{1} << 63;
    p.wild = WildPattern(p.text);
    for (const std::string& item : p.items) p.wild_items.emplace_back(item);
  }
  held_.resize(props_.size());
  // A text pattern's core stands in the bytes of every record that matches
  // (the value is a run of the stored bytes), and a list pattern's item
  // cores likewise: a record whose bytes hold the longest of them nowhere
  // is no match, found without reading its fields. An interval compares
  // otherwise.
  for (const Pattern& p : props_) {
    auto take = [&](const WildPattern& w) {
      if (!w.core().empty() && (!screen_ || w.core().size() > screen_->core().size())) screen_ = &w;
    };
    if (p.kind == Pattern::Kind::text && !p.interval) take(p.wild);
    if (p.kind == Pattern::Kind::items)
      for (const WildPattern& w : p.wild_items) take(w);
  }
}

RecordMatcher::Value RecordMatcher::read_value(TermReader& in) const {
  Value v;
  v.alt = in.alternative(*propval_);
  if (v.alt == s_) {
    v.text = in.string();
  } else if (v.alt == sl_) {
    items_.clear();
    for (std::size_t n = in.list(); n > 0; --n) items_.push_back(in.string());
  } else {
    in.ref();
  }
  return v;
}

bool RecordMatcher::value_holds(const Pattern& p, const Value& v, bool intervals) const {
  if (p.kind == Pattern::Kind::text) {
    if (v.alt != s_) return false;
    return intervals && p.interval ? interval_holds(p, v.text) : p.wild.matches(v.text);
  }
  if (v.alt != sl_) return false;
  for (const WildPattern& want : p.wild_items) {
    bool found = false;
    for (std::size_t k = 0; k < items_.size() && !found; ++k) found = want.matches(items_[k]);
    if (!found) return false;
  }
  return true;
}

void RecordMatcher::field(std::string_view name, TermReader& in, bool intervals) const {
  // Only a field that an open property names is read as a value; a name may
  // stand twice in a record, and a partner that fails does not end the search.
  const std::size_t n = prop_names_.size();
  std::size_t i = 0;
  while (i < n && (held_[i] || !same_name(name, prop_names_[i]))) ++i;
  if (i == n) {
    skip_value(in);
    return;
  }
  const Value v = read_value(in);
  for (; i < n; ++i) {
    if (held_[i] || !same_name(name, prop_names_[i]) || !value_holds(props_[i], v, intervals)) continue;
    held_[i] = 1;
    --open_;
  }
}

inline void RecordMatcher::skip_value(TermReader& in) const {
  const int alt = in.alternative(*propval_);
  if (alt == s_) {
    in.string();
  } else if (alt == sl_) {
    for (std::size_t n = in.list(); n > 0; --n) in.string();
  } else {
    in.ref();
  }
}

bool RecordMatcher::plain_record(TermReader& in) const {
  if (in.list() != 1) return false;
  for (std::size_t n = in.list(); n > 0; --n) {
    if (in.alternative(*prop_) == pr_) {
      const std::string_view name = in.string();
      if (open_ > 0 && named(name)) field(name, in, true);
      else skip_value(in);
      in.string();  // the kind it was stored with
    } else {
      in.ref();  // prr: no partner
      skip_value(in);
    }
  }
  return open_ == 0;
}

bool RecordMatcher::compact_record(TermReader& in) const {
  const Alts& a = alts();
  if (in.alternative(a.recobj) != a.obrf) return false;
  const std::optional<Term> kept = kept_name_list(in.ref());
  if (!kept) return false;
  const Terms& names = kept->elements();
  const std::size_t values = in.list();
  for (std::size_t i = 0; i < values; ++i) {
    // Values beyond the names are paired with none.
    if (open_ > 0 && i < names.size() && names[i].is("prn", 2) && named(names[i].arg(0).as_str()))
      field(names[i].arg(0).as_str(), in, false);
    else skip_value(in);
  }
  return open_ == 0;
}

bool RecordMatcher::matches(std::string_view stored) const {
  if (never_) return false;
  if (screen_ && !screen_->held_in(stored)) return false;
  // Every way to no match is taken as soon as it is certain; a match is
  // only given for bytes that hold a whole record.
  try {
    TermReader in(stored);
    const Alts& a = alts();
    const int alt = in.alternative(a.rec);
    if (alt != a.r && alt != a.r2) return false;
    if (!type_wild_.matches(in.string())) return false;
    open_ = 0;
    for (std::size_t i = 0; i < props_.size(); ++i) {
      held_[i] = props_[i].kind == Pattern::Kind::any;
      open_ += !held_[i];
    }
    if (!(alt == a.r ? plain_record(in) : compact_record(in))) return false;
    in.string();  // the attached object
    in.finish();
    return true;
  } catch (const RunError&) {
    return false;  // bytes that hold no record, as live_record reads them
  }
}

}  // namespace lumden::records
