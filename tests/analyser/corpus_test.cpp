// A few hundred sentences of every shape the grammar knows, read with the
// shipped dictionary and semantics: each must give the sentence term recorded beside it
// (or no reading, where "none" is recorded). The grammar's search and its
// word tests may be made faster or smarter; what a sentence means may not
// change without the record saying so.
//
// data/corpus.txt holds pairs of lines: the sentence as typed, then "= "
// and the term text of its reading; lines that begin with "#" are
// comments. With LUMDEN_UPDATE_CORPUS set in the environment the test
// writes the file anew from what the grammar reads, its comments kept;
// every reading written so is read by eye before it is kept.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "analyser/sentences.h"
#include "dictionary/dic_types.h"
#include "dictionary/store.h"
#include "runtime/paths.h"
#include "runtime/term_text.h"
#include "support/fresh_state.h"
#include "terms/shared_state.h"

namespace lumden {
namespace {

const std::string kCorpus = std::string(LUMDEN_SOURCE_DIR) + "/tests/analyser/data/corpus.txt";

struct Entry {
  std::string comments;  // the comment lines before the sentence, kept when the file is written anew
  std::string sentence;
  std::string reading;
};

std::vector<Entry> load() {
  std::vector<Entry> entries;
  std::ifstream in(kCorpus);
  std::string comments;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') {
      comments += line + "\n";
      continue;
    }
    if (line.rfind("= ", 0) == 0 && !entries.empty()) {
      entries.back().reading = line.substr(2);
    } else {
      entries.push_back({comments, line, ""});
      comments.clear();
    }
  }
  return entries;
}

class Corpus : public testing::FreshState {
 protected:
  void SetUp() override {
    FreshState::SetUp();
    declare_dictionary_types();
    ASSERT_TRUE(file_exists(join_path(LUMDEN_DATA_DIR, kWordsFile))) << "build the target dictionary_files";
    app_state().replace_all(t::f(fact::exe_dir, {t::s(std::string(LUMDEN_DATA_DIR) + "/")}));
    ASSERT_TRUE(begin_dic());
    // The semantics the program starts with: the modifier classes of the
    // shipped words.
    ASSERT_TRUE(semantics().consult(join_path(LUMDEN_DATA_DIR, "sem.kbo")).file_found);
  }
  void TearDown() override {
    end_dic();
    FreshState::TearDown();
  }
};

std::string reading_of(const std::string& sentence) {
  auto sent = read_sentence(sentence);
  return sent ? term_text(*sent) : "none";
}

TEST_F(Corpus, EverySentenceReadsAsRecorded) {
  std::vector<Entry> entries = load();
  ASSERT_FALSE(entries.empty()) << kCorpus;
  if (std::getenv("LUMDEN_UPDATE_CORPUS")) {
    std::ofstream out(kCorpus);
    for (const Entry& e : entries) out << e.comments << e.sentence << "\n= " << reading_of(e.sentence) << "\n";
    GTEST_SKIP() << "written anew: " << kCorpus;
  }
  for (const Entry& e : entries) EXPECT_EQ(reading_of(e.sentence), e.reading) << e.sentence;
}

// A number written in words reads as its digits do, wherever a number stands.
TEST_F(Corpus, NumberWordsReadAsTheirDigits) {
  const std::pair<const char*, const char*> cases[] = {
      {"Mary has two cats.", "Mary has 2 cats."},
      {"two cats sleep.", "2 cats sleep."},
      {"one dog barks.", "1 dog barks."},
      {"John has three thousand five hundred dollars.", "John has 3500 dollars."},
      {"John gave a hundred and one books to ten boys.", "John gave 101 books to 10 boys."},
      {"does Mary have twenty-one cats?", "does Mary have 21 cats?"},
      {"who has twenty one cats?", "who has 21 cats?"},
      {"John has two or three cats.", "John has 2 or 3 cats."},
      {"John likes Mary if Mary has @X cats; @X > five.", "John likes Mary if Mary has @X cats; @X > 5."},
      {"@X := twenty-one * two.", "@X := 21 * 2."},
  };
  for (const auto& [words, digits] : cases) {
    const std::string reading = reading_of(words);
    EXPECT_NE(reading, "none") << words;
    EXPECT_EQ(reading, reading_of(digits)) << words;
  }
}

// Long sentences of every shape the grammar once spent time on past the
// square of their length (a word said many times over was looked up among
// all its places): each is read, or not understood, never a run error of
// its own, and soon.
TEST_F(Corpus, LongSentencesOfEveryShapeEndInAReadingOrInNone) {
  auto repeat = [](const std::string& part, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += part;
    return s;
  };
  const int n = 20000;
  const std::vector<std::string> sentences = {
      "the" + repeat(" big", n) + " dog sleeps.",
      repeat("Mary and ", n) + "John sleep.",
      "the dog" + repeat(" that barks", n / 2) + " sleeps.",
      "John likes" + repeat(" (", n / 2) + " Mary" + repeat(" )", n / 2) + ".",
      repeat("the cat and ", n / 3) + "the dog sleep.",
      "what does John" + repeat(" big", n) + " want?",
      "John buys" + repeat(" apples,", n) + " pears.",
  };
  for (const std::string& text : sentences) {
    std::optional<Term> reading;
    EXPECT_NO_THROW(reading = read_sentence(text)) << text.substr(0, 60);
  }
}

}  // namespace
}  // namespace lumden
