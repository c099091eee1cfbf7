// The whole reading of a typed sentence: the tokenizer over the shipped
// dictionary, then the grammar. Every text ends in a sentence term or in
// "I don't understand", within the parse's bounds, whatever its bytes.
#include <cstdint>

#include "analyser/sentences.h"
#include "fuzz_dictionary.h"
#include "runtime/errors.h"

using namespace lumden;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    fuzz::start_quietly();
    fuzz::open_shipped_dictionary();
    return true;
  }();
  (void)ready;
  std::string text(fuzz::as_text(data, size));
  try {
    read_sentence(text);
  } catch (const RunError& e) {
    // A word the tokenizer asks about is cancelled; nothing else may fail.
    fuzz::require(e.code() == err::kBreak, "reading a sentence ended in a run error");
  }
  return 0;
}
