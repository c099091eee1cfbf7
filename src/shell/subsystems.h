// Installs the menu commands of the subsystems, and fills the interfaces
// that the libraries below own for what they need of those above them (the
// built-in functions, the command goals, the reactions the scripts hand
// their sentences to, the talk's link to the peer). The program calls it
// once before start-up; the transcript driver does the same, so dialogues
// run through the same program as in the desktop.
#pragma once

namespace lumden {

void install_subsystems();

}  // namespace lumden
