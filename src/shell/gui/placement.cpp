/*
 * Pure arithmetic that turns the sizes of the main window's parts into places for dialogs and
 * document windows. The functions share no state and ask no window anything, so the caller must
 * pass rectangles of one coordinate system.
 */
#include "shell/gui/placement.h"

#include "shell/startup.h"

namespace lumden::gui {

Rect dialog_rect(const Rect& c, const Rect& m, const Rect& t, const Rect& d) {
  const double h = height_of(c), w = width_of(c);
  // With client 0, 0, 1000, 800, messages at 600, a tool bar 30 high and a 300 by 200 dialog at
  // the origin, x is 10, y is 592 and the result is 10, 422, 310, 622.
  const double x = c.left + w / 100;
  const double y = c.top + m.top - h / 100;
  const int dx = round_half_away(x - d.left);
  const int dy = round_half_away(y - d.bottom + height_of(t));
  return {d.left + dx, d.top + dy, d.right + dx, d.bottom + dy};
}

Rect plain_editor_outer(const Rect& c, const Rect& t, int help_height) {
  const double w = width_of(c);
  return {round_half_away(c.left + w / 80), 1, round_half_away(c.right - w / 80),
          c.bottom - help_height - t.bottom - 1};
}

Rect half_rect_maximised(const Rect& c, Half half) {
  const double w = width_of(c), h = height_of(c);
  // A client 690 high from 0 gives top 35 (34.5 rounded) and bottom 390.
  const int top = round_half_away(c.top + h / 20), bottom = round_half_away(c.bottom - h / 2.3);
  if (half == Half::right) return {round_half_away(c.left + w / 2 + w / 100), top, round_half_away(c.right - w / 100), bottom};
  return {round_half_away(c.left + w / 100), top, round_half_away(c.left + w / 2 - w / 100), bottom};
}

Rect half_outer_normal(const Rect& c, const Rect& t, int help_height, Half half) {
  const double w = width_of(c);
  const int bottom = c.bottom - help_height - t.bottom - 5;
  if (half == Half::right) return {round_half_away(c.left + w / 2 + w / 100), 5, round_half_away(c.right - w / 100), bottom};
  return {round_half_away(c.left + w / 100), 5, round_half_away(c.left + w / 2 - w / 100), bottom};
}

Rect command_window_outer(const Rect& c, const Rect& m) {
  const double w = width_of(c), h = height_of(c);
  return {round_half_away(c.left + w / 2.6), round_half_away(c.bottom - h / 2.34), m.right, m.bottom};
}

Rect message_window_rect(int area_width, int area_height) {
  // A quarter of the area, at least 60, but not more than there is: 400 gives 100, 200 gives 60,
  // 40 gives 40.
  const int h = area_height / 4 > 60 ? area_height / 4 : (area_height < 60 ? area_height : 60);
  return {0, area_height - h, area_width, area_height};
}

}  // namespace lumden::gui
