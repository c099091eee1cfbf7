// What the dictionary generator reads: WordNet's data files and the curated
// tables of data/dictionary.
#pragma once

#include <array>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "runtime/term.h"

namespace mkdic {

// WordNet's four parts of speech, in this order everywhere.
enum Pos { kNoun = 0, kVerb = 1, kAdj = 2, kAdv = 3 };
inline constexpr int kPosCount = 4;
const char* pos_name(int pos);  // "n", "v", "adj", "adv"
int pos_of(const std::string& name);  // -1 when none

// The forms of one word: number -> its English forms, the usual one first;
// an empty list marks a form the word lacks.
using Forms = std::map<int, std::vector<std::string>>;

struct WordNet {
  struct Entry {
    bool present = false;  // a lemma of that part written in lower case somewhere
    int synsets = 0;       // number of senses
    int tagged = 0;        // how often its senses are tagged in the corpora
  };
  // Single-word lemmas of the letters a..z, two letters and longer.
  std::map<std::string, std::array<Entry, kPosCount>> lemmas;
  // Exception lists: base -> inflected forms, in file order.
  std::array<std::map<std::string, std::vector<std::string>>, kPosCount> exceptions;
  std::size_t capitalised_only = 0;  // lemmas left out as proper names or abbreviations
};

// Reads index.*, data.*, cntlist.rev and *.exc of the directory; throws
// std::runtime_error when a file is missing.
WordNet read_wordnet(const std::string& dir);

struct ClosedReading {
  std::string word;
  lumden::Term part;
  Forms forms;  // for v: the forms written in the table
};
struct CorrectedForms {
  int pos = 0;
  std::string base;
  Forms forms;
};
struct IrregularVerb {
  std::string base;
  std::vector<std::string> past, participle;
};

struct Curated {
  std::vector<ClosedReading> closed;
  std::vector<CorrectedForms> forms;
  std::vector<IrregularVerb> verbs;
  std::set<std::pair<std::string, int>> dropped;  // (word, pos)
  std::set<std::string> stressed_l;                // verbs that double a final "l" in American spelling too
};

// Reads closed_classes.txt, forms.txt, irregular_verbs.txt, drop.txt and
// stressed_l.txt;
// throws std::runtime_error naming the file and line of a bad line.
Curated read_curated(const std::string& dir);

bool is_plain_word(const std::string& w);  // the letters a..z only

}  // namespace mkdic
