// The stored form of terms: any bytes decode to a term of the type or are
// refused with a run error; what decodes encodes to bytes that decode to the
// same encoding again.
#include <cstdint>

#include "fuzz_support.h"
#include "runtime/errors.h"
#include "runtime/term_codec.h"

using namespace lumden;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = (fuzz::declare_all_types(), true);
  (void)ready;
  std::string_view bytes;
  TypeRef type = fuzz::type_of_input(fuzz::as_text(data, size), bytes);
  Term t;
  try {
    t = decode_term(bytes, type);
  } catch (const RunError&) {
    return 0;  // not a value of the type (or nested deeper than the run-time takes): refused
  }
  fuzz::require(has_type(t, type), "decoded a term not of its type");
  // Compared as bytes: a decoded real may be a NaN, which equals nothing.
  std::string canonical = encode_term(t, type);
  fuzz::require(canonical.size() <= bytes.size(), "an encoding longer than the bytes it came from");
  fuzz::require(encode_term(decode_term(canonical, type), type) == canonical, "an encoding does not decode back");
  return 0;
}
