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

#include <string>
#include <string_view>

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

}  // namespace lumden
