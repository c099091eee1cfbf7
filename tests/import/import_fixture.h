// The common set-up of the import tests: the record test's temporary
// directory with "books.dba", files written by the test, the import run over
// them, and the stored records read back from chain "general" in a short
// form: "type | name=value | ... | text=..." (lists as their text).
#pragma once

#include <string>
#include <vector>

#include "import/file_import.h"
#include "import/import.h"
#include "records/convert.h"
#include "records/record_fixture.h"
#include "runtime/paths.h"
#include "runtime/term_text.h"

namespace lumden::testing {

class ImportTest : public RecordTest {
 protected:
  void write(const std::string& name, const std::string& text) { ASSERT_TRUE(write_file(dir_ + name, text)); }
  std::string read(const std::string& name) const {
    std::string out;
    if (!read_file(dir_ + name, out)) return "<no file>";
    return out;
  }
  std::string path(const std::string& name) const { return dir_ + name; }

  // Imports the files (written by the test) in one run.
  int import(const std::vector<std::string>& names) {
    std::vector<std::string> files;
    for (const std::string& n : names) files.push_back(path(n));
    return import::import_files(files);
  }

  static std::string short_form(const Term& rec) {
    std::string out = rec.arg(0).as_str();
    for (const Term& object : rec.arg(1).elements())
      for (const Term& field : object.elements()) {
        const std::string& type = field.arg(2).as_str();
        out += " | " + field.arg(0).as_str() + "=" + records::val_str(type, field.arg(1)).value_or("?");
      }
    auto text = records::object_text(rec.arg(2).as_str());
    if (!text) out += " | obj=?";
    else if (!text->empty()) out += " | text=" + *text;
    return out;
  }

  // The records of the file, in chain order.
  std::vector<std::string> stored() {
    std::vector<std::string> out;
    records::OpenRecordFile file;
    extdb::chain_terms(DbSelector::bib, records::kGeneral, records::rec_type(), [&](const Term& rec, Ref) {
      out.push_back(short_form(rec));
      return kNext;
    });
    file.close();
    return out;
  }

  // The import log, one entry per line (the CR LF ends dropped).
  std::vector<std::string> log() const {
    std::vector<std::string> out;
    std::string text = read("ovra.log");
    std::size_t p = 0;
    while (p < text.size()) {
      std::size_t e = text.find("\r\n", p);
      if (e == std::string::npos) e = text.size();
      out.push_back(text.substr(p, e - p));
      p = e + 2;
    }
    return out;
  }
};

using Lines = std::vector<std::string>;

}  // namespace lumden::testing
