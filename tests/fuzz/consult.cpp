// Loading a fact file: every line loads or is reported with its line
// number, and what loaded saves as text that loads back to the same facts
// without a problem.
#include <cstdint>

#include "fuzz_support.h"
#include "runtime/errors.h"
#include "runtime/factdb.h"

using namespace lumden;

namespace {

constexpr const char* kDecls = R"(
  rect(string, integer, rct)
  flag
  word(symbol, char, real)
  refs(ref*)
  entry(kbterm)
  prop(prop)
  place(db_selector, string, place)
  nested(integer**)
)";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    fuzz::declare_all_types();
    if (!type_declared("rct")) declare_types("rct = rct(integer, integer, integer, integer)");
    return true;
  }();
  (void)ready;
  std::string_view text = fuzz::as_text(data, size);
  if (fuzz::deeper_than_reader_takes(text)) return -1;  // see deeper_than_reader_takes

  FactDb db("fuzz", kDecls);
  ConsultResult r;
  try {
    r = db.consult_text(text, "fuzz.cfg");
  } catch (const RunError&) {
    return 0;  // a term nested deeper than the run-time takes: refused, as it should be
  }
  // Lines as many as the file has by any reading of its line ends (LF, CR LF or CR alone).
  int lines = 1;
  for (std::size_t k = 0; k < text.size(); ++k)
    lines += text[k] == '\n' || (text[k] == '\r' && (k + 1 == text.size() || text[k + 1] != '\n'));
  for (const ConsultProblem& p : r.problems)
    fuzz::require(p.line >= 1 && p.line <= lines, "a problem reported on a line the file does not have");
  fuzz::require(r.loaded <= lines, "more facts than lines");

  std::string saved = db.save_text();
  FactDb again("fuzz", kDecls);
  ConsultResult r2 = again.consult_text(saved, "saved.cfg");
  fuzz::require(r2.problems.empty(), "a saved fact file does not load without problems");
  fuzz::require(r2.loaded == r.loaded, "a saved fact file loads another number of facts");
  fuzz::require(again.save_text() == saved, "a saved fact file loads as other facts");
  return 0;
}
