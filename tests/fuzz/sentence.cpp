// The dialogue's sentence cutter: cut one sentence after another from a
// notebook text as the dialogue loop does. Every cut is at least one byte
// and within the text, so the loop always reaches the end.
#include <cstdint>

#include "fuzz_support.h"
#include "runtime/text.h"
#include "shell/dialogue.h"

using namespace lumden;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::QuietUi quiet;
  set_ui(&quiet);
  std::string_view text = fuzz::as_text(data, size);
  DialogueRun run;
  while (!text::skip_blanks(text).empty()) {
    std::size_t n = search_endmark(run, text);
    fuzz::require(n > 0, "no sentence cut from a text that is not blank");
    fuzz::require(n <= text.size(), "a sentence longer than the text");
    text.remove_prefix(n);
  }

  // The quoted-string scanner the tokenizer uses.
  std::string_view rest = fuzz::as_text(data, size);
  for (char q : {'"', '\''}) {
    if (auto s = find_closing_quote(q, rest)) {
      fuzz::require(s->raw <= rest.size() && s->rest.size() == rest.size() - s->raw,
                    "the text after a string does not follow it");
      fuzz::require(s->value.size() + static_cast<std::size_t>(s->escapes) + 1 == s->raw,
                    "a string's value and escapes do not add up to its length");
    }
  }
  return 0;
}
