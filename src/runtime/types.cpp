/*
 * Parses type declarations into a process-wide registry and checks or compares terms against them.
 * declare_types runs DeclParser over a text and stores the resulting TypeDecls; a TypeRef holds
 * just a name until look_up finds the declaration and caches a pointer to it. Types may therefore
 * name each other in any order, but must be declared before a term is checked against them.
 * has_type and compare walk a term and its type side by side, picking the alternative by functor
 * and arity and counting depth to stop at kMaxTermDepth. Alternatives are numbered from 1, with 0
 * meaning none.
 */
#include "runtime/types.h"

#include <map>
#include <stdexcept>

#include "runtime/text.h"

namespace lumden {

namespace {

// Owns the declarations. Nothing here removes or replaces an entry, which the references from
// type_decl and the pointers cached by TypeRef rely on. The map sorts by name, so order keeps the
// sequence of declaration separately; std::less<> allows lookup by string_view without building a
// string.
struct Registry {
  std::map<std::string, std::unique_ptr<TypeDecl>, std::less<>> by_name;
  std::vector<std::string> order;
};

// A function-local static is built on first use, so types can be declared during the static
// initialisation of other source files.
Registry& registry() {
  static Registry r;
  return r;
}

// Type declarations ("name = alt ; alt") and signature lists ("alt ; alt",
// the fact kinds of a table) share the grammar of an alternative.
class DeclParser {
 public:
  // Keeps a view of the text and the bare pointer `what`, so both must outlive the parser.
  DeclParser(std::string_view t, const char* what) : t_(t), what_(what) {}

  std::vector<AltDecl> signatures() {
    std::vector<AltDecl> out;
    for (;;) {
      skip();
      // Empty alternatives are passed over, so stray, doubled or trailing semicolons do no harm in
      // a signature list. In parse() a trailing ";" is an error, since a name must follow it.
      while (peek() == ';') {
        ++p_;
        skip();
      }
      if (p_ >= t_.size()) return out;
      out.push_back(alt());
    }
  }

  std::vector<std::unique_ptr<TypeDecl>> parse() {
    std::vector<std::unique_ptr<TypeDecl>> out;
    skip();
    while (p_ < t_.size()) {
      auto d = std::make_unique<TypeDecl>();
      d->name = ident();
      expect('=');
      // "x = y*" declares a list type.
      std::size_t save = p_;
      // Lookahead: the name is read only to see whether a "*" follows, then p_ goes back so that
      // typeref() or alt() reads it again from the start.
      std::string first = ident();
      skip();
      if (peek() == '*') {
        p_ = save;
        d->alias = std::make_shared<const TypeRef>(typeref());
      } else {
        p_ = save;
        for (;;) {
          d->alts.push_back(alt());
          skip();
          // No separator stands between declarations: one ends at the first alternative without
          // ";" behind it. "a = x ; y b = z" gives a with two alternatives, then b with one.
          if (peek() != ';') break;
          ++p_;
        }
      }
      out.push_back(std::move(d));
      skip();
    }
    return out;
  }

 private:
  AltDecl alt() {
    AltDecl a;
    a.functor = ident();
    a.name = Name(a.functor);
    skip();
    if (peek() == '(') {
      ++p_;
      for (;;) {
        // At least one argument is required once "(" is open, so "n()" fails with "name expected";
        // a functor without arguments is written "n".
        a.args.push_back(typeref());
        skip();
        if (peek() == ',') { ++p_; continue; }
        expect(')');
        break;
      }
    }
    return a;
  }

  TypeRef typeref() {
    std::string n = ident();
    std::size_t stars = 0;
    skip();
    while (peek() == '*') { ++stars; ++p_; skip(); }
    // Blanks and comments between the stars are dropped here, so "integer * *" reaches
    // TypeRef::parse as "integer**".
    std::string text = n + std::string(stars, '*');
    return TypeRef::parse(text);
  }

  std::string ident() {
    skip();
    std::size_t s = p_;
    while (p_ < t_.size() && text::is_name_char(t_[p_])) ++p_;
    if (s == p_) fail("name expected");
    return std::string(t_.substr(s, p_ - s));
  }

  void expect(char c) {
    skip();
    if (peek() != c) fail(std::string("'") + c + "' expected");
    ++p_;
  }

  // The zero byte stands for the end of the text and matches none of the grammar's characters, so
  // callers need no separate end check.
  char peek() const { return p_ < t_.size() ? t_[p_] : '\0'; }

  void skip() {
    while (p_ < t_.size()) {
      char c = t_[p_];
      if (text::is_term_space(c)) { ++p_; continue; }
      if (c == '%') {  // comment to the end of the line
        while (p_ < t_.size() && t_[p_] != '\n') ++p_;
        // The line feed itself is left for the next turn, which skips it as white space.
        continue;
      }
      break;
    }
  }

  [[noreturn]] void fail(const std::string& what) {
    throw std::invalid_argument(std::string(what_) + ": " + what + " at offset " + std::to_string(p_) + " of \"" +
                                std::string(t_) + "\"");
  }

  std::string_view t_;
  const char* what_;
  std::size_t p_ = 0;
};

}  // namespace

// Peels one "*" from the end per recursion: "integer**" becomes a list of lists of integers, and a
// lone "*" ends in the empty-name error. An unknown name is not an error here; it becomes
// Kind::Named and is looked up later.
TypeRef TypeRef::parse(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (!text.empty() && text.back() == '*') {
    TypeRef r;
    r.kind = Kind::List;
    r.elem = std::make_shared<const TypeRef>(parse(text.substr(0, text.size() - 1)));
    return r;
  }
  TypeRef r;
  if (text == "integer") r.kind = Kind::Integer;
  else if (text == "real") r.kind = Kind::Real;
  else if (text == "string" || text == "binary") r.kind = Kind::String;
  else if (text == "symbol") r.kind = Kind::Symbol;
  else if (text == "char") r.kind = Kind::Char;
  else if (text == "ref") r.kind = Kind::Reference;
  else {
    if (text.empty()) throw std::invalid_argument("empty type name");
    r.kind = Kind::Named;
    r.name = std::string(text);
  }
  return r;
}

const TypeDecl& TypeRef::look_up() const {
  if (kind != Kind::Named) throw std::logic_error("type " + text() + " is not a declared type");
  // type_decl throws for an unknown name before the assignment, so a failed lookup leaves the
  // cache as it was and can be repeated once the type is declared.
  cached = &type_decl(name);
  return *cached;
}

// Gives a text that parse() reads back as the same type. "binary" comes out as "string", since
// both share one kind.
std::string TypeRef::text() const {
  switch (kind) {
    case Kind::Integer: return "integer";
    case Kind::Real: return "real";
    case Kind::String: return "string";
    case Kind::Symbol: return "symbol";
    case Kind::Char: return "char";
    case Kind::Reference: return "ref";
    case Kind::Named: return name;
    case Kind::List: return elem->text() + "*";
  }
  return "?";
}

// Arity is part of the key, so f(integer) and f(integer,integer) are different alternatives. With
// equal functor and arity the first one wins.
int TypeDecl::alt_number(std::string_view functor, std::size_t arity) const {
  for (std::size_t k = 0; k < alts.size(); ++k)
    if (alts[k].functor == functor && alts[k].args.size() == arity) return static_cast<int>(k + 1);
  return 0;
}

// Builds an open-addressing hash table from functor id and arity to alternative number. It
// reflects alts as they are now, so a later change to alts needs another call.
void TypeDecl::index_functors() const {
  std::size_t size = 2;
  while (size < 2 * alts.size()) size *= 2;
  std::vector<FunctorSlot> slots(size);
  for (std::size_t k = 0; k < alts.size(); ++k) {
    const std::uint32_t id = alts[k].name.id();
    const std::size_t arity = alts[k].args.size();
    std::size_t at = functor_slot(id, arity, size - 1);
    while (slots[at].number != 0 && !(slots[at].name == id && slots[at].arity == arity)) at = (at + 1) & (size - 1);
    // An occupied slot here means the same functor and arity came earlier; keeping it agrees with
    // alt_number, where the first match wins.
    if (slots[at].number == 0) slots[at] = {id, static_cast<std::uint32_t>(arity), static_cast<std::uint32_t>(k + 1)};
  }
  by_functor_ = std::move(slots);
}

const AltDecl& TypeDecl::alt(int number) const {
  if (number < 1 || static_cast<std::size_t>(number) > alts.size())
    throw std::out_of_range("type " + name + " has no alternative " + std::to_string(number));
  return alts[static_cast<std::size_t>(number - 1)];
}

void declare_types(std::string_view text) {
  // The whole text is parsed, and its names are checked against the registry, before anything is
  // inserted. A syntax error or an already registered name thus leaves the registry unchanged.
  auto decls = DeclParser(text, "type declaration").parse();
  Registry& r = registry();
  for (auto& d : decls)
    if (r.by_name.count(d->name)) throw std::invalid_argument("type " + d->name + " declared twice");
  for (auto& d : decls) {
    // Copied because d gives up its declaration in the emplace below, while the name is still
    // needed as the key.
    std::string n = d->name;
    r.order.push_back(n);
    r.by_name.emplace(n, std::move(d));
  }
}

std::vector<AltDecl> parse_signatures(std::string_view text) {
  return DeclParser(text, "declaration").signatures();
}

const TypeDecl& type_decl(std::string_view name) {
  auto it = registry().by_name.find(name);
  if (it == registry().by_name.end()) throw std::out_of_range("unknown type " + std::string(name));
  return *it->second;
}

bool type_declared(std::string_view name) {
  return registry().by_name.count(name) != 0;
}

std::vector<std::string> declared_type_names() {
  return registry().order;
}

namespace {

// The type walks, with the nesting depth of the lists and compounds around them.
bool has_type_at(const Term& term, const TypeRef& type0, int depth) {
  const TypeRef& type = type0.resolved();
  switch (type.kind) {
    case TypeRef::Kind::Integer: return term.is_int();
    case TypeRef::Kind::Real: return term.is_real();
    case TypeRef::Kind::String:
    case TypeRef::Kind::Symbol: return term.is_str();
    case TypeRef::Kind::Char: return term.is_char();
    case TypeRef::Kind::Reference: return term.is_ref();
    case TypeRef::Kind::List:
      if (!term.is_list()) return false;
      // Tested after the shape, so a mismatch at the limit gives false and only a matching list
      // throws. Depth starts at 0, which allows exactly kMaxTermDepth nested levels.
      if (depth >= kMaxTermDepth) throw_term_too_deep();
      for (const Term& e : term.elements())
        if (!has_type_at(e, *type.elem, depth + 1)) return false;
      return true;
    case TypeRef::Kind::Named: {
      if (!term.is_compound()) return false;
      if (depth >= kMaxTermDepth) throw_term_too_deep();
      const TypeDecl& d = type.decl();
      int n = d.alt_number(term.name(), term.arity());
      if (!n) return false;
      const AltDecl& a = d.alt(n);
      // alt_number matched the arity, so args() has an element for each k.
      for (std::size_t k = 0; k < a.args.size(); ++k)
        if (!has_type_at(term.args()[k], a.args[k], depth + 1)) return false;
      return true;
    }
  }
  return false;
}

// Orders by the declaration where term and type agree in shape, and otherwise falls back to the
// compare without a type.
int compare_at(const Term& a, const Term& b, const TypeRef& type0, int depth) {
  const TypeRef& type = type0.resolved();
  if (type.kind == TypeRef::Kind::List && a.is_list() && b.is_list()) {
    if (depth >= kMaxTermDepth) throw_term_too_deep();
    const Terms& x = a.elements();
    const Terms& y = b.elements();
    std::size_t n = std::min(x.size(), y.size());
    for (std::size_t k = 0; k < n; ++k)
      if (int c = compare_at(x[k], y[k], *type.elem, depth + 1)) return c;
    // All common elements are equal here, so the shorter list comes first: [1,2] before [1,2,0].
    return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
  }
  if (type.kind == TypeRef::Kind::Named && a.is_compound() && b.is_compound()) {
    if (depth >= kMaxTermDepth) throw_term_too_deep();
    const TypeDecl& d = type.decl();
    int na = d.alt_number(a.name(), a.arity());
    int nb = d.alt_number(b.name(), b.arity());
    // Different alternatives sort in declaration order: under "red ; green ; blue", blue against
    // green is 3 against 2 and gives 1. A compound the type does not know has number 0 and sorts
    // before known ones; two unknown ones are compared without the type.
    if (na != nb || !na) return na < nb ? -1 : na > nb ? 1 : compare(a, b);
    const AltDecl& alt = d.alt(na);
    for (std::size_t k = 0; k < alt.args.size(); ++k)
      if (int c = compare_at(a.args()[k], b.args()[k], alt.args[k], depth + 1)) return c;
    return 0;
  }
  return compare(a, b);
}

}  // namespace

bool has_type(const Term& term, const TypeRef& type) { return has_type_at(term, type, 0); }

int compare(const Term& a, const Term& b, const TypeRef& type) { return compare_at(a, b, type, 0); }

}  // namespace lumden
