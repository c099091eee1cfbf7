// What the fuzz targets share: a user interface that swallows everything,
// the choice of a type from the input, and the input size the term text
// reader is fed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/types.h"
#include "runtime/ui_port.h"

namespace lumden::fuzz {

// A broken promise of the code under test: libFuzzer keeps the input.
inline void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

// The input as text, byte for byte.
inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The term text reader recurses once per "(" or "[" of nesting; until it
// bounds its own depth, inputs that could nest deeper than the stack holds
// are skipped so that the fuzzer looks for other faults.
inline bool deeper_than_reader_takes(std::string_view text) {
  std::size_t opening = 0;
  for (char c : text)
    if (c == '(' || c == '[') ++opening;
  return opening > 1000;
}

// The type named on the input's first line ("prop", "integer*"), or nullopt
// when it names no declared type.
std::optional<TypeRef> named_type(std::string_view name);

// Declares every type of the program (the shared and the sentence types).
void declare_all_types();

// The input's first line as a type: the type it names, or else one of the
// declared types (and the primitives) chosen by the line's bytes, so that
// mutated names still reach every type. `rest` gets the text after the line.
TypeRef type_of_input(std::string_view input, std::string_view& rest);

// A user interface that shows nothing (the targets call code that writes to
// the message window) and answers every question as cancelled.
class QuietUi final : public SilentUi {
 public:
  void note(const std::string&, const std::string&) override {}
  void error(const std::string&, const std::string&) override {}
  void message(const std::string&) override {}
};

}  // namespace lumden::fuzz
