/*
 * Builds and takes apart the terms of the dictionary: parts of speech with their form codes, and
 * irregular-form records. part_term and part_kind go through one functor table indexed by
 * PartKind, so building and recognising a part stay in step. part_type and anom_type declare the
 * types before they parse a type name, so callers need no set-up call of their own.
 */
#include "dictionary/dic_types.h"

#include <stdexcept>

#include "terms/sentence_types.h"
#include "terms/shared_types.h"

namespace lumden {

// The static initialiser runs the declarations once, on the first call. The shared and sentence
// types come first because anom refers to part.
void declare_dictionary_types() {
  static const bool declared = [] {
    declare_shared_types();
    terms::declare_sentence_types();
    declare_types(R"(
      % an irregular form of a dictionary word: word, its part, form number, form
      anom = a(string, part, integer, string)
      % the name of a word form
      w_chars = v_chars(symbol) ; n_chars(symbol) ; adj_chars(symbol) ; adv_chars(symbol) ; n
    )");
    return true;
  }();
  (void)declared;
}

namespace {

// By PartKind, from 1.
const FixedName* const kFunctors[] = {nullptr, &alt::v,   &alt::n,  &alt::adj, &alt::art,    &alt::pro,
                                      &alt::adv, &alt::pre, &alt::c, &alt::pt,  &alt::unknown};

// Needs a kind from 1 to 10: entry 0 of the table is null and would be dereferenced.
Name part_functor(PartKind kind) { return *kFunctors[static_cast<int>(kind)]; }

}  // namespace

PartKind part_kind(const Term& part) {
  if (!part.is_compound()) return PartKind::unknown;
  const Name f = part.name();
  const std::size_t arity = part.arity();
  for (int i = 1; i <= 10; ++i) {
    if (f != *kFunctors[i]) continue;
    const auto kind = static_cast<PartKind>(i);
    // The name alone is not enough: v with two arguments is reported as unknown.
    const std::size_t want = (kind == PartKind::pre || kind == PartKind::c || kind == PartKind::pt ||
                              kind == PartKind::unknown)
                                 ? 0
                                 : 1;
    return arity == want ? kind : PartKind::unknown;
  }
  return PartKind::unknown;
}

bool has_codes(PartKind kind) {
  return kind == PartKind::v || kind == PartKind::n || kind == PartKind::adj || kind == PartKind::adv;
}

std::vector<int> part_codes(const Term& part) {
  std::vector<int> codes;
  // An argument that is not a list gives no codes, and elements that are not integers are skipped.
  if (!has_codes(part_kind(part)) || !part.arg(0).is_list()) return codes;
  for (const Term& e : part.arg(0).elements())
    if (e.is_int()) codes.push_back(e.as_int());
  return codes;
}

Term part_term(PartKind kind, const std::vector<int>& codes) {
  // An empty code list still makes a one-argument term, which part_kind requires. For the kinds
  // without codes the list is ignored.
  if (has_codes(kind)) {
    Terms list;
    list.reserve(codes.size());
    for (int c : codes) list.push_back(t::i(c));
    return t::f(part_functor(kind), {t::l(std::move(list))});
  }
  if (kind == PartKind::art || kind == PartKind::pro)
    throw std::invalid_argument("part_term: art and pro carry a string");
  return t::f(part_functor(kind));
}

Term pro_part(std::string_view group) { return t::f(alt::pro, {t::s(group)}); }
Term unknown_part() { return t::f(alt::unknown); }

const Term& be_part() {
  static const Term be = part_term(PartKind::v, {258, 259, 260, 261, 262, 263, 264, 265});
  return be;
}

bool is_be_part(const Term& part) { return part == be_part(); }

const TypeRef& part_type() {
  static const TypeRef t = [] {
    declare_dictionary_types();
    return TypeRef::parse("part");
  }();
  return t;
}

const TypeRef& anom_type() {
  static const TypeRef t = [] {
    declare_dictionary_types();
    return TypeRef::parse("anom");
  }();
  return t;
}

Term Anom::term() const { return t::f(alt::a, {t::s(word), part, t::i(number), t::s(form)}); }

// Does not check its input: the term must have the four arguments in the order that term() writes.
Anom Anom::from(const Term& a) {
  Anom r;
  r.word = a.arg(0).as_str();
  r.part = a.arg(1);
  r.number = a.arg(2).as_int();
  r.form = a.arg(3).as_str();
  return r;
}

}  // namespace lumden
