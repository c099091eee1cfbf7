/*
 * Keeps the letter facts together with a byte map made from them, so that consonant and vowel
 * answer by array index instead of a fact search. Each function that changes the table ends with
 * rebuild, which remakes the map and raises the version; a new one must do the same, or the map
 * goes stale.
 */
#include "dictionary/alphabet.h"

#include "terms/shared_state.h"

namespace lumden {

namespace {

struct AlphabetState {
  FactDb table{"alphabet", {alphabet_fact::consonant, alphabet_fact::vowel}};
  Letters map;
  std::uint64_t version = 0;

  void rebuild() {
    ++version;
    // Starting from an empty map makes letters that were removed from the table disappear here
    // too.
    map = Letters{};
    for (const Term& f : table.all(alphabet_fact::vowel)) {
      const std::string& s = f.arg(0).as_str();
      // A string that is not exactly one byte long stays in the table but gets no map entry. The
      // cast keeps bytes above 127 from becoming negative indexes.
      if (s.size() == 1) map.vowel[static_cast<unsigned char>(s[0])] = true;
    }
    for (const Term& f : table.all(alphabet_fact::consonant)) {
      const std::string& s = f.arg(0).as_str();
      if (s.size() == 1) map.consonant[static_cast<unsigned char>(s[0])] = true;
    }
  }
};

AlphabetState& state() {
  static auto* s = [] {
    on_reset_state(clear_alphabet);
    return new AlphabetState;  // never destroyed: usable from static destructors
  }();
  return *s;
}

}  // namespace

Letters Letters::of(std::string_view vowels, std::string_view consonants) {
  Letters l;
  for (char c : vowels) l.vowel[static_cast<unsigned char>(c)] = true;
  for (char c : consonants) l.consonant[static_cast<unsigned char>(c)] = true;
  return l;
}

const Letters& Letters::english() {
  static const Letters l = of("aeiou", "bcdfghjklmnpqrstvwxyz");
  return l;
}

const FactDb& alphabet() { return state().table; }

ConsultResult load_alphabet(const std::string& path) {
  ConsultResult r = state().table.consult(path);
  state().rebuild();
  return r;
}

void set_alphabet(std::string_view vowels, std::string_view consonants) {
  AlphabetState& s = state();
  s.table.clear_all();
  for (char c : consonants) s.table.add(alphabet_fact::consonant, {t::s(std::string(1, c))});
  for (char c : vowels) s.table.add(alphabet_fact::vowel, {t::s(std::string(1, c))});
  s.rebuild();
}

void clear_alphabet() {
  state().table.clear_all();
  state().rebuild();
}

const Letters& letters() { return state().map; }

std::uint64_t letters_version() { return state().version; }

// The length test comes first, so an empty string gives false before letter[0] is read.
bool consonant(std::string_view letter) { return letter.size() == 1 && letters().is_consonant(letter[0]); }
bool vowel(std::string_view letter) { return letter.size() == 1 && letters().is_vowel(letter[0]); }

}  // namespace lumden
