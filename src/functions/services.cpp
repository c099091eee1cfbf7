/*
 * Keeps the one set of shell callbacks, built empty on first use.
 */
#include "functions/services.h"

namespace lumden::functions {

FunctionServices& function_services() {
  static FunctionServices s;
  return s;
}

}  // namespace lumden::functions
