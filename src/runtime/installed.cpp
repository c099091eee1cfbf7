/*
 * Raises the std::logic_error for an interface called while nothing is installed.
 */
#include "runtime/installed.h"

#include <stdexcept>
#include <string>

namespace lumden {

void throw_not_installed(const char* what) {
  throw std::logic_error(std::string("nothing installed the ") + what);
}

}  // namespace lumden
