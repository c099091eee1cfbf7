// The stored form of a term: a compact byte string directed by the term's
// type, used by the external database for chain entries.
//
// The type, not the bytes, tells what comes next, so nothing but the values
// is written:
//
//   integer    zig-zag variable-length integer (1 byte for -64..63)
//   real       8 bytes, IEEE 754 double, little-endian
//   string     variable-length byte count, then the bytes as they are (cp1251)
//   symbol     as string
//   char       1 byte
//   ref        variable-length unsigned integer
//   list       variable-length element count, then the elements
//   compound   variable-length alternative number (1-based, from the type's
//              declaration; the functor is not stored), then the arguments by
//              the alternative's argument types
//
// Variable-length integers are 7 bits a byte, low group first, high bit set
// on every byte but the last. Since alternatives are stored by number, the
// declaration order of a stored type is part of the file format: new
// alternatives go at the end.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/term.h"
#include "runtime/types.h"

namespace lumden {

// Encoding and decoding accept kMaxTermDepth (term.h) nested lists and
// compounds, as every walk over terms does.

// Throws RunError(err::kTermType) when the term is not a value of the type,
// RunError(err::kTermDepth) when it nests deeper than kMaxTermDepth.
std::string encode_term(const Term& term, const TypeRef& type);
void append_encoded_term(std::string& out, const Term& term, const TypeRef& type);

// Throws RunError(err::kDbCorrupt) when the bytes are not exactly one value
// of the type (bytes nested deeper than kMaxTermDepth included: no term that
// deep is ever stored).
Term decode_term(std::string_view bytes, const TypeRef& type);

// The small parts of terms decoded lately, shared: a knowledge base's
// statements repeat the same words, names and phrases thousands of times,
// and a part decoded once is taken again instead of being built anew (each
// node of a term costs one or two allocations). A part is known by its
// declared type and its stored bytes, which decode to one term only, so a
// part taken again is the term decoding would give. Only compounds of at
// most kMaxSharedBytes stored bytes and strings of at most kMaxSharedText
// bytes are kept, at most `max_parts` of them; past that all are dropped and
// the keeping starts again.
//
//   SharedParts parts;
//   Term a = decode_term(bytes_a, type, parts), b = decode_term(bytes_b, type, parts);
class SharedParts {
 public:
  static constexpr std::size_t kMaxSharedBytes = 96;
  static constexpr std::size_t kMaxSharedText = 32;
  explicit SharedParts(std::size_t max_parts = 16384) : max_parts_(max_parts) {}
  void clear() { parts_.clear(); }
  std::size_t size() const { return parts_.size(); }

  // For the decoder: the part of this type (a TypeDecl, or nullptr for a
  // string) stored as these bytes, or null; keeps one. Where each compound
  // of the term being decoded starts and ends, and where the compounds after
  // its own begin.
  const Term* find(const void* type, std::string_view bytes);
  void keep(const void* type, std::string_view bytes, const Term& part);
  struct Span {
    std::size_t start = 0, end = 0;
    std::uint32_t next = 0;
  };
  std::vector<Span> spans;

 private:
  void key_of(const void* type, std::string_view bytes);
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  std::size_t max_parts_;
  std::string key_;  // the key being looked up: the type's address, then the bytes
  std::unordered_map<std::string, Term, Hash, std::equal_to<>> parts_;
};

// As decode_term, the small parts taken from and kept in `parts`.
Term decode_term(std::string_view bytes, const TypeRef& type, SharedParts& parts);

// Reads a stored term in place, one value at a time and without building
// terms, for code that looks at a few fields of many stored terms (the record
// search). The caller follows the term's type as decode_term does: a string
// is a view into the bytes, a list gives its length and its elements follow,
// a compound gives its alternative and its arguments follow. Bytes that are
// not such a value are RunError(err::kDbCorrupt), as for decode_term.
//
//   TermReader in(bytes);                          // a prnam list
//   for (std::size_t n = in.list(); n > 0; --n) {
//     in.alternative(prnam_decl);                  // prn(name, type)
//     std::string_view name = in.string(), type = in.string();
//   }
//   in.finish();
class TermReader {
 public:
  explicit TermReader(std::string_view bytes) : b_(bytes) {}

  // The 1-based number of the alternative of a compound of the type.
  int alternative(const TypeDecl& type) {
    std::uint64_t n = varint();
    if (n < 1 || n > type.alts.size()) no_alternative(n, type);
    return static_cast<int>(n);
  }
  // A string, symbol or binary.
  std::string_view string() {
    std::uint64_t n = varint();
    if (n > remaining()) corrupt("string runs past the end");
    std::string_view v(b_.data() + p_, static_cast<std::size_t>(n));
    p_ += static_cast<std::size_t>(n);
    return v;
  }
  // The number of elements of a list.
  std::size_t list() {
    std::uint64_t n = varint();
    // Every stored value takes at least one byte.
    if (n > remaining()) corrupt("list runs past the end");
    return static_cast<std::size_t>(n);
  }
  Ref ref();
  std::int32_t integer();
  // One value of the type, checked and passed over.
  void skip(const TypeRef& type) { skip(type, 0); }
  bool at_end() const { return p_ == b_.size(); }
  // Every byte has been read; RunError(err::kDbCorrupt) otherwise.
  void finish();

  // For the decoder. A number below 128 is one byte: read at once.
  std::uint64_t varint() {
    if (p_ < b_.size() && !(static_cast<unsigned char>(b_[p_]) & 0x80)) return static_cast<unsigned char>(b_[p_++]);
    return long_varint();
  }
  void need(std::size_t n);
  unsigned char byte() {
    need(1);
    return static_cast<unsigned char>(b_[p_++]);
  }
  std::string_view bytes(std::size_t n) {
    need(n);
    std::string_view v = b_.substr(p_, n);
    p_ += n;
    return v;
  }
  std::size_t remaining() const { return b_.size() - p_; }
  // The bytes not read yet.
  std::string_view rest() const { return b_.substr(p_); }
  [[noreturn, gnu::noinline]] void corrupt(const std::string& what) const;
  [[noreturn, gnu::noinline]] void corrupt(const char* what) const;

 private:
  void skip(const TypeRef& type, int depth);
  std::uint64_t long_varint();
  [[noreturn, gnu::noinline]] void no_alternative(std::uint64_t n, const TypeDecl& type) const;

  std::string_view b_;
  std::size_t p_ = 0;
};

}  // namespace lumden
