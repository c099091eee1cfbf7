// Fills the slots the reactions keep for the scripts
// (reactions/script_services.h), once when the program starts.
#pragma once

namespace lumden::scripts {

void install_scripts();

}  // namespace lumden::scripts
