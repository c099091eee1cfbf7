// A small dictionary built by the test itself, in a directory of its own,
// opened the way the program opens its dictionary at start-up.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dictionary/dic_types.h"
#include "support/fresh_state.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace lumden::dictest {

// Short part constructors for the tables.
Term V(std::vector<int> codes = {});
Term N(std::vector<int> codes = {});
Term Adj(std::vector<int> codes = {});
Term Adv(std::vector<int> codes = {});
Term Art(const char* kind);
Term Pro(const char* group);
Term Pre();
Term Unknown();

using lumden::testing::TempDir;

// Writes "alphab.dic" with a e i o u as vowels and the other letters a..z
// as consonants.
void write_english_alphabet(const std::string& dir);

// The fixture dictionary (words below), opened by begin_dic from a
// temporary program directory (not the current directory, which is empty);
// closed and removed afterwards.
//
//   nouns   bus box dish church city boy hero radio quiz, man (men), walk
//   verbs   agree make study play stop (doubling) buzz wash fix walk,
//           go (went, gone), teach (taught), lie (lay, lain), lay (laid, laid)
//   be      v(258..265) with records for was, being, been, is, am, are, was, were
//   adj     large happy grey big (doubling);  adv  fast quickly late
//   others  the art("def"), to pre, it pro("pers")
class FixtureDic : public lumden::testing::FreshState {
 protected:
  void SetUp() override;
  void TearDown() override;

  lumden::testing::ScriptedUi ui_;
  TempDir dir_;
};

// A reading as one line of text: base, part in term text, form number.
std::string reading_text(const Reading& r);
// The readings the open dictionary gives for a word, as such lines.
std::vector<std::string> readings(const std::string& word);

}  // namespace lumden::dictest
