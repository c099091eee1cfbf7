// The phrase-grammar tests: token lists written as text, readings recorded
// as the tokenizer records them, and the readings of a parser in their order
// in a compact text.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "analyser/phrases.h"
#include "analyser_fixture.h"

namespace lumden::antest {

// Tokens from blank-separated text: a word is t(word); "," "." "?" "!" ";"
// "(" ")" "|" "not" "nt" "+" "-" are their tokens; a number is i(n);
// 'text' is s(text); tag:Name is the phrase variable f(Name, tag); a word
// that begins with a capital letter is the proper name p([WORD]).
Terms toks(const std::string& text);

// A term in short: a word w(x, x, part, 1) as x, any other word as
// x[base,form]; strings in single quotes; everything else as term text.
std::string brief(const Term& term);

// The first `limit` readings of a parser on the tokens, each "term ~ rest"
// with the rest in short (words as themselves); a run error as "error CODE".
using Parser = std::function<bool(Tokens, PhraseYield)>;
std::vector<std::string> readings_of(const Parser& parser, const std::string& tokens, std::size_t limit = 1000);

class PhraseTest : public AnalyserTest {
 protected:
  // Records the readings of the words, one line each: "word base part form".
  void words(const std::vector<std::string>& lines) {
    forget_readings();
    record_readings(lines);
  }
};

// The plain readings of the words most cases share.
inline const std::vector<std::string> kCommonWords = {
    R"(the the art("def") 1)", R"(a a art("indef") 1)", "dog dog n([]) 1", "cat cat n([]) 1",
    "to to pre 1", "in in pre 1", "by by pre 1", "of of pre 1",
};

}  // namespace lumden::antest

namespace lumden::antest {

// One parse and the readings it must give: the first ones in their order,
// or (complete) exactly these.
struct ParseCase {
  const char* name;
  Parser parser;
  const char* tokens;
  std::vector<std::string> readings;
  bool complete = false;
};
void check(const std::vector<ParseCase>& cases);

// The parsers with their flags fixed, for the tables.
inline bool nounp0(Tokens t, PhraseYield y) { return s_nounp(0, t, y); }
inline bool nounp_modal(Tokens t, PhraseYield y) { return s_nounp(1, t, y); }
inline bool onenounp0(Tokens t, PhraseYield y) { return s_onenounp(0, t, y); }
inline bool dirobj0(Tokens t, PhraseYield y) { return s_dirobj(0, t, y); }
inline bool predicate_vp(Tokens t, PhraseYield y) { return s_oneverbp(1, 0, t, y); }
inline bool embedded_vp(Tokens t, PhraseYield y) { return s_oneverbp(0, 0, t, y); }
inline bool adv_mm_pre(Tokens t, PhraseYield y) { return s_adv_mm("p", t, y); }
inline bool adv_mm_post(Tokens t, PhraseYield y) { return s_adv_mm("", t, y); }

}  // namespace lumden::antest

namespace lumden::antest {
inline bool s_oneadv_m0(Tokens t, PhraseYield y) { return s_oneadv_m(0, t, y); }
}  // namespace lumden::antest
