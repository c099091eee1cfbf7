// What the tests of the external database share: the fixture that closes
// every database after a test, the test types and terms, and ways to look at
// or change a file from outside, as another program would.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/errors.h"
#include "runtime/extdb.h"
#include "runtime/term.h"
#include "runtime/types.h"
#include "support/temp_dir.h"

namespace lumden::extdbtest {

namespace fs = std::filesystem;

inline constexpr DbSelector kKb = DbSelector::kb;
inline constexpr DbSelector kTmp = DbSelector::tmp;

using Entries = std::vector<std::pair<std::string, Ref>>;
using Texts = std::vector<std::string>;

void declare_extdb_types();
TypeRef str_type();
// textdb_entry = textdb_e(string, integer) ; textdb_rule(textdb_entry, textdb_entry*) ; textdb_at(ref)
TypeRef entry_type();
Term entry_term(std::string_view s, int n);  // textdb_e(s, n)

// The code, or the detail, of the run error the call throws (-1, "" for none).
int run_error_code(const std::function<void()>& f);
std::string run_error_detail(const std::function<void()>& f);

class ExtDb : public ::testing::Test {
 protected:
  void TearDown() override;
  std::string path(std::string_view name) const { return tmp_.file(std::string(name)); }

  // The terms of a chain as text, in order.
  static Texts texts(DbSelector sel, std::string_view chain);
  // Every (key, ref) of a tree, walked with key_first/key_next.
  static Entries entries(DbSelector sel, BtSelector bt);

  lumden::testing::TempDir tmp_;
  const fs::path dir_ = tmp_.path();
};

// Runs SQL on a closed database file, as another program (or a bad disk) would.
void raw_sql(const std::string& file, const std::string& sql);
// A new file with an empty tree "t", changed by the SQL as another program
// would change it, open again as kb; gives the tree.
BtSelector reopened_after(const std::string& file, const std::string& sql);
// A trigger that makes every insert of the key "refused" fail.
inline constexpr const char* kRefuseKeys =
    "CREATE TRIGGER refuse_keys BEFORE INSERT ON keys WHEN CAST(NEW.key AS TEXT) = "
    "'refused' BEGIN SELECT RAISE(ABORT, 'refused'); END;";
// The two numbers the SQL gives of a closed file.
std::pair<int, int> file_numbers(const std::string& f, const char* sql);
// A file as the program wrote it before trees could go without the index by
// reference: two trees, every entry indexed, no word of it in the trees table.
void make_earlier_file(const std::string& f);

// Fills a database with two chains and two trees.
void fill(DbSelector sel);
// Every chain and tree of the database, as text.
std::string describe(DbSelector sel);

// What a walk by the links gives from `from` on: each reference with its
// bytes, "-" for a term of another type.
using Scanned = std::vector<std::pair<Ref, std::string>>;
Scanned by_links(DbSelector sel, Ref from, bool down, const TypeRef& type);
// What chain_scan gives, stopped after `stop_after` terms (0: not stopped).
Scanned scanned(DbSelector sel, Ref from, bool down, const TypeRef& type, std::size_t stop_after = 0);

}  // namespace lumden::extdbtest
