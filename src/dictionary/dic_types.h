// The dictionary's values: parts of speech, readings, irregular-form records
// and form names, with the small helpers every dictionary file uses.
//
// A part of speech is a `part` term (declared with the sentence types):
//   v(codes) n(codes) adj(codes) art(kind) pro(group) adv(codes) pre c pt unknown
// where codes is a list of integers flag * 256 + form number:
//   flag 0   the word lacks that form
//   flag 1   the form is irregular; its text is in an irregular-form record
//   flag 2   (form 0) the doubling mark: the final consonant doubles
// The base "be" is v with exactly 258..265; the generator recognises it by it.
//
// Irregular-form records are `anom` terms a(word, part, form number, form).
// Form names are `w_chars` terms: v_chars(name) n_chars(name) adj_chars(name)
// adv_chars(name) n.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/term.h"
#include "runtime/types.h"
#include "terms/shared_types.h"

namespace lumden {

// Declares the shared and sentence types the dictionary uses and its own
// (`anom`, `w_chars`); safe to call any number of times.
void declare_dictionary_types();

// The names of the dictionary's own alternatives that the shared and sentence
// types do not have already, as constants of namespace alt (alt::v_chars).
#define LUMDEN_DICTIONARY_ALTERNATIVES(ALT) ALT(v_chars) ALT(n_chars) ALT(adj_chars) ALT(adv_chars)
namespace alt {
LUMDEN_DICTIONARY_ALTERNATIVES(LUMDEN_FIXED_NAME)
}  // namespace alt

// The alternatives of `part`, numbered as stored.
enum class PartKind { v = 1, n, adj, art, pro, adv, pre, c, pt, unknown };

// The alternative of a part term; unknown for anything that is not a part.
PartKind part_kind(const Term& part);
// True for v, n, adj and adv: the alternatives with a form-code list.
bool has_codes(PartKind kind);
// The form-code list of a v, n, adj or adv term; empty for the others.
std::vector<int> part_codes(const Term& part);

// Part terms.
Term part_term(PartKind kind, const std::vector<int>& codes = {});  // v, n, adj, adv, pre, c, pt, unknown
Term pro_part(std::string_view group);
Term unknown_part();
// v(258..265), the part of "be".
const Term& be_part();
bool is_be_part(const Term& part);

// The type references, ready for the external database and term text.
const TypeRef& part_type();
const TypeRef& anom_type();

// One reading of a word form: its base, the base's part and the form number
// (1 for the base itself, 0 for an unknown word).
struct Reading {
  std::string base;
  Term part;
  int form = 0;
  friend bool operator==(const Reading& a, const Reading& b) {
    return a.form == b.form && a.base == b.base && a.part == b.part;
  }
};

// An irregular-form record a(word, part, form number, form).
struct Anom {
  std::string word;
  Term part;
  int number = 0;
  std::string form;
  Term term() const;
  static Anom from(const Term& a);
};

}  // namespace lumden
