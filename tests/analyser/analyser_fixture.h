// The analyser's test fixtures: a small dictionary built by the test, with
// exactly the readings the cases name, and the sentence's readings as text.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "dic_fixture.h"
#include "dictionary/builder.h"
#include "runtime/term.h"
#include "support/scripted_ui.h"

namespace lumden::antest {

using dictest::Adj;
using dictest::Adv;
using dictest::Art;
using dictest::N;
using dictest::Pre;
using dictest::Pro;
using dictest::V;

// One stored reading of the fixture dictionary.
struct Entry {
  std::string word;
  Term part;
  std::vector<IrregularForm> forms = {};
};

// A fresh program state and the scripted user interface; the dictionary of
// the given entries opened from a temporary program directory.
class AnalyserTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  void open_dictionary(std::initializer_list<Entry> entries);
  // Queues the scripted answers in order.
  void answers(std::initializer_list<const char*> list) {
    for (const char* a : list) ui_.answer(a);
  }

  lumden::testing::ScriptedUi ui_;
  dictest::TempDir dir_;
};

// The tw facts of the sentence, one line each: "word base part form".
std::vector<std::string> recorded_readings();
// Records readings as the tokenizer would, from lines "word base part form"
// (part in term text).
void record_readings(const std::vector<std::string>& lines);

// The token list (or any result term) as term text, "none" for no result.
std::string token_text(const std::optional<Term>& tokens);

}  // namespace lumden::antest
