#include "runtime/term_codec.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "runtime/errors.h"

namespace lumden {

namespace {

[[noreturn]] void not_of_type(const TypeRef& type) {
  throw RunError(err::kTermType, "term is not of type " + type.text());
}

// Writes into the output string's own bytes, made room for ahead, instead of
// a push at every byte: the string is cut to what was written at the end.
// A failed encoding leaves bytes past the caller's mark.
class Encoder {
 public:
  explicit Encoder(std::string& out) : out_(out), start_(out.size()) {
    p_ = end_ = out.data() + start_;
    grow(0);
  }

  void finish() { out_.resize(static_cast<std::size_t>(p_ - out_.data())); }

  void put(const Term& term, const TypeRef& type, int depth) { put_value(term, type.resolved(), depth); }

 private:
  static constexpr std::size_t kStep = 256;  // room made at once: a statement fits

  // Strings and integers, most of a term's nodes, are written without a
  // call of their own, and a compound of a declared type (not a list
  // alias) goes straight to its alternatives: its declaration is looked at
  // once, not again to resolve the type and once more to encode it.
  [[gnu::always_inline]] void put_part(const Term& term, const TypeRef& type, int depth) {
    switch (type.kind) {
      case TypeRef::Kind::String:
      case TypeRef::Kind::Symbol:
        if (!term.is_str()) break;
        put_text(term.as_str());
        return;
      case TypeRef::Kind::Integer:
        if (!term.is_int()) break;
        put_int(term.as_int());
        return;
      case TypeRef::Kind::Named: {
        const TypeDecl& d = type.decl();
        if (d.alias) break;
        put_compound(term, type, d, depth);
        return;
      }
      default: break;
    }
    put_value(term, type.resolved(), depth);
  }

  void put_value(const Term& term, const TypeRef& type, int depth) {
    switch (type.kind) {
      case TypeRef::Kind::Integer:
        if (!term.is_int()) not_of_type(type);
        put_int(term.as_int());
        return;
      case TypeRef::Kind::Real: {
        if (!term.is_real()) not_of_type(type);
        std::uint64_t bits = std::bit_cast<std::uint64_t>(term.as_real());
        room(8);
        for (int k = 0; k < 8; ++k) *p_++ = static_cast<char>((bits >> (8 * k)) & 0xFF);
        return;
      }
      case TypeRef::Kind::String:
      case TypeRef::Kind::Symbol:
        if (!term.is_str()) not_of_type(type);
        put_text(term.as_str());
        return;
      case TypeRef::Kind::Char:
        if (!term.is_char()) not_of_type(type);
        room(1);
        *p_++ = static_cast<char>(term.as_char());
        return;
      case TypeRef::Kind::Reference:
        if (!term.is_ref()) not_of_type(type);
        put_varint(term.as_ref());
        return;
      case TypeRef::Kind::List: {
        if (!term.is_list()) not_of_type(type);
        if (depth >= kMaxTermDepth) throw_term_too_deep();
        const Terms& elems = term.elements();
        put_varint(elems.size());
        const TypeRef& elem = *type.elem;
        if (elem.kind == TypeRef::Kind::Named && !elem.decl().alias) {  // compounds: the declaration looked at once
          const TypeDecl& d = elem.decl();
          for (const Term& e : elems) put_compound(e, elem, d, depth + 1);
          return;
        }
        for (const Term& e : elems) put_part(e, elem, depth + 1);
        return;
      }
      case TypeRef::Kind::Named: put_compound(term, type, type.decl(), depth); return;
    }
    not_of_type(type);
  }

  // A compound of the declared type `type` (d its declaration, no alias).
  void put_compound(const Term& term, const TypeRef& type, const TypeDecl& d, int depth) {
    if (!term.is_compound()) not_of_type(type);
    if (depth >= kMaxTermDepth) throw_term_too_deep();
    const Terms& args = term.args();
    int n = d.alt_number(term.name(), args.size());
    if (n == 0) not_of_type(type);
    put_varint(static_cast<std::uint64_t>(n));
    // The bounds are read once: every byte written through p_ may, for the
    // compiler, have changed the vectors, which it would read again.
    const TypeRef* arg_type = d.alts[static_cast<std::size_t>(n - 1)].args.data();
    for (const Term *a = args.data(), *end = a + args.size(); a != end; ++a, ++arg_type)
      put_part(*a, *arg_type, depth + 1);
  }

  // Zig-zag: 1 byte for -64..63.
  void put_int(std::int32_t v) {
    put_varint((static_cast<std::uint32_t>(v) << 1) ^ static_cast<std::uint32_t>(v >> 31));
  }
  void put_text(const std::string& s) {
    room(10 + s.size());  // the length and the bytes, made room for at once
    put_varint_in_room(s.size());
    std::memcpy(p_, s.data(), s.size());
    p_ += s.size();
  }
  // 7 bits a byte, low group first, the high bit set on all but the last.
  // Written through a copy of p_: a byte written through p_ itself might,
  // for the compiler, have changed p_, which it would read again.
  void put_varint(std::uint64_t v) {
    room(10);
    put_varint_in_room(v);
  }
  void put_varint_in_room(std::uint64_t v) {
    char* q = p_;
    while (v >= 0x80) {
      *q++ = static_cast<char>((v & 0x7F) | 0x80);
      v >>= 7;
    }
    *q++ = static_cast<char>(v);
    p_ = q;
  }
  void room(std::size_t n) {
    if (static_cast<std::size_t>(end_ - p_) < n) [[unlikely]]
      grow(n);
  }
  // Room for n bytes more, and as much again as this term took so far.
  [[gnu::noinline]] void grow(std::size_t n) {
    const std::size_t at = static_cast<std::size_t>(p_ - out_.data());
    out_.resize(at + n + std::max(kStep, at - start_));
    p_ = out_.data() + at;
    end_ = out_.data() + out_.size();
  }

  std::string& out_;
  std::size_t start_;  // where this term begins in out_
  char* p_;            // the end of what is written
  char* end_;          // the end of out_'s bytes
};

using Span = SharedParts::Span;

// Passes over one value of the type, noting the spans of its compounds in
// the order the decoder meets them: false for bytes that are no value
// (decoding reports them).
class Planner {
 public:
  Planner(std::string_view b, std::vector<Span>& spans) : b_(b), spans_(spans) {}

  bool value(const TypeRef& type0, int depth) {
    if (depth >= kMaxTermDepth) return false;
    const TypeRef& type = type0.resolved();
    std::uint64_t n = 0;
    switch (type.kind) {
      case TypeRef::Kind::Integer:
      case TypeRef::Kind::Reference: return varint(n);
      case TypeRef::Kind::Real: return pass(8);
      case TypeRef::Kind::Char: return pass(1);
      case TypeRef::Kind::String:
      case TypeRef::Kind::Symbol: return varint(n) && n <= b_.size() - p_ && pass(static_cast<std::size_t>(n));
      case TypeRef::Kind::List:
        if (!varint(n) || n > b_.size() - p_) return false;
        for (; n > 0; --n)
          if (!value(*type.elem, depth + 1)) return false;
        return true;
      case TypeRef::Kind::Named: {
        const TypeDecl& d = type.decl();
        const std::size_t at = spans_.size();
        spans_.push_back({p_, 0, 0});
        if (!varint(n) || n < 1 || n > d.alts.size()) return false;
        for (const TypeRef& a : d.alts[static_cast<std::size_t>(n - 1)].args)
          if (!value(a, depth + 1)) return false;
        spans_[at].end = p_;
        spans_[at].next = static_cast<std::uint32_t>(spans_.size());
        return true;
      }
    }
    return false;
  }

 private:
  bool pass(std::size_t n) {
    if (b_.size() - p_ < n) return false;
    p_ += n;
    return true;
  }
  bool varint(std::uint64_t& v) {
    v = 0;
    for (int shift = 0; shift < 64 && p_ < b_.size(); shift += 7) {
      const auto c = static_cast<unsigned char>(b_[p_++]);
      v |= static_cast<std::uint64_t>(c & 0x7F) << shift;
      if (!(c & 0x80)) return true;
    }
    return false;
  }
  std::string_view b_;
  std::size_t p_ = 0;
  std::vector<Span>& spans_;
};

class Decoder {
 public:
  explicit Decoder(std::string_view bytes) : in_(bytes), size_(bytes.size()) {}
  // Decoding takes its small parts from `parts` and keeps them there; bytes
  // that are no value are decoded without them, to be reported as ever.
  Decoder(std::string_view bytes, const TypeRef& type, SharedParts& parts) : Decoder(bytes) {
    spans_ = &parts.spans;
    spans_->clear();
    if (Planner(bytes, *spans_).value(type, 0)) parts_ = &parts;
  }

  Term get(const TypeRef& type0, int depth) {
    const TypeRef& type = type0.resolved();
    switch (type.kind) {
      case TypeRef::Kind::Integer: return Term::integer(in_.integer());
      case TypeRef::Kind::Real: {
        std::string_view b = in_.bytes(8);
        std::uint64_t bits = 0;
        for (int k = 0; k < 8; ++k)
          bits |= static_cast<std::uint64_t>(static_cast<unsigned char>(b[static_cast<std::size_t>(k)])) << (8 * k);
        return Term::real(std::bit_cast<double>(bits));
      }
      case TypeRef::Kind::String:
      case TypeRef::Kind::Symbol: return parts_ ? shared_text(in_.string()) : Term::str(in_.string());
      case TypeRef::Kind::Char: return Term::chr(in_.byte());
      case TypeRef::Kind::Reference: return Term::ref(in_.ref());
      case TypeRef::Kind::List: return get_list(*type.elem, depth);
      case TypeRef::Kind::Named: return parts_ ? shared_compound(type.decl(), depth) : get_compound(type.decl(), depth);
    }
    in_.corrupt("unknown type");
  }

  void finish() { in_.finish(); }

 private:
  // get() recurses once a level through these; their frames are kept small
  // so that the depth limit holds in the sanitizer build too.
  Term get_list(const TypeRef& elem, int depth) {
    if (depth >= kMaxTermDepth) in_.corrupt("nested too deeply");
    std::size_t n = in_.list();
    Terms elems;
    elems.reserve(n);
    for (std::size_t k = 0; k < n; ++k) elems.push_back(get(elem, depth + 1));
    return Term::list(std::move(elems));
  }

  Term get_compound(const TypeDecl& d, int depth) {
    if (depth >= kMaxTermDepth) in_.corrupt("nested too deeply");
    const AltDecl& alt = d.alts[static_cast<std::size_t>(in_.alternative(d) - 1)];
    Terms args;
    args.reserve(alt.args.size());
    for (const TypeRef& a : alt.args) args.push_back(get(a, depth + 1));
    return Term::compound(alt.name, std::move(args));
  }

  Term shared_text(std::string_view text) {
    if (text.size() > SharedParts::kMaxSharedText) return Term::str(text);
    if (const Term* known = parts_->find(nullptr, text)) return *known;
    Term made = Term::str(text);
    parts_->keep(nullptr, text, made);
    return made;
  }

  // A small compound as it was decoded before, else decoded and kept. The
  // plan passed over each of its nodes at the depth decoding meets it, so a
  // part taken again is one decoding would accept where it stands.
  Term shared_compound(const TypeDecl& d, int depth) {
    const std::size_t at = size_ - in_.remaining();
    const std::vector<Span>& spans = *spans_;
    if (next_span_ >= spans.size() || spans[next_span_].start != at) {  // out of step: no more sharing
      parts_ = nullptr;
      return get_compound(d, depth);
    }
    const Span span = spans[next_span_++];
    const std::size_t length = span.end - span.start;
    if (length > SharedParts::kMaxSharedBytes) return get_compound(d, depth);
    const std::string_view bytes = in_.rest().substr(0, length);
    if (const Term* known = parts_->find(&d, bytes)) {
      in_.bytes(length);
      next_span_ = span.next;
      return *known;
    }
    Term made = get_compound(d, depth);
    if (parts_) parts_->keep(&d, bytes, made);
    return made;
  }

  TermReader in_;
  std::size_t size_;
  SharedParts* parts_ = nullptr;
  std::vector<Span>* spans_ = nullptr;  // the parts' own, filled for this term
  std::size_t next_span_ = 0;
};

}  // namespace

void SharedParts::key_of(const void* type, std::string_view bytes) {
  key_.assign(reinterpret_cast<const char*>(&type), sizeof type);
  key_.append(bytes);
}

const Term* SharedParts::find(const void* type, std::string_view bytes) {
  key_of(type, bytes);
  auto it = parts_.find(std::string_view(key_));
  return it == parts_.end() ? nullptr : &it->second;
}

void SharedParts::keep(const void* type, std::string_view bytes, const Term& part) {
  if (parts_.size() >= max_parts_) parts_.clear();
  key_of(type, bytes);
  parts_.emplace(key_, part);
}

void append_encoded_term(std::string& out, const Term& term, const TypeRef& type) {
  std::size_t mark = out.size();
  try {
    Encoder e(out);
    e.put(term, type, 0);
    e.finish();
  } catch (...) {
    out.resize(mark);
    throw;
  }
}

std::string encode_term(const Term& term, const TypeRef& type) {
  std::string out;
  Encoder e(out);
  e.put(term, type, 0);
  e.finish();
  return out;
}

// ---- Reading in place ----------------------------------------------------------

std::uint64_t TermReader::long_varint() {
  std::uint64_t v = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    auto c = byte();
    if (shift == 63 && (c & 0x7E)) corrupt("number too long");
    v |= static_cast<std::uint64_t>(c & 0x7F) << shift;
    if (!(c & 0x80)) return v;
  }
  corrupt("number too long");
}

void TermReader::need(std::size_t n) {
  if (remaining() < n) corrupt("term cut short");
}

void TermReader::corrupt(const std::string& what) const {
  throw RunError(err::kDbCorrupt, "stored term: " + what + " at byte " + std::to_string(p_));
}

void TermReader::corrupt(const char* what) const { corrupt(std::string(what)); }

void TermReader::no_alternative(std::uint64_t n, const TypeDecl& type) const {
  corrupt("no alternative " + std::to_string(n) + " in type " + type.name);
}

Ref TermReader::ref() {
  std::uint64_t r = varint();
  if (r > 0xFFFFFFFFu) corrupt("reference out of range");
  return static_cast<Ref>(r);
}

std::int32_t TermReader::integer() {
  std::uint64_t zz = varint();
  if (zz > 0xFFFFFFFFu) corrupt("integer out of range");
  auto u = static_cast<std::uint32_t>(zz);
  return static_cast<std::int32_t>((u >> 1) ^ (~(u & 1) + 1));
}

void TermReader::finish() {
  if (!at_end()) corrupt("bytes left after the term");
}

void TermReader::skip(const TypeRef& type0, int depth) {
  const TypeRef& type = type0.resolved();
  switch (type.kind) {
    case TypeRef::Kind::Integer: integer(); return;
    case TypeRef::Kind::Real: bytes(8); return;
    case TypeRef::Kind::String:
    case TypeRef::Kind::Symbol: string(); return;
    case TypeRef::Kind::Char: byte(); return;
    case TypeRef::Kind::Reference: ref(); return;
    case TypeRef::Kind::List: {
      if (depth >= kMaxTermDepth) corrupt("nested too deeply");
      for (std::size_t n = list(); n > 0; --n) skip(*type.elem, depth + 1);
      return;
    }
    case TypeRef::Kind::Named: {
      if (depth >= kMaxTermDepth) corrupt("nested too deeply");
      const TypeDecl& d = type.decl();
      for (const TypeRef& a : d.alts[static_cast<std::size_t>(alternative(d) - 1)].args) skip(a, depth + 1);
      return;
    }
  }
  corrupt("unknown type");
}

// ---- Decoding ------------------------------------------------------------------

Term decode_term(std::string_view bytes, const TypeRef& type) {
  Decoder d(bytes);
  Term t = d.get(type, 0);
  d.finish();
  return t;
}

Term decode_term(std::string_view bytes, const TypeRef& type, SharedParts& parts) {
  Decoder d(bytes, type, parts);
  Term t = d.get(type, 0);
  d.finish();
  return t;
}

}  // namespace lumden
