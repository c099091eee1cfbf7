// Where the desktop puts its windows when the core has no remembered place
// for them. Rectangles are left, top, right, bottom in pixels; the
// computations are done in reals and rounded to whole pixels, halves away
// from zero.
//
// Coordinates: the main window's client area (below its menu bar, tool bar
// and help line included) for the main window's own rectangles and the
// dialogs, the document area below the tool bar for the document windows.
#pragma once

#include "runtime/desktop.h"

namespace lumden::gui {

using lumden::Rect;
inline int width_of(const Rect& r) { return r.right - r.left; }
inline int height_of(const Rect& r) { return r.bottom - r.top; }

// The Command and Trace dialogs: left edge 1 % of the client width inside the
// client's left edge, bottom edge 1 % of the client height above the top of
// the message window, shifted down by the tool bar's height. `dialog` is the
// dialog's present outer rectangle; the result is that rectangle moved.
Rect dialog_rect(const Rect& client, const Rect& messages, const Rect& toolbar, const Rect& dialog);

// The outer rectangle of a plain text window: across the client area less
// 1/80 of its width on each side, from the top of the document area to just
// above the help line.
Rect plain_editor_outer(const Rect& client, const Rect& toolbar, int help_height);

// The computed places of the description editor (right half) and of the
// record text window (left half). Maximised: used directly as the client
// rectangle. Not maximised: an outer rectangle reaching down to just above
// the help line (`help_height`, from the remembered "help" rectangle).
enum class Half { left, right };
Rect half_rect_maximised(const Rect& client, Half half);
Rect half_outer_normal(const Rect& client, const Rect& toolbar, int help_height, Half half);

// The command window's outer rectangle: from 1/2.6 of the width and 1/2.34 of
// the height above the bottom to the lower right corner of the message window.
Rect command_window_outer(const Rect& client, const Rect& messages);

// The message window along the bottom of the document area.
Rect message_window_rect(int area_width, int area_height);

}  // namespace lumden::gui
