/*
 * Gives each test a dictionary written from scratch and turns lookups into lines of text that can
 * be compared. SetUp depends on its order: the term types are declared first, then the alphabet
 * and the two database files are written, and only then does exe_dir point begin_dic at them. The
 * lookups go through whatever dictionary is open at that moment, so they also show words a test
 * has added or a dictionary it has reopened.
 */
#include "dic_fixture.h"

#include "dictionary/alphabet.h"
#include "dictionary/builder.h"
#include "dictionary/lookup.h"
#include "dictionary/store.h"
#include "runtime/extdb.h"
#include "runtime/paths.h"
#include "runtime/term_text.h"
#include "terms/shared_state.h"

namespace lumden::dictest {

Term V(std::vector<int> codes) { return part_term(PartKind::v, codes); }
Term N(std::vector<int> codes) { return part_term(PartKind::n, codes); }
Term Adj(std::vector<int> codes) { return part_term(PartKind::adj, codes); }
Term Adv(std::vector<int> codes) { return part_term(PartKind::adv, codes); }
Term Art(const char* kind) { return t::f(alt::art, {t::s(kind)}); }
Term Pro(const char* group) { return pro_part(group); }
Term Pre() { return part_term(PartKind::pre); }
Term Unknown() { return unknown_part(); }

void write_english_alphabet(const std::string& dir) {
  std::string text;
  for (char c = 'a'; c <= 'z'; ++c) {
    const bool v = c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u';
    // The std::string around the choice matters: adding a char to a plain literal would move the
    // pointer instead of appending.
    text += std::string(v ? "vowel(\"" : "consonant(\"") + c + "\")\n";
  }
  ASSERT_TRUE(write_file(join_path(dir, "alphab.dic"), text));
}

void FixtureDic::SetUp() {
  FreshState::SetUp();
  declare_dictionary_types();
  write_english_alphabet(dir_.path());
  {
    // The builder lives in its own block so that it is finished and destroyed before begin_dic
    // opens the same files.
    DicBuilder b(join_path(dir_.path(), kPartsFile), join_path(dir_.path(), kWordsFile), Place::in_file);
    for (const char* w : {"bus", "box", "dish", "church", "city", "boy", "hero", "radio", "quiz"}) b.add(w, N());
    b.add("man", N({258}), {{2, "men"}});
    for (const char* w : {"agree", "make", "study", "play", "buzz", "wash", "fix"}) b.add(w, V());
    b.add("walk", V());
    b.add("walk", N());
    b.add("stop", V({512}));
    // A form stored by itself has a code of 256 plus its number: 258 goes with form 2, "went", and
    // 260 with form 4, "gone".
    b.add("go", V({258, 260}), {{2, "went"}, {4, "gone"}});
    b.add("teach", V({258}), {{2, "taught"}});
    b.add("lie", V({258, 260}), {{2, "lay"}, {4, "lain"}});
    b.add("lay", V({258, 260}), {{2, "laid"}, {4, "laid"}});
    b.add("be", be_part(),
          {{2, "was"}, {3, "being"}, {4, "been"}, {5, "is"}, {6, "am"}, {7, "are"}, {8, "was"}, {9, "were"}});
    for (const char* w : {"large", "happy", "grey"}) b.add(w, Adj());
    b.add("big", Adj({512}));
    for (const char* w : {"fast", "quickly", "late"}) b.add(w, Adv());
    b.add("the", Art("def"));
    b.add("to", Pre());
    b.add("it", Pro("pers"));
    b.finish();
  }
  app_state().replace_all(t::f(fact::exe_dir, {t::s(dir_.path())}));
  ASSERT_TRUE(begin_dic()) << ui_.transcript();
}

void FixtureDic::TearDown() {
  // The dictionary is closed before the base class resets the state and before dir_, a member,
  // removes the files.
  end_dic();
  FreshState::TearDown();
}

std::string reading_text(const Reading& r) {
  return r.base + " " + term_text(r.part) + " " + std::to_string(r.form);
}

std::vector<std::string> readings(const std::string& word) {
  std::vector<std::string> out;
  ddic(word, [&](const Reading& r) {
    out.push_back(reading_text(r));
    // Returning kNext asks for the next reading, so every one is collected; kStop would end the
    // walk early.
    return kNext;
  });
  return out;
}

}  // namespace lumden::dictest
