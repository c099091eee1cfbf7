#include "scripts/install.h"

#include "scripts/runner.h"

namespace lumden::scripts {

void install_scripts() { install_runner(); }

}  // namespace lumden::scripts
