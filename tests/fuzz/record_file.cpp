// The record file built from the input's records, damaged by the input's
// bytes, then opened, walked and changed: every record and key read, a
// record marked, unmarked, added, changed and deleted, the dictionaries made
// anew. A damaged file is a run error, never a crash or a loop.
#include <cstdint>

#include "fuzz_files.h"
#include "records/record_file.h"
#include "records/record_state.h"
#include "records/storage.h"
#include "runtime/errors.h"
#include "runtime/extdb.h"

using namespace lumden;

namespace {

// A record from one line: its type, then "field=value" parts, "|" between.
void put_on_form(const std::string& line) {
  rec_form().clear_all();
  std::size_t p = 0;
  bool first = true;
  while (p <= line.size()) {
    std::size_t e = line.find('|', p);
    std::string part = line.substr(p, e == std::string::npos ? std::string::npos : e - p);
    if (first) rec_form().assertz(t::f(fact::type, {t::s(part)}));
    else if (std::size_t eq = part.find('='); eq != std::string::npos)
      rec_form().assertz(t::f(fact::value, {t::s(part.substr(0, eq)), t::s(part.substr(eq + 1))}));
    first = false;
    if (e == std::string::npos) break;
    p = e + 1;
  }
}

void walk_and_change(const std::vector<std::string>& lines) {
  records::OpenRecordFile file;
  std::vector<Ref> refs;
  for (auto r = extdb::chain_first(DbSelector::bib, records::kGeneral); r && refs.size() < 1000;
       r = extdb::chain_next(DbSelector::bib, *r)) {
    refs.push_back(*r);
    records::live_record(*r);
  }
  for (const std::string& name : extdb::bt_names(DbSelector::bib)) {
    BtSelector bt = extdb::bt_open(DbSelector::bib, name);
    int steps = 0;
    for (auto k = extdb::key_first(DbSelector::bib, bt); k && ++steps < 1000; k = extdb::key_next(DbSelector::bib, bt))
      extdb::key_current(DbSelector::bib, bt);
    extdb::bt_close(DbSelector::bib, bt);
  }
  if (!refs.empty()) {
    records::mark_record(refs.front());
    records::unmark_record(refs.front());
    put_on_form(lines.empty() ? "Book|title=x" : lines.front());
    records::update_rec(refs.front());
    records::delete_rec(refs.back());
  }
  put_on_form(lines.empty() ? "Book|title=y" : lines.back());
  records::add_rec();
  records::gen_dics();
  file.close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::start_quietly();
  const std::string file = fuzz::scratch_dir() + "fuzz.dba";
  records::put_db_name(file);
  db_settings().clear_all();
  db_settings().consult_text("has_dic(\"title\")\nhas_dic(\"authors\")\n", "fuzz");
  fuzz::FileInput in = fuzz::file_input(fuzz::as_text(data, size), 20);
  if (in.lines.size() > 1 && !in.lines[0].empty() && in.lines[0][0] == '3')
    db_settings().consult_text("db_format(3)\n", "fuzz");
  fuzz::remove_db_file(file);
  try {
    records::OpenRecordFile build;
    for (const std::string& line : in.lines) {
      put_on_form(line);
      records::add_rec();
    }
    build.close();
  } catch (const RunError&) {
  }
  fuzz::damage_file(file, in.damage);
  try {
    walk_and_change(in.lines);
  } catch (const RunError&) {
    // A damaged file says so.
  }
  fuzz::require(!records::db_is_open(), "the record file stays open after its command");
  return 0;
}
