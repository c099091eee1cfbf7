// Dialog units, the measure of the dialog layouts: a quarter of the dialog
// font's average character width across, an eighth of its height down.
#pragma once

#include <QFontMetrics>
#include <QRect>
#include <QWidget>

namespace lumden::gui {

inline QRect dialog_units_rect(const QWidget* w, int x, int y, int width, int height) {
  QFontMetrics m(w->font());
  auto across = [&](int v) { return (v * m.averageCharWidth() + 2) / 4; };
  auto down = [&](int v) { return (v * m.height() + 4) / 8; };
  return QRect(across(x), down(y), across(width), down(height));
}

}  // namespace lumden::gui
