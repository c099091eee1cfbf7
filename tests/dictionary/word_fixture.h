// A small dictionary without the words the adding tests add (no "stop", no
// "go"), opened the way the program opens its dictionary, with the strict
// scripted user interface (support/strict_ui.h).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dic_fixture.h"
#include "runtime/extdb.h"
#include "support/strict_ui.h"

namespace lumden::dictest {

// The small dictionary:
//   nouns   book, man (men), walk
//   verbs   walk;  be v(258..265) with its records
//   others  big adj([512]), the art("def"), to pre, it pro("pers")
class SmallDic : public lumden::testing::FreshState {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the small dictionary as "NAME.prt" and "NAME.dic" into the directory.
  static void build(const std::string& dir, const std::string& name, bool with_walk = true);
  // The same while the dictionary is open: it is closed for the building
  // and started again from the program directory.
  void build_other(const std::string& dir, const std::string& name, bool with_walk = true);
  // Opens the program's dictionary (begin_dic) from the directory.
  void start(const std::string& dir);
  // The terms of the chain "parts", as term text.
  static std::vector<std::string> stored_parts();
  // The number of entries of the key in the open dictionary's tree.
  static std::size_t entries(const char* tree, const std::string& key);

  lumden::testing::StrictUi ui_;
  TempDir dir_;
};

}  // namespace lumden::dictest
