// The import of a text or an HTML file: the input's first byte chooses the
// format (odd: HTML) and the tagged fields, the rest is the file. Every file
// ends in stored records or a line of the log, and the run leaves nothing
// open.
#include <cstdint>

#include "fuzz_files.h"
#include "import/import.h"
#include "records/record_file.h"
#include "records/record_state.h"
#include "runtime/errors.h"
#include "runtime/paths.h"

using namespace lumden;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::start_quietly();
  if (size == 0) return 0;
  const std::string dir = fuzz::scratch_dir();
  records::put_db_name(dir + "fuzz.dba");
  fuzz::remove_db_file(dir + "fuzz.dba");
  const bool html = data[0] & 1;
  std::string settings = "has_dic(\"title\")\nimp_fldnst_val(\"#\")\n";
  if (data[0] & 2) settings += "imp_vsl_flag\n";
  if (data[0] & 4) settings += "imp_sepflds_flag\n";
  if (data[0] & 8) settings += "imp_emplin_flag\n";
  if (html) settings += "inp_format(\"html\")\n";
  db_settings().clear_all();
  db_settings().consult_text(settings, "fuzz");
  const std::string file = dir + (html ? "in.htm" : "in.txt");
  fuzz::require(write_file(file, std::string(fuzz::as_text(data + 1, size - 1))), "cannot write the file to import");
  try {
    import::import_files({file});
  } catch (const RunError&) {
  }
  fuzz::require(!records::db_is_open(), "the record file stays open after the import");
  return 0;
}
