// Building and reading generic terms, for the converters' own files.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/term.h"
#include "terms/sentence_types.h"

namespace lumden::terms::conv {

using Conv = std::optional<Term> (*)(const Term&);

// A phrase or atom name spelt in the converters' source, as a template
// argument: gc<"np">(...), ga<"n">().
template <std::size_t N>
struct Literal {
  char text[N];
  consteval Literal(const char (&s)[N]) {  // NOLINT: implicit, so that a literal stands for it
    for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
  }
  constexpr std::string_view view() const { return {text, N - 1}; }
};

// The converters name generic phrases and atoms by literals, met again in
// every sentence: the string term of a literal name is made at its first
// use and shared (terms are values).
template <Literal name>
const Term& kept() {
  static const Term text = t::s(name.view());
  return text;
}

// The generic phrase c(name, [args...]), its name given as its string term.
// Its two arguments go straight into their place: a braced list would be
// copied into it, and the copies' counts raised and dropped again.
inline Term gc(const Term& name, Terms args) {
  Terms both;
  both.reserve(2);
  both.push_back(name);
  both.push_back(t::l(std::move(args)));
  return t::f(alt::c, std::move(both));
}
template <Literal name>
Term gc(Terms args) {
  return gc(kept<name>(), std::move(args));
}
inline Term gv(std::string_view name) { return t::f(alt::v, {t::s(name)}); }
// The atom a(text) of a text known only when converting.
inline Term ga(std::string_view text) { return t::f(alt::a, {t::s(text)}); }
template <Literal text>
const Term& ga() {
  static const Term atom = t::f(alt::a, {kept<text>()});
  return atom;
}
inline Term gs(std::string_view text) { return t::f(alt::s, {t::s(text)}); }

// The elements of c(name, [...]) when the term has that name and exactly n
// elements; nullptr otherwise.
inline const Terms* c_args(const Term& g, std::string_view name, std::size_t n) {
  if (!g.is(alt::c, 2) || !g.arg(0).is_str() || g.arg(0).as_str() != name || !g.arg(1).is_list()) return nullptr;
  const Terms& items = g.arg(1).elements();
  return items.size() == n ? &items : nullptr;
}

// The name of c(name, [...]), or nullptr for any other term.
inline const std::string* c_name(const Term& g) {
  if (!g.is(alt::c, 2) || !g.arg(0).is_str() || !g.arg(1).is_list()) return nullptr;
  return &g.arg(0).as_str();
}

// The text of a one-string compound such as s(text), a(text), v(name), f(name).
inline const std::string* single_text(const Term& g, Name functor) {
  if (!g.is(functor, 1) || !g.arg(0).is_str()) return nullptr;
  return &g.arg(0).as_str();
}

inline bool is_atom(const Term& g, std::string_view text) {
  const std::string* s = single_text(g, alt::a);
  return s && *s == text;
}

// Converts x with f and appends the result; false when f fails.
inline bool add(Terms& out, Conv f, const Term& x) {
  std::optional<Term> r = f(x);
  if (!r) return false;
  out.push_back(std::move(*r));
  return true;
}

// A phrase variable f(name) and the generic v(name), both ways.
inline std::optional<Term> var_to(const Term& typed) {
  if (const std::string* n = single_text(typed, alt::f)) return gv(*n);
  return std::nullopt;
}
inline std::optional<Term> var_from(const Term& g) {
  if (const std::string* n = single_text(g, alt::v)) return t::f(alt::f, {t::s(*n)});
  return std::nullopt;
}

}  // namespace lumden::terms::conv
