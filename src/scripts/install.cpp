/*
 * Sets up the script modules by calling their installers one after another, from the runner to the
 * VM.
 */
#include "scripts/install.h"

#include "scripts/blocks.h"
#include "scripts/behaviours.h"
#include "scripts/problems.h"
#include "scripts/runner.h"
#include "scripts/telling.h"
#include "scripts/vm.h"

namespace lumden::scripts {

void install_scripts() {
  install_runner();
  install_blocks();
  install_telling();
  install_behaviours();
  install_problems();
  install_vm();
}

}  // namespace lumden::scripts
