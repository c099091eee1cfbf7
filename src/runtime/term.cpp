#include "runtime/term.h"

#include <stdexcept>

namespace lumden {

struct Term::Node {
  std::string text;  // string contents or functor
  Terms items;       // list elements or compound arguments
};

Term Term::integer(std::int32_t v) {
  Term t;
  t.kind_ = Kind::Int;
  t.i_ = v;
  return t;
}

Term Term::real(double v) {
  Term t;
  t.kind_ = Kind::Real;
  t.r_ = v;
  return t;
}

Term Term::str(std::string_view s) {
  Term t;
  t.kind_ = Kind::Str;
  t.node_ = std::make_shared<const Node>(Node{std::string(s), {}});
  return t;
}

Term Term::chr(unsigned char c) {
  Term t;
  t.kind_ = Kind::Char;
  t.c_ = c;
  return t;
}

Term Term::ref(lumden::Ref r) {
  Term t;
  t.kind_ = Kind::Ref;
  t.ref_ = r;
  return t;
}

Term Term::list(Terms elements) {
  Term t;
  t.kind_ = Kind::List;
  t.node_ = std::make_shared<const Node>(Node{{}, std::move(elements)});
  return t;
}

Term Term::compound(std::string_view functor, Terms args) {
  Term t;
  t.kind_ = Kind::Compound;
  t.node_ = std::make_shared<const Node>(Node{std::string(functor), std::move(args)});
  return t;
}

Term Term::any() {
  Term t;
  t.kind_ = Kind::Any;
  return t;
}

namespace {
[[noreturn]] void wrong_kind(const char* wanted) {
  throw std::logic_error(std::string("term is not ") + wanted);
}
}  // namespace

bool Term::is(std::string_view functor, int arity) const {
  return kind_ == Kind::Compound && node_->text == functor &&
         (arity < 0 || node_->items.size() == static_cast<std::size_t>(arity));
}

std::int32_t Term::as_int() const {
  if (kind_ != Kind::Int) wrong_kind("an integer");
  return i_;
}

double Term::as_real() const {
  if (kind_ != Kind::Real) wrong_kind("a real");
  return r_;
}

const std::string& Term::as_str() const {
  if (kind_ != Kind::Str) wrong_kind("a string");
  return node_->text;
}

unsigned char Term::as_char() const {
  if (kind_ != Kind::Char) wrong_kind("a char");
  return c_;
}

lumden::Ref Term::as_ref() const {
  if (kind_ != Kind::Ref) wrong_kind("a reference");
  return ref_;
}

const Terms& Term::elements() const {
  if (kind_ != Kind::List) wrong_kind("a list");
  return node_->items;
}

const std::string& Term::functor() const {
  if (kind_ != Kind::Compound) wrong_kind("a compound");
  return node_->text;
}

const Terms& Term::args() const {
  if (kind_ != Kind::Compound) wrong_kind("a compound");
  return node_->items;
}

const Term& Term::arg(std::size_t i) const {
  const Terms& a = args();
  if (i >= a.size()) throw std::logic_error("argument index out of range in " + node_->text);
  return a[i];
}

namespace {
int cmp_items(const Terms& a, const Terms& b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t k = 0; k < n; ++k) {
    if (int c = compare(a[k], b[k])) return c;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

template <class T>
int three_way(T a, T b) {
  return a < b ? -1 : b < a ? 1 : 0;
}
}  // namespace

int compare(const Term& a, const Term& b) {
  if (a.kind_ != b.kind_) return three_way(static_cast<int>(a.kind_), static_cast<int>(b.kind_));
  switch (a.kind_) {
    case Term::Kind::Int: return three_way(a.i_, b.i_);
    case Term::Kind::Real: return three_way(a.r_, b.r_);
    case Term::Kind::Char: return three_way(a.c_, b.c_);
    case Term::Kind::Ref: return three_way(a.ref_, b.ref_);
    case Term::Kind::Any: return 0;
    case Term::Kind::Str: {
      // Unsigned byte order, as the database keys are ordered.
      int c = a.node_->text.compare(b.node_->text);
      return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    case Term::Kind::List:
      if (a.node_ == b.node_) return 0;
      return cmp_items(a.node_->items, b.node_->items);
    case Term::Kind::Compound: {
      if (a.node_ == b.node_) return 0;
      int c = a.node_->text.compare(b.node_->text);
      if (c) return c < 0 ? -1 : 1;
      if (int n = three_way(a.node_->items.size(), b.node_->items.size())) return n;
      return cmp_items(a.node_->items, b.node_->items);
    }
  }
  return 0;
}

bool operator==(const Term& a, const Term& b) {
  if (a.kind_ != b.kind_) return false;
  switch (a.kind_) {
    case Term::Kind::Int: return a.i_ == b.i_;
    case Term::Kind::Real: return a.r_ == b.r_;
    case Term::Kind::Char: return a.c_ == b.c_;
    case Term::Kind::Ref: return a.ref_ == b.ref_;
    case Term::Kind::Any: return true;
    case Term::Kind::Str: return a.node_ == b.node_ || a.node_->text == b.node_->text;
    case Term::Kind::List:
    case Term::Kind::Compound:
      return a.node_ == b.node_ || (a.node_->text == b.node_->text && a.node_->items == b.node_->items);
  }
  return false;
}

bool matches(const Term& pattern, const Term& term) {
  if (pattern.is_any()) return true;
  if (pattern.kind() != term.kind()) return false;
  if (pattern.is_compound()) {
    if (pattern.functor() != term.functor() || pattern.arity() != term.arity()) return false;
    for (std::size_t k = 0; k < pattern.arity(); ++k)
      if (!matches(pattern.args()[k], term.args()[k])) return false;
    return true;
  }
  if (pattern.is_list()) {
    const Terms& p = pattern.elements();
    const Terms& e = term.elements();
    if (p.size() != e.size()) return false;
    for (std::size_t k = 0; k < p.size(); ++k)
      if (!matches(p[k], e[k])) return false;
    return true;
  }
  return pattern == term;
}

}  // namespace lumden
