#include "records/convert.h"

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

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

namespace lumden::records {

namespace {

// Asked for every list value an import stores: the work mode walked in place.
bool in_import() { return chk_mode("import"); }

}  // namespace

std::string get_listsep() {
  if (in_import())
    if (auto f = db_settings().first(fact::listsep)) return f->arg(0).as_str();
  return ";";
}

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

// ---- Comparison ------------------------------------------------------------------

namespace {

// How common a byte is in the texts of records, for a search to look first
// for the bytes that give it the fewest places to compare: the space, then
// the letters in the order of English letter frequency, then the other
// letters of cp1251, then digits, then anything else.
int byte_commonness(unsigned char b) {
  static constexpr std::string_view kByFrequency = " etaoinshrdlcumwfgypbvkjxqz";
  if (const std::size_t at = kByFrequency.find(static_cast<char>(b)); at != std::string_view::npos)
    return 100 - static_cast<int>(at);
  if (b >= 0xE0) return 50;
  if (b >= '0' && b <= '9') return 40;
  return 0;
}

}  // namespace

WildPattern::WildPattern(std::string_view pattern) {
  if (pattern.empty()) return;
  all_ = false;
  if (pattern == "*" || pattern == "**") {
    front_ = back_ = true;  // an empty core: any value that is not empty
    return;
  }
  front_ = pattern.front() == '*';
  back_ = pattern.size() > 1 && pattern.back() == '*';
  core_ = pattern;
  if (front_) core_.remove_prefix(1);
  if (back_) core_.remove_suffix(1);
  if (core_.empty()) return;
  // The capital that to_lower folds to a small letter: Latin A-Z and cp1251 0xC0-0xDF.
  auto capital = [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return (b >= 'a' && b <= 'z') || b >= 0xE0 ? static_cast<char>(b - 0x20) : c;
  };
  first_ = core_.front();
  first_capital_ = capital(first_);
  // The two places of the core whose bytes are the least common in text:
  // held_in looks for both at once.
  auto commonness = [](char c) { return byte_commonness(static_cast<unsigned char>(c | 0x20)); };
  for (std::size_t i = 1; i < core_.size(); ++i) {
    if (commonness(core_[i]) < commonness(core_[rare_[0]])) {
      rare_[1] = rare_[0];
      rare_[0] = i;
    } else if (rare_[1] == rare_[0] || commonness(core_[i]) < commonness(core_[rare_[1]])) {
      rare_[1] = i;
    }
  }
}

bool WildPattern::matches(std::string_view value) const {
  if (all_) return true;
  if (value.empty() || value.size() < core_.size()) return false;
  // The value, lower-cased, holds the core (compared as it is) at the place
  // the wildcards say.
  auto equal_at = [&](std::size_t at) {
    for (std::size_t i = 0; i < core_.size(); ++i)
      if (text::to_lower(value[at + i]) != core_[i]) return false;
    return true;
  };
  if (front_ && back_) {
    if (core_.empty()) return true;
    const std::size_t last = value.size() - core_.size();
    for (std::size_t at = 0; at <= last; ++at)
      if ((value[at] == first_ || value[at] == first_capital_) && equal_at(at)) return true;
    return false;
  }
  if (front_) return equal_at(value.size() - core_.size());
  if (back_) return equal_at(0);
  return value.size() == core_.size() && equal_at(0);
}

namespace {

// The core stands at `at`, compared as a matching value's bytes are.
[[gnu::always_inline]] inline bool core_at(const char* at, std::string_view core) {
  for (std::size_t i = 0; i < core.size(); ++i)
    if (text::to_lower(at[i]) != core[i]) return false;
  return true;
}

// The screen of held_in: the places [0, places) where the core may start
// whose bytes at the core's two places `at` (its least common bytes) could
// be the core's there are compared whole. A byte is set to have 0x20, the
// bit that to_lower adds to a capital, before it is compared with the
// core's byte (set the same way), so that a capital passes where its small
// letter does; the few bytes that pass without folding to it fail the
// whole comparison.
struct Screen {
  const char* begin;
  std::size_t places;
  std::string_view core;
  std::size_t at[2];
  char byte(int k) const { return static_cast<char>(core[at[k]] | 0x20); }
};

[[maybe_unused]] bool held_bytewise(const Screen& s) {
  const char b0 = s.byte(0), b1 = s.byte(1);
  for (std::size_t p = 0; p < s.places; ++p)
    if (static_cast<char>(s.begin[p + s.at[0]] | 0x20) == b0 && static_cast<char>(s.begin[p + s.at[1]] | 0x20) == b1 &&
        core_at(s.begin + p, s.core))
      return true;
  return false;
}

#if defined(__SSE2__)
// The same, 16 places a step (SSE2, which every x86-64 has); the last step
// overlaps the one before. No load reaches past the last place's core.
bool held_sse2(const Screen& s) {
  if (s.places < 16) return held_bytewise(s);
  const __m128i bit = _mm_set1_epi8(0x20);
  const __m128i b0 = _mm_set1_epi8(s.byte(0)), b1 = _mm_set1_epi8(s.byte(1));
  const char* const p0 = s.begin + s.at[0];
  const char* const p1 = s.begin + s.at[1];
  for (std::size_t p = 0;; p += 16) {
    const bool final = p + 16 >= s.places;
    if (final) p = s.places - 16;
    const __m128i x0 = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p0 + p)), bit);
    const __m128i x1 = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p1 + p)), bit);
    auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(x0, b0), _mm_cmpeq_epi8(x1, b1))));
    for (; hits; hits &= hits - 1)
      if (core_at(s.begin + p + static_cast<std::size_t>(__builtin_ctz(hits)), s.core)) return true;
    if (final) return false;
  }
}
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define LUMDEN_HELD_AVX2 1
// 32 places a step where the processor has AVX2, two steps a turn of the
// loop: one bit a place that passes.
[[gnu::target("avx2"), gnu::always_inline]] inline unsigned passing_avx2(const Screen& s, std::size_t p, __m256i b0,
                                                                          __m256i b1) {
  const __m256i bit = _mm256_set1_epi8(0x20);
  const __m256i x0 = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.begin + s.at[0] + p)), bit);
  const __m256i x1 = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.begin + s.at[1] + p)), bit);
  return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(x0, b0), _mm256_cmpeq_epi8(x1, b1))));
}

[[gnu::target("avx2")]] bool held_avx2(const Screen& s) {
  if (s.places < 32) return held_sse2(s);
  const __m256i b0 = _mm256_set1_epi8(s.byte(0)), b1 = _mm256_set1_epi8(s.byte(1));
  // The places of the core from p on that pass, as a mask of bits.
  auto found = [&](std::size_t p, std::uint64_t hits) {
    for (; hits; hits &= hits - 1)
      if (core_at(s.begin + p + static_cast<std::size_t>(__builtin_ctzll(hits)), s.core)) return true;
    return false;
  };
  std::size_t p = 0;
  for (; p + 64 <= s.places; p += 64) {
    const std::uint64_t hits = passing_avx2(s, p, b0, b1) | std::uint64_t{passing_avx2(s, p + 32, b0, b1)} << 32;
    if (hits && found(p, hits)) return true;
  }
  if (p + 32 <= s.places) {
    if (found(p, passing_avx2(s, p, b0, b1))) return true;
    p += 32;
  }
  // The last places in a step that overlaps the one before.
  return p < s.places && found(s.places - 32, passing_avx2(s, s.places - 32, b0, b1));
}
#endif

using HeldScreen = bool (*)(const Screen&);

// The widest screen this processor runs, chosen once.
HeldScreen held_screen() {
#if defined(LUMDEN_HELD_AVX2)
  static const HeldScreen screen = __builtin_cpu_supports("avx2") ? held_avx2 : held_sse2;
  return screen;
#elif defined(__SSE2__)
  return held_sse2;
#else
  return held_bytewise;
#endif
}

}  // namespace

bool WildPattern::held_in(std::string_view bytes) const {
  if (all_ || core_.empty()) return true;
  if (bytes.size() < core_.size()) return false;
  return held_screen()(Screen{bytes.data(), bytes.size() - core_.size() + 1, core_, {rare_[0], rare_[1]}});
}

bool compare_str(std::string_view pattern, std::string_view value) { return WildPattern(pattern).matches(value); }

bool member_lo(std::string_view pattern, const std::vector<std::string>& items) {
  for (const std::string& item : items)
    if (compare_str(pattern, item)) return true;  // compare_str folds the item's case
  return false;
}

bool compare_strlist(const std::vector<std::string>& patterns, const std::vector<std::string>& items) {
  for (const std::string& p : patterns)
    if (!member_lo(p, items)) return false;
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
