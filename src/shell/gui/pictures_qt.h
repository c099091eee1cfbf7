// Pictures for the viewer (shell/viewer.h): read with Qt's image readers and
// drawn over the object window's text area, until the window shows its own
// content again.
#pragma once

#include "shell/gui/main_window.h"

namespace lumden::gui {

void install_picture_windows(MainWindow& main);
void remove_picture_windows();

}  // namespace lumden::gui
