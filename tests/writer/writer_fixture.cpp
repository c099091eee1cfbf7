/*
 * Runs each writer test with the dictionary open and compares writers' text with tables of cases.
 * SetUp resets the base state and stores exe_dir before begin_dic, and TearDown undoes this in
 * reverse; check passes its cases through run.
 */
#include "writer_fixture.h"

#include "dictionary/dic_types.h"
#include "dictionary/store.h"
#include "runtime/paths.h"
#include "terms/shared_state.h"

namespace lumden::wrtest {

void WriterTest::SetUp() {
  FreshState::SetUp();
  declare_dictionary_types();
  ASSERT_TRUE(file_exists(join_path(LUMDEN_DATA_DIR, kWordsFile))) << "the shipped dictionary is missing";
  app_state().replace_all(t::f(fact::exe_dir, {t::s(std::string(LUMDEN_DATA_DIR) + "/")}));
  ASSERT_TRUE(begin_dic()) << ui_.transcript();
}

void WriterTest::TearDown() {
  end_dic();
  FreshState::TearDown();
}

void WriterTest::reading(const Term& word) { sentence_state().add(fact::tw, word.args()); }

std::string run(const std::function<bool(std::string&)>& writer, std::string start) {
  if (!writer(start)) return kFails;
  return start;
}

void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(run(c.writer, c.start), c.text) << c.what;
}

// Built from the last cell back, as each ll holds the rest of the chain: cells a, b give ll(a,
// ll(b, end)).
Term chain(std::vector<std::pair<const char*, Term>> cells, Term end) {
  Term c = std::move(end);
  for (auto it = cells.rbegin(); it != cells.rend(); ++it) c = t::f(alt::ll, {t::s(it->first), it->second, c});
  return c;
}

}  // namespace lumden::wrtest
