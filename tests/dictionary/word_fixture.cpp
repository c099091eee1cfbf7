/*
 * Builds a small dictionary on disk and opens it through begin_dic for the tests of the fixture.
 * SetUp writes the files and start makes their directory both program and work directory; TearDown
 * ends the dictionary before the base state goes. stored_parts and entries read the open databases
 * directly, so a test can check what was stored.
 */
#include "word_fixture.h"

#include "dictionary/builder.h"
#include "dictionary/dupkeys.h"
#include "dictionary/lookup.h"
#include "dictionary/store.h"
#include "dictionary/word_dialogs.h"
#include "dictionary/word_state.h"
#include "runtime/paths.h"
#include "runtime/term_text.h"
#include "terms/shared_state.h"

namespace lumden::dictest {

void SmallDic::build(const std::string& dir, const std::string& name, bool with_walk) {
  write_english_alphabet(dir);
  DicBuilder b(join_path(dir, name + ".prt"), join_path(dir, name + ".dic"), Place::in_file);
  b.add("book", N());
  b.add("man", N({258}), {{2, "men"}});
  if (with_walk) {
    // Two adds under one key give "walk" two entries, a verb and a noun.
    b.add("walk", V());
    b.add("walk", N());
  }
  b.add("be", be_part(),
        {{2, "was"}, {3, "being"}, {4, "been"}, {5, "is"}, {6, "am"}, {7, "are"}, {8, "was"}, {9, "were"}});
  b.add("big", Adj({512}));
  b.add("the", Art("def"));
  b.add("to", Pre());
  b.add("it", Pro("pers"));
  b.finish();
}

void SmallDic::build_other(const std::string& dir, const std::string& name, bool with_walk) {
  // Restarting reads the files of dir_ afresh, so words added in memory alone are lost.
  end_dic();
  build(dir, name, with_walk);
  start(dir_.path());
}

void SmallDic::start(const std::string& dir) {
  app_state().replace_all(t::f(fact::exe_dir, {t::s(dir)}));
  app_state().replace_all(t::f(fact::work_dir, {t::s(dir)}));
  // A failure here leaves just this function, but when SetUp made the call GoogleTest skips the
  // test body.
  ASSERT_TRUE(begin_dic()) << ui_.transcript();
}

void SmallDic::SetUp() {
  FreshState::SetUp();
  declare_dictionary_types();
  set_word_dialogs(nullptr);
  build(dir_.path(), "fdic");
  start(dir_.path());
}

void SmallDic::TearDown() {
  end_dic();
  set_word_dialogs(nullptr);
  FreshState::TearDown();
}

std::vector<std::string> SmallDic::stored_parts() {
  std::vector<std::string> out;
  extdb::chain_terms(DbSelector::cdba, kPartsChain, part_type(), [&](const Term& p, Ref) {
    out.push_back(term_text(p));
    return kNext;
  });
  return out;
}

std::size_t SmallDic::entries(const char* tree, const std::string& key) {
  auto bt = get_bt_sel(DbSelector::tdba, tree);
  // A missing tree counts as no entries.
  if (!bt) return 0;
  return dupl_refs(DbSelector::tdba, *bt, key).size();
}

}  // namespace lumden::dictest
