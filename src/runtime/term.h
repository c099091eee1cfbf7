// Terms: the one value representation of the program.
//
// A term is an integer (32-bit), a real (64-bit), a string (single-byte
// cp1251 text; symbols are strings too), a character, a database reference,
// a list of terms, or a compound: one alternative (functor) of a closed type
// with its arguments in a fixed order. Terms are immutable values; copying one
// is cheap (strings, lists and compounds share their contents, counted).
//
// Functors are interned names (Name): two functors are equal when their
// numbers are, and a compound keeps only the number, not the text. Strings are
// data and keep their own bytes.
//
// Every walk over a term (equality, order, matching, type checks, writing
// term text, encoding) accepts kMaxTermDepth nested lists and compounds and
// throws RunError(err::kTermDepth) when it meets a deeper one, so that no
// input can exhaust the stack; reading term text and decoding refuse deeper
// input as bad text or bytes. Deeper terms can still be built and freed:
// freeing is not recursive.
//
// A term does not know its closed type. The declarations of types.h give the
// type whenever it matters: reading a term from text, storing it in the
// external database (where alternatives are kept by number), and ordering
// alternatives of one type.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lumden {

// A reference to a term stored in an external database; 0 means "none".
using Ref = std::uint32_t;

class Term;
using Terms = std::vector<Term>;

// Whether this build checks addresses (AddressSanitizer): the term code then
// keeps no freed memory for reuse, so that a use after free is still caught.
#if defined(__SANITIZE_ADDRESS__)
#define LUMDEN_ADDRESS_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMDEN_ADDRESS_CHECKS 1
#endif
#endif

namespace term_detail {
// The element buffers of lists and compounds, and of every other vector of
// terms, are made and freed by the million, mostly a few terms long (a
// statement stored builds and frees some hundred). Freed buffers of up to
// kKeptBufferTerms terms are kept on a list for their length and given out
// again first, each list at most kKeptBuffers long; the rest go back to the
// general allocator. Terms are made and freed on the program's one thread.
struct FreeBuffer {
  FreeBuffer* next;
};
struct FreeBuffers {
  FreeBuffer* first = nullptr;
  std::size_t count = 0;
};
inline constexpr std::size_t kKeptBufferTerms = 8;
#ifdef LUMDEN_ADDRESS_CHECKS
inline constexpr std::size_t kKeptBuffers = 0;
#else
inline constexpr std::size_t kKeptBuffers = 1024;
#endif
// Plain data, so that the lists outlive every static term.
inline constinit FreeBuffers free_buffers[kKeptBufferTerms]{};
}  // namespace term_detail

}  // namespace lumden

// Every std::vector<Term> takes its buffer from the free lists above: the
// standard allocator for terms, specialised so that Terms stays the plain
// vector its users name. Allocators of one type are all equal.
template <>
class std::allocator<lumden::Term> {
 public:
  using value_type = lumden::Term;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using propagate_on_container_move_assignment = std::true_type;
  using is_always_equal = std::true_type;

  constexpr allocator() noexcept = default;
  template <class U>
  constexpr allocator(const allocator<U>&) noexcept {}  // NOLINT: converting, as allocators are

  [[nodiscard]] lumden::Term* allocate(std::size_t n);
  void deallocate(lumden::Term* p, std::size_t n) noexcept;
  friend constexpr bool operator==(const allocator&, const allocator&) noexcept { return true; }
};

namespace lumden {

// The nesting of lists and compounds every walk over terms accepts: a term
// of kMaxTermDepth compounds one inside the other is fine, one more is an
// error. Modest, so that it holds in the sanitizer build's larger frames too.
inline constexpr int kMaxTermDepth = 4000;
// Throws RunError(err::kTermDepth); for walks that find a term too deep.
[[noreturn]] void throw_term_too_deep();

// An interned name: the functor of a compound. Equal names have equal
// numbers; the order of names is the order of their texts (compare_names),
// never that of their numbers, which depend on which name came first.
// Names live as long as the program; interning is not thread-safe (terms
// are built on the program's one thread).
class Name {
 public:
  Name() = default;  // the empty name
  explicit Name(std::string_view text);
  const std::string& text() const;
  std::uint32_t id() const { return id_; }
  friend bool operator==(Name a, Name b) { return a.id_ == b.id_; }
  friend bool operator!=(Name a, Name b) { return a.id_ != b.id_; }

 private:
  friend class Term;
  friend class FixedName;
  struct FromId {};
  Name(FromId, std::uint32_t id) : id_(id) {}
  std::uint32_t id_ = 0;
};

// Order of two names by their texts, unsigned bytes: -1, 0 or 1.
int compare_names(Name a, Name b);

// A name the program knows when it is built: an alternative of a closed
// type or a kind of fact, declared once as a constant so that a misspelt one
// fails to compile (`alt::vp` in terms/sentence_types.h, `fact::tw` in
// terms/shared_state.h). The constant holds only its text; the name is
// interned when it is first used, so a constant needs no construction at
// start-up and is usable in any other static's initialiser. It stands
// wherever a Name does:
//
//   inline constexpr FixedName vp{"vp"};
//   t::f(vp, {verb, dirobj});   term.is(vp, 5);   term.name() == vp
class FixedName {
 public:
  consteval explicit FixedName(std::string_view text) : text_(text) {
    if (text.empty()) throw "a fixed name is never empty";  // fails to compile
  }
  constexpr std::string_view text() const { return text_; }
  Name name() const {
    if (id_ == 0) id_ = Name(text_).id();
    return Name(Name::FromId{}, id_);
  }
  operator Name() const { return name(); }  // implicit: it stands wherever a Name does

 private:
  std::string_view text_;
  mutable std::uint32_t id_ = 0;  // 0 until first used (no non-empty name has it)
};

// The text of a constant's identifier as the name it stands for: one
// trailing underscore, which lets a C++ keyword be a name (`template_` for
// "template"), is not part of it.
consteval std::string_view identifier_name(std::string_view identifier) {
  return identifier.ends_with('_') ? identifier.substr(0, identifier.size() - 1) : identifier;
}

// Declares the constant of a name spelt as its identifier, so that the two
// cannot differ: LUMDEN_FIXED_NAME(vp) is `inline constexpr FixedName vp{"vp"};`.
#define LUMDEN_FIXED_NAME(id) inline constexpr ::lumden::FixedName id{::lumden::identifier_name(#id)};

class Term {
 public:
  enum class Kind : std::uint8_t { Int, Real, Str, Char, Reference, List, Compound, Any };

  Term() : i_(0) {}  // the integer 0
  Term(const Term&) = default;
  Term(Term&&) noexcept = default;
  Term& operator=(const Term&) = default;
  Term& operator=(Term&&) noexcept = default;
  ~Term() = default;

  static Term integer(std::int32_t v);
  static Term real(double v);
  static Term str(std::string_view s);
  static Term chr(unsigned char c);
  static Term ref(lumden::Ref r);
  static Term list(Terms elements);
  static Term compound(std::string_view functor, Terms args = {});
  static Term compound(Name functor, Terms args = {});
  // A wildcard, for patterns only (FactDb::retract, matches()); never stored.
  static Term any();

  Kind kind() const { return kind_; }
  bool is_int() const { return kind_ == Kind::Int; }
  bool is_real() const { return kind_ == Kind::Real; }
  bool is_str() const { return kind_ == Kind::Str; }
  bool is_char() const { return kind_ == Kind::Char; }
  bool is_ref() const { return kind_ == Kind::Reference; }
  bool is_list() const { return kind_ == Kind::List; }
  bool is_compound() const { return kind_ == Kind::Compound; }
  bool is_any() const { return kind_ == Kind::Any; }
  // A compound with this functor and, when arity >= 0, this many arguments.
  bool is(std::string_view functor, int arity = -1) const;
  bool is(Name functor, int arity = -1) const;

  // Accessors; each throws std::logic_error on the wrong kind (and arg() on
  // an index past the arguments). Inline: every proof step reads terms
  // through them, and the checks are one comparison each.
  std::int32_t as_int() const {
    if (kind_ != Kind::Int) [[unlikely]]
      wrong_kind("an integer");
    return i_;
  }
  double as_real() const;
  const std::string& as_str() const;  // inline below
  unsigned char as_char() const;
  lumden::Ref as_ref() const;
  const Terms& elements() const {  // of a list
    if (kind_ != Kind::List) [[unlikely]]
      wrong_kind("a list");
    return items();
  }
  const std::string& functor() const;  // the text of name()
  Name name() const {                   // of a compound
    if (kind_ != Kind::Compound) [[unlikely]]
      wrong_kind("a compound");
    return Name(Name::FromId{}, name_);
  }
  const Terms& args() const {
    if (kind_ != Kind::Compound) [[unlikely]]
      wrong_kind("a compound");
    return items();
  }
  [[gnu::always_inline]] const Term& arg(std::size_t i) const {
    const Terms& a = args();
    if (i >= a.size()) [[unlikely]]
      no_such_arg();
    return a[i];
  }
  std::size_t arity() const { return args().size(); }

  // Reals are equal when their values are, and all NaNs are one value, so
  // that equality is an equivalence and the order below a total one.
  friend bool operator==(const Term& a, const Term& b);
  friend bool operator!=(const Term& a, const Term& b) { return !(a == b); }
  // Structural order: kind, then value; compounds by functor (as text),
  // arity, args; lists element by element; NaN after every other real.
  // Use types.h's compare() for declaration order.
  friend int compare(const Term& a, const Term& b);
  friend bool operator<(const Term& a, const Term& b) { return compare(a, b) < 0; }

 private:
  struct Node;
  struct Text;
  struct Items;
  friend struct TermWalk;
  friend struct TermNodes;
  // Frees a node whose last reference went.
  static void free_node(const Node* n) noexcept;

  // A counted reference to a node, the last of which frees it. The count is
  // a plain one: terms are made, shared and freed on the program's one
  // thread. Assignments take the new node before they let go of the old, as
  // the new one may live inside it.
  class NodeRef {
   public:
    NodeRef() = default;
    explicit NodeRef(const Node* n) noexcept : n_(n) {}  // takes over the node's first count
    NodeRef(const NodeRef& o) noexcept;
    NodeRef(NodeRef&& o) noexcept : n_(o.n_) { o.n_ = nullptr; }
    NodeRef& operator=(const NodeRef& o) noexcept;
    NodeRef& operator=(NodeRef&& o) noexcept {
      const Node* n = o.n_;
      o.n_ = nullptr;
      drop();
      n_ = n;
      return *this;
    }
    ~NodeRef() { drop(); }
    const Node* get() const { return n_; }
    explicit operator bool() const { return n_ != nullptr; }
    friend bool operator==(const NodeRef& a, const NodeRef& b) { return a.n_ == b.n_; }

   private:
    void drop() noexcept;
    const Node* n_ = nullptr;
  };

  const Terms& items() const;
  [[noreturn]] static void wrong_kind(const char* wanted);
  [[noreturn]] void no_such_arg() const;

  Kind kind_ = Kind::Int;
  union {
    std::int32_t i_;
    double r_;
    unsigned char c_;
    lumden::Ref ref_;
    std::uint32_t name_;  // a compound's functor
  };
  // A string's text, or a list's or compound's items (none when empty).
  NodeRef node_;
};

// A string's text, a list's or compound's items: defined here so that the
// accessors above read them inline. A node counts the terms that hold it
// and knows which of the two it is, so that the last one frees it rightly.
struct Term::Node {
  explicit Node(bool with_items) : has_items(with_items) {}
  mutable std::uint32_t refs = 1;
  const bool has_items;
};
struct Term::Text : Node {
  explicit Text(std::string_view s) : Node(false), text(s) {}
  std::string text;
};
struct Term::Items : Node {
  explicit Items(Terms t) : Node(true), items(std::move(t)) {}
  Terms items;
};

inline Term::NodeRef::NodeRef(const NodeRef& o) noexcept : n_(o.n_) {
  if (n_) ++n_->refs;
}
inline Term::NodeRef& Term::NodeRef::operator=(const NodeRef& o) noexcept {
  const Node* n = o.n_;
  if (n) ++n->refs;
  drop();
  n_ = n;
  return *this;
}
inline void Term::NodeRef::drop() noexcept {
  if (n_ && --n_->refs == 0) free_node(n_);
}
namespace term_detail {
inline constinit const Terms kNoTerms{};
}  // namespace term_detail

}  // namespace lumden

inline lumden::Term* std::allocator<lumden::Term>::allocate(std::size_t n) {
  using namespace lumden::term_detail;
  static_assert(sizeof(lumden::Term) >= sizeof(FreeBuffer));
  if (n - 1 < kKeptBufferTerms) {
    FreeBuffers& kept = free_buffers[n - 1];
    if (FreeBuffer* f = kept.first) {
      kept.first = f->next;
      --kept.count;
      return reinterpret_cast<lumden::Term*>(f);
    }
  }
  return static_cast<lumden::Term*>(::operator new(n * sizeof(lumden::Term)));
}

inline void std::allocator<lumden::Term>::deallocate(lumden::Term* p, std::size_t n) noexcept {
  using namespace lumden::term_detail;
  if (n - 1 < kKeptBufferTerms && free_buffers[n - 1].count < kKeptBuffers) {
    FreeBuffers& kept = free_buffers[n - 1];
    kept.first = ::new (static_cast<void*>(p)) FreeBuffer{kept.first};
    ++kept.count;
    return;
  }
  ::operator delete(p);
}

namespace lumden {

inline const Terms& Term::items() const {
  return node_ ? static_cast<const Items*>(node_.get())->items : term_detail::kNoTerms;
}

// Inline: the converters and the engine ask it at every node they meet.
inline bool Term::is(Name functor, int arity) const {
  return kind_ == Kind::Compound && name_ == functor.id() &&
         (arity < 0 || items().size() == static_cast<std::size_t>(arity));
}

inline const std::string& Term::as_str() const {
  if (kind_ != Kind::Str) [[unlikely]]
    wrong_kind("a string");
  return static_cast<const Text*>(node_.get())->text;
}

// Pattern matching: equality where any wildcard in the pattern matches any term.
bool matches(const Term& pattern, const Term& term);
// The nodes of a term (itself, and every list item and argument all the way
// down), counted up to `limit`: what a cache of terms weighs.
std::size_t count_nodes(const Term& t, std::size_t limit);

// Short constructors for code that builds many terms.
namespace t {
inline Term i(std::int32_t v) { return Term::integer(v); }
inline Term r(double v) { return Term::real(v); }
inline Term s(std::string_view v) { return Term::str(v); }
inline Term f(std::string_view functor, Terms args = {}) { return Term::compound(functor, std::move(args)); }
inline Term f(Name functor, Terms args = {}) { return Term::compound(functor, std::move(args)); }
inline Term l(Terms elements) { return Term::list(std::move(elements)); }
inline Term any() { return Term::any(); }
}  // namespace t

}  // namespace lumden
