#include "records/convert.h"

#include <algorithm>

#include "records/record_state.h"
#include "records/storage.h"
#include "records/walk.h"
#include "runtime/term_codec.h"
#include "terms/shared_types.h"
#include "runtime/errors.h"
#include "runtime/format.h"
#include "runtime/text.h"
#include "runtime/ui_port.h"
#include "terms/shared_state.h"
#include "terms/work_mode.h"

namespace lumden::records {

Term str_val(std::string_view proptype, std::string_view text) {
  static constexpr FixedName s{"s"};
  if (proptype != "list") return t::f(s, {t::s(text)});
  std::string sep = get_listsep();
  // An empty separator would split nowhere; the default keeps lists usable.
  if (sep.empty()) sep = ";";
  Terms items;  // last item first
  std::string_view rest = text;
  for (;;) {
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t' || rest.front() == '\n'))
      rest.remove_prefix(1);
    std::size_t at = rest.find(sep);
    if (at == std::string_view::npos) {
      std::string last = cutspaces(rest);
      if (!last.empty()) items.insert(items.begin(), t::s(last));
      break;
    }
    items.insert(items.begin(), t::s(cutspaces(rest.substr(0, at))));
    rest.remove_prefix(at + sep.size());
  }
  return t::f("sl", {t::l(std::move(items))});
}

std::optional<std::string> val_str(std::string_view proptype, const Term& value) {
  if (value.is("s", 1)) return value.arg(0).as_str();
  if (!value.is("sl", 1) || proptype != "list") return std::nullopt;
  const Terms& items = value.arg(0).elements();
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string& item = items[i].as_str();
    if (i == 0)
      out = item;
    else if (i == 1 && out.empty())
      out = item;  // an empty last item adds nothing
    else
      out.insert(0, item + "; ");
  }
  return out;
}

// ---- The form as a record ---------------------------------------------------------

Terms form_fields(FieldVariant variant) {
  // Walked in place and the names kept as they are: a record is built from
  // the form for every record an import stores.
  static const FactDb::KindRef values = rec_form().kind_ref(fact::value);
  static constexpr FixedName pr{"pr"};
  static constexpr FixedName s_name{"s"};
  static const Term* const string_term = new Term(t::s("string"));
  auto type_term = [](const std::string& type) { return type == "string" ? *string_term : t::s(type); };
  auto text_term = [](const Term& text) { return text.is_str() ? text : t::s(text.as_str()); };
  Terms fields;
  fields.reserve(rec_form().count(fact::value));
  values.each([&](const Term& v) {
    const Term& name = v.arg(0);
    const std::string& value = v.arg(1).as_str();
    std::string lname = text::to_lower(name.as_str());
    std::string type = get_prop_type(lname);
    switch (variant) {
      case FieldVariant::typed:
        // A single value shares the form's term of it.
        fields.push_back(
            t::f(pr, {text_term(name), type == "list" ? str_val(type, value) : t::f(s_name, {text_term(v.arg(1))}),
                      type_term(type)}));
        break;
      case FieldVariant::normalised:
        fields.push_back(t::f(pr, {t::s(lname), str_val(type, text::to_lower(value)), t::s(type)}));
        break;
      case FieldVariant::empty:
        fields.push_back(t::f(pr, {t::s(lname), str_val(type, ""), t::s(type)}));
        break;
    }
    return kNext;
  });
  return fields;
}

namespace {

// The form's type and object as the terms the form holds them in, shared
// rather than copied: the object holds the record's whole text.
template <class Otherwise>
Term form_text(const FactKind& kind, Otherwise otherwise) {
  if (auto f = rec_form().first(kind))
    if (f->arg(0).is_str()) return f->arg(0);
  return t::s(otherwise());
}
Term form_type() { return form_text(fact::type, get_type); }
Term form_obj() { return form_text(fact::obj, get_obj); }

}  // namespace

Term get_rec() {
  if (get_db_format(2)) {
    Terms names, values;
    for (const Term& f : form_fields(FieldVariant::typed)) {
      names.push_back(t::f("prn", {f.arg(0), f.arg(2)}));
      values.push_back(f.arg(1));
    }
    Ref names_ref = find_tml(t::l(std::move(names)));
    return t::f("r2", {form_type(), t::f("obrf", {Term::ref(names_ref), t::l(std::move(values))}), form_obj()});
  }
  return t::f("r", {form_type(), t::l({t::l(form_fields(FieldVariant::typed))}), form_obj()});
}

namespace {

void put_prop(const Term& field) {
  if (field.is("pr", 3)) {
    if (auto text = val_str(field.arg(2).as_str(), field.arg(1))) {
      rec_form().assertz(t::f(fact::value, {field.arg(0), t::s(*text)}));
      return;
    }
  }
  ui().beep();
}

void clear_values() { rec_form().clear(fact::value); }

}  // namespace

void put_obj5(const Terms& fields) {
  for (const Term& f : fields) put_prop(f);
}

bool put_objs5(const Terms& objects) {
  if (objects.empty()) return false;
  clear_values();
  put_obj5(objects.front().elements());
  return true;
}

bool put_obj5a(const Term& content) {
  if (!content.is("obrf", 2)) return false;
  clear_values();
  Term names = find_tml(content.arg(0).as_ref());
  const Terms& ns = names.elements();
  const Terms& vs = content.arg(1).elements();
  for (std::size_t i = 0; i < vs.size(); ++i) {
    if (i >= ns.size()) return false;
    put_prop(t::f("pr", {ns[i].arg(0), vs[i], ns[i].arg(1)}));
  }
  return true;
}

// ---- A stored record as the form would hold it ------------------------------------

namespace {

struct StoredDecls {
  const TypeDecl& rec = type_decl("rec");
  const TypeDecl& recobj = type_decl("recobj");
  const TypeDecl& prop = type_decl("prop");
  const TypeDecl& propval = type_decl("propval");
  const int r = rec.alt_number("r", 3), r2 = rec.alt_number("r2", 3), obrf = recobj.alt_number("obrf", 2),
            pr = prop.alt_number("pr", 3), s = propval.alt_number("s", 1), sl = propval.alt_number("sl", 1);
  const TypeRef prop_type = TypeRef::parse("prop");
};

const StoredDecls& stored_decls() {
  static const StoredDecls* d = [] {
    declare_shared_types();
    return new StoredDecls;
  }();
  return *d;
}

// A stored value, read in place.
struct StoredValue {
  int alt = 0;
  std::string_view text;
  std::vector<std::string_view> items;
};

void read_stored_value(TermReader& in, StoredValue& v) {
  const StoredDecls& d = stored_decls();
  v.alt = in.alternative(d.propval);
  v.items.clear();
  if (v.alt == d.s) {
    v.text = in.string();
  } else if (v.alt == d.sl) {
    for (std::size_t n = in.list(); n > 0; --n) v.items.push_back(in.string());
  } else {
    in.ref();
  }
}

// The value's text under the kind, as val_str gives it; a list's text is
// made at the end of `joined`. False for a value without one.
bool stored_text(const StoredValue& v, std::string_view kind, std::string& joined, std::string_view& text) {
  const StoredDecls& d = stored_decls();
  if (v.alt == d.s) {
    text = v.text;
    return true;
  }
  if (v.alt != d.sl || kind != "list") return false;
  // The items stand last item first; an empty last item adds nothing.
  const std::size_t start = v.items.size() >= 2 && v.items[0].empty() ? 1 : 0;
  for (std::size_t i = v.items.size(); i-- > start;) {
    joined += v.items[i];
    if (i > start) joined += "; ";
  }
  text = {};  // placed once every text is read: the arena may still move
  return true;
}

}  // namespace

bool read_stored(std::string_view bytes, bool format2, StoredFields& out, const std::vector<std::string>* only) {
  const StoredDecls& d = stored_decls();
  out.fields.clear();
  out.places.clear();
  out.joined_.clear();
  // The fields whose texts are in joined_, with where those begin and end.
  thread_local std::vector<std::pair<std::size_t, std::pair<std::size_t, std::size_t>>> joined_at;
  joined_at.clear();
  thread_local StoredValue value;
  // The place of a name in `only`; npos when it is not there.
  auto place = [&](std::string_view name) {
    if (!only) return std::size_t{0};
    for (std::size_t k = 0; k < only->size(); ++k)
      if ((*only)[k] == name) return k;
    return std::string_view::npos;
  };
  // A field's value: read when the field is wanted, else only checked.
  auto field = [&](TermReader& in, std::string_view name, std::string_view kind_given, bool kind_after) {
    const std::size_t at = place(name);
    if (at == std::string_view::npos) {
      const int alt = in.alternative(d.propval);
      if (alt == d.s) {
        in.string();
      } else if (alt == d.sl) {
        for (std::size_t n = in.list(); n > 0; --n) in.string();
      } else {
        in.ref();
      }
      const std::string_view kind = kind_after ? in.string() : kind_given;
      return alt == d.s || (alt == d.sl && kind == "list");
    }
    read_stored_value(in, value);
    const std::string_view kind = kind_after ? in.string() : kind_given;
    std::string_view text;
    const std::size_t before = out.joined_.size();
    if (!stored_text(value, kind, out.joined_, text)) return false;
    if (value.alt != d.s) joined_at.push_back({out.fields.size(), {before, out.joined_.size()}});
    out.fields.emplace_back(name, text);
    out.places.push_back(at);
    return true;
  };
  try {
    TermReader in(bytes);
    const int alt = in.alternative(d.rec);
    if (alt != (format2 ? d.r2 : d.r)) return false;
    out.type = in.string();
    if (alt == d.r) {
      // The first object's fields, as put_objs5 writes them.
      const std::size_t objects = in.list();
      if (objects == 0) return false;
      for (std::size_t n = in.list(); n > 0; --n) {
        if (in.alternative(d.prop) != d.pr) return false;
        const std::string_view name = in.string();
        if (!field(in, name, {}, true)) return false;
      }
      for (std::size_t o = 1; o < objects; ++o) {
        for (std::size_t n = in.list(); n > 0; --n) in.skip(d.prop_type);
      }
    } else {
      if (in.alternative(d.recobj) != d.obrf) return false;
      const std::optional<Term> names = kept_name_list(in.ref());
      if (!names) return false;
      const Terms& ns = names->elements();
      const std::size_t values = in.list();
      if (values > ns.size()) return false;
      for (std::size_t i = 0; i < values; ++i)
        if (!field(in, ns[i].arg(0).as_str(), ns[i].arg(1).as_str(), false)) return false;
    }
    out.object = in.string();
    in.finish();
  } catch (const RunError&) {
    return false;  // no record: read_value shows the empty form
  }
  for (const auto& [f, at] : joined_at)
    out.fields[f].second = std::string_view(out.joined_).substr(at.first, at.second - at.first);
  return true;
}

// ---- Templates ----------------------------------------------------------------

Term get_templ() {
  return t::f("tmpl", {t::s(text::to_lower(get_type())), t::l({t::l(form_fields(FieldVariant::normalised))})});
}

Term get_templ_empty() {
  return t::f("tmpl", {t::s(text::to_lower(get_type())), t::l({t::l(form_fields(FieldVariant::empty))})});
}

namespace {

void restore(const FactKind& kind) {
  if (auto f = templates().first(kind)) {
    const Term& tmpl = f->arg(0);
    put_type(tmpl.arg(0).as_str());
    if (put_objs5(tmpl.arg(1).elements())) return;
  }
  rec_form().clear(fact::type);
  rec_form().clear(fact::value);
}

}  // namespace

void restore_templ() { restore(fact::template_); }
void restore_r_templ() { restore(fact::r_template); }

void save_r_templ() { templates().replace_all(t::f(fact::r_template, {get_templ_empty()})); }

// ---- The description text ------------------------------------------------------

void parse_descr(std::string_view text) {
  std::size_t pos = 0;
  for (;;) {
    std::size_t hash = text.find('#', pos);
    if (hash == std::string_view::npos) return;
    std::size_t colon = text.find(':', hash);
    if (colon == std::string_view::npos) return;
    std::string_view name = text.substr(hash + 1, colon - hash - 1);
    // The field ends before the next "#", and before the line feed in front of it.
    std::size_t next = text.find('#', colon);
    std::size_t end = next == std::string_view::npos ? text.size() : next;
    if (next != std::string_view::npos && text[next - 1] == '\n') --end;
    std::string_view raw = end > colon + 1 ? text.substr(colon + 1, end - colon - 1) : std::string_view();
    rec_form().assertz(t::f(fact::value, {t::s(name), t::s(cutspaces(skipspaces(raw)))}));
    pos = end;
  }
}

std::string values_txt(std::string text) {
  for (const Term& v : rec_form().all(fact::value)) {
    text += format("#%s: %s\n", {v.arg(0).as_str(), v.arg(1).as_str()});
    rec_form().retract(v);
  }
  return text;
}

}  // namespace lumden::records
