#include "scripts/install.h"

#include "scripts/blocks.h"

namespace lumden::scripts {

void install_scripts() {
  install_blocks();
}

}  // namespace lumden::scripts
