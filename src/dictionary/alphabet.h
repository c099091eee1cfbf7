// The letter table: which letters are consonants and which are vowels.
//
// It is the fact table `alphabet` with the kinds consonant(string) and
// vowel(string), one letter each, loaded from the text fact file
// "alphab.dic". The spelling rules ask about single letters many times per
// lookup, so the table is changed only through the functions here, which keep
// a byte map of it up to date.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/factdb.h"

namespace lumden {

// A byte map of the letter table, for the spelling rules.
struct Letters {
  std::array<bool, 256> vowel{};
  std::array<bool, 256> consonant{};
  bool is_vowel(char c) const { return vowel[static_cast<unsigned char>(c)]; }
  bool is_consonant(char c) const { return consonant[static_cast<unsigned char>(c)]; }
  // From the letters of two texts, one byte per letter.
  static Letters of(std::string_view vowels, std::string_view consonants);
  // a e i o u as vowels, the other 21 letters a..z as consonants.
  static const Letters& english();
};

const FactDb& alphabet();
namespace alphabet_fact {
LUMDEN_FACT_KIND(consonant, "string")
LUMDEN_FACT_KIND(vowel, "string")
}  // namespace alphabet_fact
// Adds the facts of the file to the table (a bad line is reported in the
// result, the rest loads).
ConsultResult load_alphabet(const std::string& path);
// Replaces the table by these letters (tests and tools).
void set_alphabet(std::string_view vowels, std::string_view consonants);
// Removes every fact.
void clear_alphabet();
// The table as a byte map.
const Letters& letters();
// Moves on with every change of the table (the lookup cache watches it:
// regular forms depend on the letters).
std::uint64_t letters_version();

// True when the letter (a one-character string) is listed as such; the
// comparison is exact, so "B" is not the consonant "b".
bool consonant(std::string_view letter);
bool vowel(std::string_view letter);

}  // namespace lumden
