// The scripts' start: fills the reactions' script slots.
#pragma once

namespace lumden::scripts {

void install_scripts();

}  // namespace lumden::scripts
