#include "functions/install.h"

#include "functions/arithmetic.h"
#include "functions/control.h"
#include "functions/output.h"
#include "functions/records_fn.h"
#include "functions/table.h"
#include "functions/time_date.h"
#include "functions/timers.h"
#include "inference/services.h"

namespace lumden::functions {

void install_functions() {
  install_arithmetic();
  install_output();
  install_control();
  install_time_date();
  install_timers();
  install_record_functions();
  inference::EngineServices& s = inference::engine_services();
  s.func = [](const std::string& name, Live args) { return call_func(name, args); };
  s.func1 = [](const std::string& name, Live args, int k) { return call_nondet(name, args, k); };
}

}  // namespace lumden::functions
