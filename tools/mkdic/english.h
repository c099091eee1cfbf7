// The English forms of a word, as English spells them: WordNet's exception
// lists where they know the word (screened: an exception that is no English
// form is dropped, and the regular form stays beside one that is not the only
// English form), the curated tables where they name it, and the ordinary
// English spelling rules otherwise. These are the forms the
// dictionary must give; the generator then stores whatever the program's
// own rules would get wrong.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "sources.h"

namespace mkdic {

// The forms 2 and up of a word of the part (kNoun 2; kVerb 2 to 5; kAdj and
// kAdv 2 and 3), each with at least one form or empty for a form the word
// lacks. `exceptions` is WordNet's list for the word and part (or nullptr).
class English {
 public:
  English(const WordNet& wn, const Curated& curated);

  Forms forms(int pos, const std::string& word) const;

  // What the screening of WordNet's exception lists kept and dropped, and
  // the English forms it put beside them, one line each, in the order the
  // words were asked for.
  const std::vector<std::string>& screening() const { return screening_; }
  struct Counts {
    std::size_t kept = 0, dropped = 0, regular_beside = 0, american = 0;
  };
  const Counts& counts() const { return counts_; }

  // The English plural, past, present participle, third person and
  // comparison by the spelling rules alone.
  static std::string plural(const std::string& w);
  static std::string past(const std::string& w, bool doubled);
  static std::string participle1(const std::string& w, bool doubled);
  static std::string person3(const std::string& w);
  static std::string compared(const std::string& w, int number, bool doubled);
  static int syllables(const std::string& w);
  // One syllable ending in a single vowel and a consonant (not w, x or y)
  // after a consonant: "big", "stop", "win".
  static bool doubles(const std::string& w);

 private:
  Forms noun(const std::string& w, const std::vector<std::string>* exc) const;
  Forms verb(const std::string& w, const std::vector<std::string>* exc) const;
  Forms adjective(const std::string& w, const std::vector<std::string>* exc) const;
  Forms adverb(const std::string& w) const;
  const std::vector<std::string>* exceptions(int pos, const std::string& w) const;
  const IrregularVerb* derived_verb(const std::string& w, const std::vector<std::string>* exc,
                                    std::string& prefix) const;
  // True when the verb doubles its last consonant: by the rule for one
  // syllable, or as the irregular verb it ends in ("input" as "put").
  bool compound_doubles(const std::string& w) const;
  // A prefix that makes a verb of a verb, or a word of its own.
  bool real_prefix(const std::string& p) const;
  void note(const std::string& line, std::size_t Counts::*counter) const;

  const WordNet& wn_;
  std::map<std::string, const IrregularVerb*> irregular_;
  std::map<std::pair<int, std::string>, Forms> corrected_;
  // Adjectives that do not compare whatever their syllables: the closed-class
  // words and the past forms of the irregular verbs ("each", "set").
  std::set<std::string> not_compared_;
  // Verbs ending in a stressed syllable in "-l", which American spelling
  // doubles as British does ("controlled", "compelled").
  std::set<std::string> stressed_l_;
  mutable std::vector<std::string> screening_;
  mutable Counts counts_;
};

}  // namespace mkdic
