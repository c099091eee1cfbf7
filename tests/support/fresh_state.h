// The base fixture of every test that touches the program's state.
//
// Each test starts as a fresh program: every shared and private table empty
// (reset_all_state), no database or stream open, no memory database left,
// and an empty temporary directory of its own as the current directory, so
// files that the program reads by their bare name ("alphab.dic",
// "sarvel.err") come only from what the test puts there, wherever the test
// program was started. TearDown puts all of it back, the user-interface port
// too, however the test ended: clean-up never sits at the end of a test body.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/program_state.h"
#include "support/temp_dir.h"

namespace lumden::testing {

class FreshState : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The current directory during the test, with a trailing "/".
  const std::string& cwd() const { return cwd_.path(); }

 private:
  TempDir cwd_;
  std::string old_dir_;
};

}  // namespace lumden::testing
