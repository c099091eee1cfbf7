// Closed types, declared once as data.
//
// A declaration lists the alternatives of a type in their stored order:
//
//   declare_types(R"(
//     place   = in_memory ; in_ems ; in_file
//     rct     = rct(integer, integer, integer, integer)
//     sterm   = v(string) ; c(string, sterml) ; n ; ...
//     sterml  = sterm*
//   )");
//
// An alternative's number is its position in the declaration, counted from 1;
// it is what the stored formats keep. Argument types are the primitives
// integer, real, string, symbol, char, ref and binary (a byte block, held as a
// string), a declared type name, or any of
// these followed by "*" for a list. A name declared as "x = y*" is a list
// type. Names are global; each is declared once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/term.h"

namespace lumden {

struct TypeDecl;

// The type of one value: a primitive, a declared type, or a list of a type.
struct TypeRef {
  enum class Kind : std::uint8_t { Integer, Real, String, Symbol, Char, Reference, Named, List };
  Kind kind = Kind::Integer;
  std::string name;                    // for Named (resolved on first use)
  std::shared_ptr<const TypeRef> elem;  // for List
  mutable const TypeDecl* cached = nullptr;  // Named, once looked up

  // Parses "integer", "sterm", "sterm*", "string**".
  static TypeRef parse(std::string_view text);
  static TypeRef named(std::string_view name) { return parse(name); }

  // The declaration behind a Named type (declared list types are followed).
  // Inline, as resolved(): the term codec asks both at every node.
  const TypeDecl& decl() const {
    if (cached) [[likely]]
      return *cached;
    return look_up();
  }
  // This type with declared list aliases followed to the List form: this
  // type itself, or the list type held by the alias declaration.
  const TypeRef& resolved() const;  // inline below
  std::string text() const;

 private:
  const TypeDecl& look_up() const;
};

struct AltDecl {
  std::string functor;
  Name name;  // the functor, interned
  std::vector<TypeRef> args;
};

struct TypeDecl {
  std::string name;
  std::vector<AltDecl> alts;  // empty for a list alias
  std::shared_ptr<const TypeRef> alias;  // "x = y*"

  // The 1-based number of the alternative with this functor and arity; 0 if none.
  int alt_number(std::string_view functor, std::size_t arity) const;
  int alt_number(Name functor, std::size_t arity) const;  // inline below
  const AltDecl& alt(int number) const;  // 1-based

 private:
  // The first alternative of each functor and arity, by the functor's
  // name: an open hash table of twice the alternatives' count, made at the
  // first lookup by name (every stored compound asks it; a type has up to a
  // few dozen alternatives). A slot's number is 0 when empty.
  struct FunctorSlot {
    std::uint32_t name = 0;
    std::uint32_t arity = 0;
    std::uint32_t number = 0;
  };
  mutable std::vector<FunctorSlot> by_functor_;
  static std::size_t functor_slot(std::uint32_t name, std::size_t arity, std::size_t mask) {
    return static_cast<std::size_t>(((name + static_cast<std::uint32_t>(arity) * 0x51ED27u) * 0x9E3779B1u) >> 7) & mask;
  }
  void index_functors() const;
};

inline int TypeDecl::alt_number(Name functor, std::size_t arity) const {
  if (by_functor_.empty()) [[unlikely]]
    index_functors();
  const std::size_t mask = by_functor_.size() - 1;
  for (std::size_t at = functor_slot(functor.id(), arity, mask);; at = (at + 1) & mask) {
    const FunctorSlot& slot = by_functor_[at];
    if (slot.number == 0) return 0;  // no alternative has this functor and arity
    if (slot.name == functor.id() && slot.arity == arity) return static_cast<int>(slot.number);
  }
}

inline const TypeRef& TypeRef::resolved() const {
  const TypeRef* t = this;
  while (t->kind == Kind::Named) {
    const TypeDecl& d = t->decl();
    if (!d.alias) break;
    t = d.alias.get();
  }
  return *t;
}

// Declares the types of the text; throws std::invalid_argument on a syntax
// error or a name declared twice.
void declare_types(std::string_view text);
// Reads signatures in the grammar of a type's alternatives, "name" or
// "name(type, ...)", separated by ";" or line ends (the fact kinds of a fact
// table); throws std::invalid_argument on a syntax error.
std::vector<AltDecl> parse_signatures(std::string_view text);
// The declared type; throws std::out_of_range for an unknown name.
const TypeDecl& type_decl(std::string_view name);
bool type_declared(std::string_view name);
// Every declared type name, in declaration order.
std::vector<std::string> declared_type_names();

// True when the term is a value of the type.
bool has_type(const Term& term, const TypeRef& type);
// Order of two values of one type: compounds by alternative number first,
// as the run-time orders them, then by their arguments.
int compare(const Term& a, const Term& b, const TypeRef& type);

}  // namespace lumden
