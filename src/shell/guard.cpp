#include "shell/guard.h"

#include <cstdio>
#include <exception>

#include "runtime/errors.h"
#include "shell/runerr.h"

namespace lumden {

void proc_internal_error(const std::string& what) { stop_run_with_error("Internal error: " + what); }

bool run_guarded(FunctionRef<void()> entry) {
  // The handlers below show a box and close the answer file; should one of
  // them fail too there is nobody left to tell but standard error.
  auto handle = [](auto&& show) {
    try {
      show();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "lumden: error while reporting an error: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "lumden: error while reporting an error\n");
    }
  };
  try {
    entry();
    return true;
  } catch (const RunError& e) {
    handle([&] { proc_err(e.code()); });
  } catch (const std::exception& e) {
    handle([&] { proc_internal_error(e.what()); });
  } catch (...) {
    handle([] { proc_internal_error("unknown exception"); });
  }
  return false;
}

}  // namespace lumden
