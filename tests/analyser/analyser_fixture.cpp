/*
 * Gives a test a fresh program state and two ways to supply word readings: a small dictionary
 * written to a temporary directory and opened with begin_dic, or tw facts put straight into
 * sentence_state. SetUp and TearDown both reset the state, so nothing carries over from one test
 * to the next.
 */
#include "analyser_fixture.h"

#include <sstream>

#include "dictionary/dic_types.h"
#include "dictionary/store.h"
#include "runtime/extdb.h"
#include "runtime/paths.h"
#include "runtime/term_text.h"
#include "terms/shared_state.h"

namespace lumden::antest {

void AnalyserTest::SetUp() {
  declare_dictionary_types();
  reset_all_state();
}

void AnalyserTest::TearDown() {
  end_dic();
  extdb::close_all();
  reset_all_state();
}

void AnalyserTest::open_dictionary(std::initializer_list<Entry> entries) {
  dictest::write_english_alphabet(dir_.path());
  {
    // The inner block ends the builder's life before begin_dic opens the dictionary.
    DicBuilder b(join_path(dir_.path(), kPartsFile), join_path(dir_.path(), kWordsFile), Place::in_file);
    for (const Entry& e : entries) b.add(e.word, e.part, e.forms);
    b.finish();
  }
  app_state().replace_all(t::f(fact::exe_dir, {t::s(dir_.path())}));
  ASSERT_TRUE(begin_dic()) << ui_.transcript();
  ui_.forget();
}

std::vector<std::string> recorded_readings() {
  std::vector<std::string> lines;
  for (const Term& f : sentence_state().all(fact::tw))
    lines.push_back(f.arg(0).as_str() + " " + f.arg(1).as_str() + " " + term_text(f.arg(2)) + " " +
                    std::to_string(f.arg(3).as_int()));
  return lines;
}

void record_readings(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    // Fields are split at blanks, so the part's term text must hold none: pro("demo") is read
    // whole.
    std::istringstream in(line);
    std::string word, base, part;
    int form = 0;
    in >> word >> base >> part >> form;
    sentence_state().assertz(
        t::f(fact::tw, {t::s(word), t::s(base), term_from_text(part, "part"), t::i(form)}));
  }
}

std::string token_text(const std::optional<Term>& tokens) { return tokens ? term_text(*tokens) : "none"; }

}  // namespace lumden::antest
