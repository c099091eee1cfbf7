// A process locale that writes numbers with a decimal comma, for the tests
// that prove the program's own number texts do not follow the locale.
#pragma once

#include <string>

namespace lumden::testing {

// Switches the C locale to the first installed one with a decimal comma and
// gives the old one back when the object goes, so a failed expectation
// cannot leave the rest of the tests in the wrong locale.
class DecimalCommaLocale {
 public:
  DecimalCommaLocale();
  ~DecimalCommaLocale();
  DecimalCommaLocale(const DecimalCommaLocale&) = delete;
  DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

  // False when no such locale is installed (the test then skips).
  bool active() const { return active_; }

 private:
  std::string old_;
  bool active_ = false;
};

}  // namespace lumden::testing
