/*
 * Turns input bytes into a term type: a first line naming a known type selects it, any other is
 * hashed onto a list of names. That list is built once, on first need, so types declared later
 * never join it.
 */
#include "fuzz_support.h"

#include <functional>
#include <vector>

#include "terms/sentence_types.h"
#include "terms/shared_types.h"

namespace lumden::fuzz {

void declare_all_types() {
  declare_shared_types();
  terms::declare_sentence_types();
}

std::optional<TypeRef> named_type(std::string_view name) {
  // Stars are stripped only for the lookup: "integer**" is checked as "integer", then parsed
  // whole.
  std::string_view base = name;
  while (!base.empty() && base.back() == '*') base.remove_suffix(1);
  if (base.empty()) return std::nullopt;
  static const char* const primitives[] = {"integer", "real", "string", "symbol", "char", "ref", "binary"};
  bool known = type_declared(base);
  for (const char* p : primitives) known = known || base == p;
  if (!known) return std::nullopt;
  return TypeRef::parse(name);
}

TypeRef type_of_input(std::string_view input, std::string_view& rest) {
  std::size_t eol = input.find('\n');
  std::string_view line = input.substr(0, eol);
  rest = eol == std::string_view::npos ? std::string_view() : input.substr(eol + 1);
  if (auto t = named_type(line)) return *t;
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n = {"integer", "real", "string", "char", "ref", "integer*", "string*"};
    for (const std::string& d : declared_type_names()) n.push_back(d);
    return n;
  }();
  // The literal names keep the divisor above zero even when no type is declared.
  return TypeRef::parse(names[std::hash<std::string_view>{}(line) % names.size()]);
}

}  // namespace lumden::fuzz
