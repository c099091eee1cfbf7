// Terms (term.h). A term is 24 bytes: its kind, its value, and a counted
// reference to the node of a string, list or compound. The node keeps the
// count of the terms that hold it (a plain count: terms live on the
// program's one thread) and whether it holds a text or items, so the last
// holder frees it without a shared pointer's control block; an assignment
// takes the new node before letting go of the old, which may hold it.
//
// The nodes come from free lists that keep up to kKeptNodes freed nodes of
// each size aside and give them out first (a stored statement makes and
// frees some hundred), and every std::vector<Term> takes its buffer of up to
// 8 terms from free lists of its own length (term.h specialises the
// standard allocator for Term, so Terms stays the plain vector its users
// name). The sanitizer build keeps nothing aside, so that a use after free
// is caught.
#include "runtime/term.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <new>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "runtime/errors.h"

namespace lumden {

void throw_term_too_deep() {
  throw RunError(err::kTermDepth, "more than " + std::to_string(kMaxTermDepth) + " nested lists and compounds");
}

namespace {

// The interned names. Texts sit in a deque so that they stay where they are
// as names are added; the table is never freed, so a name outlives every
// term, static ones included.
class NameTable {
 public:
  NameTable() { add(""); }

  std::uint32_t intern(std::string_view text) {
    if (text.empty()) return 0;
    // Call sites name functors by literals, so the same text comes back at
    // the same address: a hit here skips hashing. The bytes are compared
    // all the same, since a buffer may hold another text later. Literals lie
    // side by side, so the address is mixed before it picks a slot.
    auto mixed = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(text.data())) * 0x9E3779B97F4A7C15u;
    Recent& r = recent_[mixed >> (64 - kRecentBits)];
    if (r.data == text.data() && r.size == text.size() &&
        std::memcmp(by_id_[r.id]->data(), text.data(), text.size()) == 0)
      return r.id;
    auto it = ids_.find(text);
    std::uint32_t id = it != ids_.end() ? it->second : add(text);
    r = {text.data(), text.size(), id};
    return id;
  }

  const std::string& text(std::uint32_t id) const { return *by_id_[id]; }

 private:
  std::uint32_t add(std::string_view text) {
    auto id = static_cast<std::uint32_t>(by_id_.size());
    const std::string& kept = texts_.emplace_back(text);
    by_id_.push_back(&kept);
    ids_.emplace(kept, id);
    return id;
  }

  struct Recent {
    const char* data = nullptr;
    std::size_t size = 0;
    std::uint32_t id = 0;
  };
  static constexpr int kRecentBits = 9;
  static constexpr std::size_t kRecent = std::size_t{1} << kRecentBits;

  std::deque<std::string> texts_;
  std::vector<const std::string*> by_id_;
  std::unordered_map<std::string_view, std::uint32_t> ids_;
  std::array<Recent, kRecent> recent_{};
};

NameTable& names() {
  static NameTable* table = new NameTable;
  return *table;
}

}  // namespace

Name::Name(std::string_view text) : id_(names().intern(text)) {}

const std::string& Name::text() const { return names().text(id_); }

int compare_names(Name a, Name b) {
  if (a == b) return 0;
  int c = a.text().compare(b.text());
  return c < 0 ? -1 : 1;
}

namespace {

// The nodes of strings, lists and compounds are made and freed by the
// million (a statement stored builds and frees some hundred), each the same
// few bytes, and the general allocator pays for the sizes it must handle.
// Freed nodes of one size are kept on a list of their own and given out
// again first; the list keeps so many at the most, the rest go back to the
// allocator. Terms are made and freed on the program's one thread, as names
// are interned. The sanitizer build allocates every node afresh, so that a
// node used after it is freed is still caught.
#ifdef LUMDEN_ADDRESS_CHECKS
constexpr std::size_t kKeptNodes = 0;
#else
constexpr std::size_t kKeptNodes = 4096;
#endif

struct FreeNode {
  FreeNode* next;
};
struct FreeNodes {
  FreeNode* first = nullptr;
  std::size_t count = 0;
};

// One list for each size; plain data, so that it outlives every static term.
template <std::size_t Size>
constinit FreeNodes free_nodes{};

}  // namespace

// Nodes made and freed through the free lists above.
struct TermNodes {
  // A node of type T made from its constructor's arguments, its count 1.
  template <class T, class... Args>
  static const Term::Node* make(Args&&... args) {
    static_assert(sizeof(T) >= sizeof(FreeNode));
    FreeNodes& kept = free_nodes<sizeof(T)>;
    void* place;
    if (kept.first) {
      place = kept.first;
      kept.first = kept.first->next;
      --kept.count;
    } else {
      place = ::operator new(sizeof(T));
    }
    try {
      return ::new (place) T(std::forward<Args>(args)...);
    } catch (...) {
      ::operator delete(place);
      throw;
    }
  }

  template <class T>
  static void destroy(const Term::Node* n) noexcept {
    auto* p = const_cast<T*>(static_cast<const T*>(n));
    p->~T();
    FreeNodes& kept = free_nodes<sizeof(T)>;
    if (kept.count < kKeptNodes) {
      kept.first = ::new (static_cast<void*>(p)) FreeNode{kept.first};
      ++kept.count;
      return;
    }
    ::operator delete(p);
  }
};

namespace {
// Freeing a term frees its items, whose freeing frees theirs: recursion as
// deep as the term. Up to kInlineFree levels that is fine; deeper down, the
// items to free are handed to the frame that reached that level, which frees
// them one after the other, so a term of any depth or length is freed in
// bounded stack.
constexpr int kInlineFree = 64;
thread_local int free_depth = 0;
thread_local std::vector<const void*>* free_later = nullptr;  // nodes with items
}  // namespace

void Term::free_node(const Node* n) noexcept {
  if (!n->has_items) {  // a text frees no terms
    TermNodes::destroy<Text>(n);
    return;
  }
  if (free_depth < kInlineFree) {
    ++free_depth;
    TermNodes::destroy<Items>(n);
    --free_depth;
    return;
  }
  if (free_later) {
    free_later->push_back(n);
    return;
  }
  std::vector<const void*> pending;
  free_later = &pending;
  TermNodes::destroy<Items>(n);
  while (!pending.empty()) {
    const auto* next = static_cast<const Node*>(pending.back());
    pending.pop_back();
    TermNodes::destroy<Items>(next);  // its items land in pending in turn
  }
  free_later = nullptr;
}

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
  t.node_ = NodeRef(TermNodes::make<Text>(s));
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
  t.kind_ = Kind::Reference;
  t.ref_ = r;
  return t;
}

Term Term::list(Terms elements) {
  Term t;
  t.kind_ = Kind::List;
  if (!elements.empty()) t.node_ = NodeRef(TermNodes::make<Items>(std::move(elements)));
  return t;
}

Term Term::compound(Name functor, Terms args) {
  Term t;
  t.kind_ = Kind::Compound;
  t.name_ = functor.id();
  if (!args.empty()) t.node_ = NodeRef(TermNodes::make<Items>(std::move(args)));
  return t;
}

Term Term::compound(std::string_view functor, Terms args) { return compound(Name(functor), std::move(args)); }

Term Term::any() {
  Term t;
  t.kind_ = Kind::Any;
  return t;
}

void Term::wrong_kind(const char* wanted) { throw std::logic_error(std::string("term is not ") + wanted); }

void Term::no_such_arg() const { throw std::logic_error("argument index out of range in " + functor()); }

bool Term::is(std::string_view functor, int arity) const {
  return kind_ == Kind::Compound && names().text(name_) == functor &&
         (arity < 0 || items().size() == static_cast<std::size_t>(arity));
}

double Term::as_real() const {
  if (kind_ != Kind::Real) wrong_kind("a real");
  return r_;
}

unsigned char Term::as_char() const {
  if (kind_ != Kind::Char) wrong_kind("a char");
  return c_;
}

lumden::Ref Term::as_ref() const {
  if (kind_ != Kind::Reference) wrong_kind("a reference");
  return ref_;
}

const std::string& Term::functor() const { return name().text(); }

namespace {
template <class T>
int three_way(T a, T b) {
  return a < b ? -1 : b < a ? 1 : 0;
}

// NaN after every number, all NaNs alike.
int three_way_real(double a, double b) {
  bool na = std::isnan(a), nb = std::isnan(b);
  if (na || nb) return na == nb ? 0 : na ? 1 : -1;
  return three_way(a, b);
}

bool same_real(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }
}  // namespace

// The walks, with the nesting depth of the lists and compounds around them.
struct TermWalk {
  static void enter(int depth) {
    if (depth >= kMaxTermDepth) throw_term_too_deep();
  }

  static int order(const Term& a, const Term& b, int depth) {
    if (a.kind_ != b.kind_) return three_way(static_cast<int>(a.kind_), static_cast<int>(b.kind_));
    switch (a.kind_) {
      case Term::Kind::Int: return three_way(a.i_, b.i_);
      case Term::Kind::Real: return three_way_real(a.r_, b.r_);
      case Term::Kind::Char: return three_way(a.c_, b.c_);
      case Term::Kind::Reference: return three_way(a.ref_, b.ref_);
      case Term::Kind::Any: return 0;
      case Term::Kind::Str: {
        // Unsigned byte order, as the database keys are ordered.
        int c = a.as_str().compare(b.as_str());
        return c < 0 ? -1 : c > 0 ? 1 : 0;
      }
      case Term::Kind::List:
        enter(depth);
        if (a.node_ == b.node_) return 0;
        return order_items(a.items(), b.items(), depth);
      case Term::Kind::Compound: {
        enter(depth);
        if (a.name_ != b.name_) return compare_names(a.name(), b.name());
        if (a.node_ == b.node_) return 0;
        if (int n = three_way(a.items().size(), b.items().size())) return n;
        return order_items(a.items(), b.items(), depth);
      }
    }
    return 0;
  }

  // Element by element, then the shorter first. The walks step through
  // the elements rather than index them.
  static int order_items(const Terms& a, const Terms& b, int depth) {
    auto x = a.begin(), y = b.begin();
    for (; x != a.end() && y != b.end(); ++x, ++y)
      if (int c = order(*x, *y, depth + 1)) return c;
    return x != a.end() ? 1 : y != b.end() ? -1 : 0;
  }

  static bool equal(const Term& a, const Term& b, int depth) {
    if (a.kind_ != b.kind_) return false;
    switch (a.kind_) {
      case Term::Kind::Int: return a.i_ == b.i_;
      case Term::Kind::Real: return same_real(a.r_, b.r_);
      case Term::Kind::Char: return a.c_ == b.c_;
      case Term::Kind::Reference: return a.ref_ == b.ref_;
      case Term::Kind::Any: return true;
      case Term::Kind::Str: return a.node_ == b.node_ || a.as_str() == b.as_str();
      case Term::Kind::Compound:
        enter(depth);
        if (a.name_ != b.name_) return false;
        return a.node_ == b.node_ || equal_items(a.items(), b.items(), depth);
      case Term::Kind::List:
        enter(depth);
        return a.node_ == b.node_ || equal_items(a.items(), b.items(), depth);
    }
    return false;
  }

  static bool equal_items(const Terms& a, const Terms& b, int depth) {
    if (a.size() != b.size()) return false;
    for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y)
      if (!equal(*x, *y, depth + 1)) return false;
    return true;
  }

  static bool match(const Term& pattern, const Term& term, int depth) {
    if (pattern.kind_ == Term::Kind::Any) return true;
    if (pattern.kind_ != term.kind_) return false;
    if (pattern.kind_ != Term::Kind::Compound && pattern.kind_ != Term::Kind::List) return equal(pattern, term, depth);
    enter(depth);
    if (pattern.kind_ == Term::Kind::Compound && pattern.name_ != term.name_) return false;
    const Terms& p = pattern.items();
    const Terms& e = term.items();
    if (p.size() != e.size()) return false;
    for (std::size_t k = 0; k < p.size(); ++k)
      if (!match(p[k], e[k], depth + 1)) return false;
    return true;
  }
};

int compare(const Term& a, const Term& b) { return TermWalk::order(a, b, 0); }

bool operator==(const Term& a, const Term& b) { return TermWalk::equal(a, b, 0); }

bool matches(const Term& pattern, const Term& term) { return TermWalk::match(pattern, term, 0); }

std::size_t count_nodes(const Term& t, std::size_t limit) {
  std::size_t n = 0;
  std::vector<const Term*> open{&t};
  while (!open.empty() && n < limit) {
    const Term* x = open.back();
    open.pop_back();
    ++n;
    if (x->is_list())
      for (const Term& e : x->elements()) open.push_back(&e);
    else if (x->is_compound())
      for (const Term& a : x->args()) open.push_back(&a);
  }
  return n;
}

}  // namespace lumden
