// The common set-up of the record tests: a fresh temporary directory that is
// the current and the program directory, the record file "books.dba" in it,
// empty tables and the scripted user interface.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "records/record_file.h"
#include "records/record_state.h"
#include "records/storage.h"
#include "runtime/extdb.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "runtime/term_text.h"
#include "support/scripted_ui.h"
#include "terms/shared_state.h"

namespace lumden {
// Terms in test failures as their text.
inline void PrintTo(const Term& term, std::ostream* os) { *os << term_text(term); }
}  // namespace lumden

namespace lumden::testing {

using Keys = std::vector<std::pair<std::string, Ref>>;
using Fields = std::vector<std::pair<std::string, std::string>>;

class RecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_dir_ = std::filesystem::current_path();
    std::string tmpl = (std::filesystem::temp_directory_path() / "lumden-records-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl + "/";
    std::filesystem::current_path(dir_);
    reset_all_state();
    app_state().assertz(t::f("exe_dir", {t::s(dir_)}));
    records::put_db_name(dir_ + "books.dba");
  }

  void TearDown() override {
    while (records::db_is_open()) records::close_db();
    records::close_db1();
    io().close_all();
    reset_all_state();
    std::filesystem::current_path(old_dir_);
    std::filesystem::remove_all(dir_);
  }

  // Settings as the lines of a settings file.
  static void settings(const std::string& lines) {
    ConsultResult r = db_settings().consult_text(lines, "test");
    ASSERT_TRUE(r.problems.empty()) << r.problems.front().text();
  }

  // The form holds a record of the type with the fields, in order.
  static void form(const std::string& type, const Fields& fields) {
    rec_form().clear_all();
    rec_form().assertz(t::f("type", {t::s(type)}));
    for (const auto& [name, value] : fields) rec_form().assertz(t::f("value", {t::s(name), t::s(value)}));
  }

  static Fields form_values() {
    Fields out;
    for (const Term& v : rec_form().all("value")) out.emplace_back(v.arg(0).as_str(), v.arg(1).as_str());
    return out;
  }

  // Adds a record with the file open (as the Add dialog does).
  static std::optional<Ref> add(const std::string& type, const Fields& fields) {
    form(type, fields);
    return records::add_rec();
  }

  static Keys keys(const std::string& tree) {
    Keys out;
    auto bt = records::record_tree(tree);
    if (!bt) return out;
    records::bt_keys(DbSelector::bib, *bt, [&](const std::string& k, Ref r) {
      out.emplace_back(k, r);
      return kNext;
    });
    return out;
  }

  static std::vector<std::string> chain(const std::string& name, const char* type) {
    std::vector<std::string> out;
    extdb::chain_terms(DbSelector::bib, name, TypeRef::parse(type), [&](const Term& term, Ref ref) {
      out.push_back(ref_text(ref) + " " + term_text(term));
      return kNext;
    });
    return out;
  }

  bool exists(const std::string& name) const { return file_exists(dir_ + name); }

  std::string dir_;
  std::filesystem::path old_dir_;
  ScriptedUi ui_;
};

}  // namespace lumden::testing
