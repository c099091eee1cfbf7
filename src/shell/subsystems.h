// Plugs the subsystems that exist into the shell's hooks. The program calls
// it once before start-up; the transcript driver does the same, so dialogues
// run through the same subsystems as in the desktop.
#pragma once

namespace lumden {

void install_subsystems();

}  // namespace lumden
