/*
 * Draws the tool bar pictures and the program icon in code, without image files. tool_icon paints
 * one 20 x 20 picture per call, using small helpers for the shapes that recur or need several
 * steps. The helpers set the painter's pen or brush and do not restore them, so whatever is drawn
 * after one must choose its own. program_icon draws a single design at two sizes through a scale
 * factor.
 */
#include "shell/gui/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace lumden::gui {

namespace {

// Outlines the sheet with the caller's pen and cuts 4 units off the top right corner; the two
// lines at the end draw the fold. For QRectF(4.5, 2.5, 11, 15) the cut runs from (11.5, 2.5) to
// (15.5, 6.5).
void page(QPainter& p, QRectF r) {
  QPainterPath path;
  path.moveTo(r.left(), r.top());
  path.lineTo(r.right() - 4, r.top());
  path.lineTo(r.right(), r.top() + 4);
  path.lineTo(r.right(), r.bottom());
  path.lineTo(r.left(), r.bottom());
  path.closeSubpath();
  p.setBrush(Qt::white);
  p.drawPath(path);
  p.drawLine(QPointF(r.right() - 4, r.top()), QPointF(r.right() - 4, r.top() + 4));
  p.drawLine(QPointF(r.right() - 4, r.top() + 4), QPointF(r.right(), r.top() + 4));
}

// The bent arrow of undo (pointing back) or redo.
void arrow(QPainter& p, ToolIcon icon) {
  const bool back = icon == ToolIcon::undo;
  QPainterPath path;
  if (back) {
    path.moveTo(16, 15);
    path.cubicTo(16, 6, 8, 5, 5, 9);
  } else {
    // Redo is undo mirrored about x = 10, each x becoming 20 - x: 16 turns into 4 and 5 into 15. A
    // change to one arrow needs the same change in the other.
    path.moveTo(4, 15);
    path.cubicTo(4, 6, 12, 5, 15, 9);
  }
  // The shaft is stroked without a brush, which would fill the area under the curve; the head is
  // the reverse, filled without a pen.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(0, 0, 128), 2));
  p.drawPath(path);
  p.setBrush(QColor(0, 0, 128));
  p.setPen(Qt::NoPen);
  QPolygonF head;
  if (back) head << QPointF(2, 6) << QPointF(8, 6) << QPointF(4, 12);
  else head << QPointF(18, 6) << QPointF(12, 6) << QPointF(16, 12);
  p.drawPolygon(head);
}

// The letters are drawn as strokes, not from a font: text would load the
// system's whole font database at start-up for two letters.

// A bold question mark centred in the 20 x 20 picture.
void question_mark(QPainter& p, const QColor& colour) {
  QPainterPath hook;
  hook.moveTo(7.2, 7.6);
  hook.cubicTo(7.2, 4.3, 12.8, 4.3, 12.8, 7.4);
  hook.cubicTo(12.8, 9.3, 10, 9.4, 10, 11.8);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(colour, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(hook);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawEllipse(QPointF(10, 14.6), 1.3, 1.3);
}

// A bold white capital L centred in a picture 16 * k pixels wide.
void letter_l(QPainter& p, double k) {
  QPolygonF stroke;
  // At k = 2 the corners are (12, 8), (12, 23) and (21, 23).
  stroke << QPointF(6 * k, 4 * k) << QPointF(6 * k, 11.5 * k) << QPointF(10.5 * k, 11.5 * k);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(Qt::white, 1.9 * k, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.drawPolyline(stroke);
}

}  // namespace

QIcon tool_icon(ToolIcon which) {
  QPixmap pm(20, 20);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1));
  switch (which) {
    case ToolIcon::file_new:
      page(p, QRectF(4.5, 2.5, 11, 15));
      break;
    case ToolIcon::file_open: {
      p.setBrush(QColor(255, 255, 128));
      p.drawRect(QRectF(2.5, 6.5, 13, 10));
      p.setBrush(QColor(192, 192, 0));
      QPolygonF lid;
      lid << QPointF(2.5, 16.5) << QPointF(6, 9.5) << QPointF(18.5, 9.5) << QPointF(15.5, 16.5);
      p.drawPolygon(lid);
      break;
    }
    case ToolIcon::file_save:
      p.setBrush(QColor(0, 0, 160));
      p.drawRect(QRectF(2.5, 2.5, 15, 15));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(5.5, 2.5, 9, 6));
      p.setBrush(QColor(192, 192, 192));
      p.drawRect(QRectF(6.5, 11.5, 7, 6));
      break;
    case ToolIcon::undo:
      arrow(p, ToolIcon::undo);
      break;
    case ToolIcon::redo:
      arrow(p, ToolIcon::redo);
      break;
    case ToolIcon::cut:
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(Qt::black, 1.5));
      p.drawLine(QPointF(7, 2), QPointF(12.5, 12));
      p.drawLine(QPointF(13, 2), QPointF(7.5, 12));
      p.setPen(QPen(QColor(160, 0, 0), 1.5));
      p.drawEllipse(QPointF(6, 15), 3, 3);
      p.drawEllipse(QPointF(14, 15), 3, 3);
      break;
    case ToolIcon::copy:
      page(p, QRectF(2.5, 2.5, 9, 11));
      // Drawn second, so its white fill hides the part of the first sheet that it overlaps.
      page(p, QRectF(8.5, 6.5, 9, 11));
      break;
    case ToolIcon::paste:
      p.setBrush(QColor(160, 110, 40));
      p.drawRect(QRectF(2.5, 3.5, 12, 14));
      p.setBrush(QColor(192, 192, 192));
      p.drawRect(QRectF(5.5, 1.5, 6, 4));
      page(p, QRectF(9.5, 8.5, 8, 10));
      break;
    case ToolIcon::help: {
      p.setBrush(QColor(255, 255, 160));
      p.drawEllipse(QRectF(2.5, 2.5, 15, 15));
      question_mark(p, QColor(0, 0, 160));
      break;
    }
  }
  // Painting has to end before the pixmap is handed to the icon.
  p.end();
  return QIcon(pm);
}

QIcon program_icon() {
  QIcon icon;
  for (int size : {16, 32}) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // All measures are given for 16 pixels and multiplied by k, which is 1 or 2 here, so the pen
    // width and corner radius grow with the picture.
    const double k = size / 16.0;
    p.setPen(QPen(QColor(0, 0, 96), k));
    p.setBrush(QColor(64, 96, 192));
    p.drawRoundedRect(QRectF(1 * k, 1 * k, 14 * k, 14 * k), 3 * k, 3 * k);
    letter_l(p, k);
    p.end();
    icon.addPixmap(pm);
  }
  return icon;
}

}  // namespace lumden::gui
