// The tool bar's pictures, drawn at 20 x 20 pixels.
#pragma once

#include <QIcon>

namespace lumden::gui {

enum class ToolIcon { file_new, file_open, file_save, undo, redo, cut, copy, paste, help };
QIcon tool_icon(ToolIcon which);
// The program's own icon, for its windows.
QIcon program_icon();

}  // namespace lumden::gui
