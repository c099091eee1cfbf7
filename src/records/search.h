// Search by example: does a stored record match the search template?
//
//   template  tmpl(type pattern, [[pr(name, s(pattern) | sl(items), kind), ...]])
//             built from the form by get_templ: type, names and values already
//             in small letters, one property per field line in form order
//   record    r(type, [[pr(name, value, kind), ...]], object)   formats 1 and 3
//             r2(type, obrf(names ref, values), object)         format 2
//
// Patterns (compare_str, convert.h): an empty pattern matches anything, also
// a missing property; otherwise an empty value matches nothing; one leading
// and one trailing "*" stand for any text ("*" alone: any non-empty value);
// every other "*" is itself. A field with a setting
// comparison(name, kind, "interval") takes "low<high" patterns instead: kind
// "re" compares numbers, any other kind text byte by byte; a missing bound
// is open, both are inclusive. List properties match when every pattern item
// matches some item of the record's list.
//
// Case is folded only for the Latin capitals and the cp1251 capitals
// 0xC0..0xDF (text::to_lower); every other byte compares as it is stored.
//
// Properties of a kind other than "list" (the settings' "multiline" and
// "bib source" among them) match as strings, and a record's property is a
// partner by its value (text against text, list against list), so a record
// stored before the settings changed still matches on its text. Format 2
// records match list properties as formats 1 and 3 do; intervals apply to
// formats 1 and 3 only ("<" is itself in a format 2 search).
//
// A test never changes the record file; a match ends the walk's
// deleted-record state (del_flag).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/term.h"
#include "records/convert.h"
#include "runtime/term_codec.h"
#include "runtime/wildcard.h"

namespace lumden::records {

// The record matches the template; on a match del_flag is removed.
bool templ_m(const Term& tmpl, const Term& rec);
// The record at the reference of "general" matches; a reference whose
// record is gone matches nothing.
bool templ_rm(const Term& tmpl, Ref ref);

// Every template property is satisfied by the properties of a format 1 or 3
// record.
bool compare_obj5(const Terms& tmpl_props, const Terms& rec_props);
// The same against the object of a format 2 record (obrf only).
bool compare_obj5a(const Terms& tmpl_props, const Term& rec_object);
bool compare_obj5a1(const Terms& tmpl_props, const Terms& names, const Terms& values);
// One template property against a record's properties; against a format 2
// record's names and values.
bool member_prop(const Term& tmpl_prop, const Terms& rec_props);
bool member_prop2(const Term& tmpl_prop, const Terms& names, const Terms& values);

// The comparison of one string property: an interval when the field has an
// "interval" setting and the pattern holds "<", else compare_str.
bool compare_str1(std::string_view field, std::string_view pattern, std::string_view value);
// The value lies between the bounds (an empty bound is open): as numbers for
// the comparison kind "re", else as text. The value is lower-cased first.
bool compare_interval(std::string_view kind, std::string_view low, std::string_view high, std::string_view value);

// ---- The same test, prepared once for many records ------------------------------
//
// A walk tests thousands of stored records against one template. A
// RecordMatcher prepares the template once (each pattern split into its
// wildcards and core, the interval settings looked up and their bounds read)
// and tests a record as it is stored, field by field from its bytes in the
// record file, without building the record term. matches() gives what
// templ_m gives for the record the bytes hold, and no match for bytes that
// hold no record; it leaves del_flag to the caller.
class RecordMatcher {
 public:
  explicit RecordMatcher(const Term& tmpl);
  RecordMatcher(const RecordMatcher&) = delete;
  RecordMatcher& operator=(const RecordMatcher&) = delete;
  // The stored bytes of a rec term (extdb::ref_bytes, extdb::chain_scan).
  bool matches(std::string_view stored) const;

  // One property of the template.
  struct Pattern {
    enum class Kind { any, text, items, never };
    Kind kind = Kind::never;
    std::string name;
    std::string text;                // Kind::text
    std::vector<std::string> items;  // Kind::items
    WildPattern wild;                // of text
    std::vector<WildPattern> wild_items;
    // A "low<high" pattern of a field with an interval setting (formats 1
    // and 3): the bounds, and for numbers their values (nullopt for a bound
    // that is no number, which nothing satisfies).
    bool interval = false;
    bool numbers = false;
    std::string interval_kind, low, high;
    std::optional<double> low_value, high_value;
  };

 private:
  // One stored value: s(text), sl(items in items_) or rf.
  struct Value {
    int alt = 0;
    std::string_view text;
  };
  Value read_value(TermReader& in) const;
  bool value_holds(const Pattern& p, const Value& v, bool intervals) const;
  // A field of the record, its value next to read: the template properties
  // of its name that it satisfies.
  void field(std::string_view name, TermReader& in, bool intervals) const;
  void skip_value(TermReader& in) const;
  // A name that some property of the template may have: its length is one of theirs.
  bool named(std::string_view name) const {
    return (name_lengths_ >> (name.size() < 64 ? name.size() : 63)) & 1;
  }
  // The stored record of the plain format r(...) and of the compact format r2(...).
  bool plain_record(TermReader& in) const;
  bool compact_record(TermReader& in) const;

  bool never_ = false;
  const TypeDecl* prop_;
  const TypeDecl* propval_;
  int pr_, s_, sl_;  // the alternatives pr of prop, s and sl of propval
  std::string type_;
  WildPattern type_wild_;
  std::vector<Pattern> props_;
  std::vector<std::string_view> prop_names_;  // of props_, side by side
  // The longest core a matching record's bytes must hold; none: no such.
  const WildPattern* screen_ = nullptr;
  std::uint64_t name_lengths_ = 0;  // bit n: a name of n bytes (63: of 63 or more)
  // Scratch of one test, kept for the next: which properties are satisfied,
  // how many are not, the items of the list value being read.
  mutable std::vector<char> held_;
  mutable std::size_t open_ = 0;
  mutable std::vector<std::string_view> items_;
};

}  // namespace lumden::records
