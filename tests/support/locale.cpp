/*
 * Switches the process-wide C locale for as long as an object lives.
 */
#include "support/locale.h"

#include <clocale>

namespace lumden::testing {

// The name is copied at once, since the next setlocale call may overwrite the returned string.
DecimalCommaLocale::DecimalCommaLocale() : old_(std::setlocale(LC_ALL, nullptr)) {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "ru_RU.UTF-8", "ru_RU.CP1251", "fr_FR.UTF-8"})
    if (std::setlocale(LC_ALL, name)) {
      active_ = true;
      return;
    }
}

DecimalCommaLocale::~DecimalCommaLocale() { std::setlocale(LC_ALL, old_.c_str()); }

}  // namespace lumden::testing
