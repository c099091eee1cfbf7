// The desktop boundary's conversions: every cp1251 byte survives the trip
// through UTF-8, and any bytes taken as UTF-8 convert to cp1251 that goes
// through UTF-8 and back unchanged.
#include <cstdint>

#include "fuzz_support.h"
#include "runtime/text.h"

using namespace lumden;

namespace {

bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = fuzz::as_text(data, size);

  std::string utf8 = text::cp1251_to_utf8(input);
  fuzz::require(valid_utf8(utf8), "cp1251_to_utf8 wrote invalid UTF-8");
  fuzz::require(text::utf8_to_cp1251(utf8) == input, "a cp1251 text does not survive the trip through UTF-8");

  std::string cp = text::utf8_to_cp1251(input);
  fuzz::require(cp.size() <= input.size(), "utf8_to_cp1251 gave more bytes than it was given");
  fuzz::require(text::utf8_to_cp1251(text::cp1251_to_utf8(cp)) == cp, "a converted text changes on the next trip");
  return 0;
}
