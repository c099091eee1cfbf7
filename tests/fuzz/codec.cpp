// The stored form of terms: any bytes decode to a term of the type or are
// refused with a run error; what decodes encodes to bytes that decode to the
// same encoding again; decoding with the parts of earlier inputs shared
// gives the same term or the same refusal.
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz_support.h"
#include "runtime/errors.h"
#include "runtime/term_codec.h"

using namespace lumden;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = (fuzz::declare_all_types(), true);
  (void)ready;
  std::string_view bytes;
  TypeRef type = fuzz::type_of_input(fuzz::as_text(data, size), bytes);
  static SharedParts parts;  // kept from input to input, as the word index keeps them
  std::optional<std::string> shared;
  try {
    shared = encode_term(decode_term(bytes, type, parts), type);
  } catch (const RunError&) {
  }
  Term t;
  try {
    t = decode_term(bytes, type);
  } catch (const RunError&) {
    // not a value of the type (or nested deeper than the run-time takes): refused
    fuzz::require(!shared, "decoded with shared parts what decoding alone refuses");
    return 0;
  }
  fuzz::require(shared && *shared == encode_term(t, type), "decoded with shared parts to another term");
  fuzz::require(has_type(t, type), "decoded a term not of its type");
  // Compared as bytes: a decoded real may be a NaN, which equals nothing.
  std::string canonical = encode_term(t, type);
  fuzz::require(canonical.size() <= bytes.size(), "an encoding longer than the bytes it came from");
  fuzz::require(encode_term(decode_term(canonical, type), type) == canonical, "an encoding does not decode back");
  return 0;
}
