// The answer window for tests of the libraries below the shell: a fake
// desktop with one answer editor that the answer output knows by its
// txt_flag, while the object lives; and the answer file it writes beside.
//
//   FakeAnswerWindow window;
//   inference::query_kb(question);
//   EXPECT_EQ(window.answers(), " JOHN runs.\n");   // "answer.txt"
//   EXPECT_EQ(window.text(), " JOHN runs.\n");      // what the window shows
#pragma once

#include <string>

#include "support/fake_desktop.h"

namespace lumden::testing {

class FakeAnswerWindow {
 public:
  // Installs the desktop and opens the window, empty.
  FakeAnswerWindow();
  // The desktop of the program again (none).
  ~FakeAnswerWindow();
  FakeAnswerWindow(const FakeAnswerWindow&) = delete;
  FakeAnswerWindow& operator=(const FakeAnswerWindow&) = delete;

  std::string text();
  void set_text(const std::string& text);
  // The window closes: the answer output finds none.
  void close();
  // "answer.txt" of the work directory (the current directory when none is
  // recorded), "" when it is missing.
  std::string answers() const;
  // The answer file emptied, as at the start of an answer.
  void clear_answers() const;

  FakeDesktop desk;

 private:
  WinHandle window_ = 0;
};

}  // namespace lumden::testing
