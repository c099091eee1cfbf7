// The term text reader: typed (the type named on the first line) and
// untyped. It either reads a term or throws TermSyntaxError; a term it reads
// is written back as text that reads as the same term.
#include <cstdint>

#include "fuzz_support.h"
#include "runtime/errors.h"
#include "runtime/term_text.h"

using namespace lumden;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = (fuzz::declare_all_types(), true);
  (void)ready;
  std::string_view input = fuzz::as_text(data, size);
  if (fuzz::deeper_than_reader_takes(input)) return -1;  // see deeper_than_reader_takes
  std::string_view text;
  TypeRef type = fuzz::type_of_input(input, text);

  try {
    std::size_t used = 0;
    Term t = read_term(text, type, &used);
    fuzz::require(used <= text.size(), "read_term consumed more than the text");
    fuzz::require(has_type(t, type), "read_term gave a term not of its type");
    std::string written = term_text(t);
    fuzz::require(term_from_text(written, type) == t, "typed term text does not read back as the same term");
  } catch (const TermSyntaxError& e) {
    fuzz::require(e.offset <= text.size(), "syntax error beyond the text");
  } catch (const RunError&) {
    // A term nested deeper than the run-time takes: refused, as it should be.
  }

  try {
    std::size_t used = 0;
    Term t = read_term_untyped(text, &used);
    fuzz::require(used <= text.size(), "read_term_untyped consumed more than the text");
    std::string written = term_text(t);
    std::size_t again = 0;
    fuzz::require(read_term_untyped(written, &again) == t && again == written.size(),
                  "untyped term text does not read back as the same term");
  } catch (const TermSyntaxError& e) {
    fuzz::require(e.offset <= text.size(), "syntax error beyond the text");
  } catch (const RunError&) {
    // A term nested deeper than the run-time takes: refused, as it should be.
  }
  return 0;
}
