/*
 * Opens the graph and object windows and draws the loaded graph. Both windows are created and
 * registered with the main window first and placed afterwards, because converting an outer
 * rectangle to a client one needs the margins of a real frame. take_place then records the window
 * and its rectangle in the shared state. Drawing goes through paint_graph for the screen as well
 * as for an image, with the geometry computed afresh by draw_graph for the size at hand.
 */
#include "shell/gui/graph_window.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include "shell/gui/main_window.h"
#include "shell/gui/placement.h"
#include "shell/guard.h"
#include "shell/settings.h"
#include "shell/windows.h"
#include "terms/shared_state.h"

namespace lumden::gui {

namespace {

functions::GraphRect graph_rect(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }
Rect core_rect(const functions::GraphRect& r) { return {r.left, r.top, r.right, r.bottom}; }

std::optional<functions::GraphRect> remembered(std::string_view role, std::string_view kind) {
  auto r = get_rect(role, kind);
  if (!r) return std::nullopt;
  return graph_rect(r->rect);
}

// A document window around the content, known to the main window by its
// handle, placed at the client rectangle.
DocWindow* open_document(MainWindow& main, const QString& title, QWidget* content, const char* object_name) {
  auto* w = new DocWindow(main.new_handle(), title, CloseBox::shown, content);
  w->setObjectName(object_name);
  main.add_document(w);
  return w;
}

// The window becomes the record's object window, at the rectangle remembered
// for its role.
void take_place(DocWindow* w, std::string_view role, const Rect& rect) {
  // Placing comes before report_resizes, so this first change of size is not reported as a resize.
  w->set_client_rect(rect);
  app_state().replace_all(t::f(fact::obj_flag, {t::i(w->handle())}));
  put_rect(role, w->handle(), rect);
  w->report_resizes();
}

}  // namespace

void paint_graph(QPainter& p, const functions::GraphDrawing& d) {
  p.setPen(QPen(Qt::black, 1, Qt::SolidLine));
  for (const auto& l : d.axes) p.drawLine(l.from.x, l.from.y, l.to.x, l.to.y);
  const QFontMetrics fm = p.fontMetrics();
  for (const auto& label : d.labels) {
    const QString text = QString::fromLatin1(label.text.c_str());
    // Labels are right-aligned on their anchor: with the anchor at x 40 a text 12 pixels wide
    // starts at 28. The anchor's y is the baseline.
    p.drawText(label.anchor.x - fm.horizontalAdvance(text), label.anchor.y, text);
  }
  // Without data points the axes and labels still stand.
  if (d.line.empty()) return;
  p.setPen(QPen(QColor(255, 0, 0), 2, Qt::SolidLine));
  QPolygon poly;
  for (const auto& pt : d.line) poly << QPoint(pt.x, pt.y);
  p.drawPolyline(poly);
}

QImage graph_image(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  paint_graph(p, functions::draw_graph(width, height));
  return image;
}

GraphCanvas::GraphCanvas(QWidget* parent) : QWidget(parent) {
  // Qt fills the background white before paintEvent, so paint_graph only has to add lines and
  // text.
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
}

void GraphCanvas::paintEvent(QPaintEvent*) {
  QPainter p(this);
  functions::GraphDrawing d;
  guarded([&] { d = functions::draw_graph(width(), height()); });
  paint_graph(p, d);
  // The notebook keeps the keyboard while the graph follows the run (once
  // the painting is over).
  QTimer::singleShot(0, this, [] {
    if (WinHandle c = command_window()) guarded([c] { desktop().focus(c); });
  });
}

WinHandle win_graph_Create(MainWindow& main) {
  functions::GraphPlaceInput in;
  const Rect c = main.client_rect();
  in.main_width = width_of(c);
  in.main_height = height_of(c);
  in.maximised = main.maximised();
  in.remember_windows = remember_win_on();
  in.commrect_graphics = remembered("graphics", "command");
  in.rect_graphics = remembered("graphics", "normal");
  in.rect_help = remembered("help", "normal");
  if (auto bar = get_rect("toolbar", "normal"))
    if (auto outer = desktop().outer_rect(bar->window)) in.toolbar_outer = graph_rect(*outer);
  auto* canvas = new GraphCanvas;
  DocWindow* probe = nullptr;
  // The callback holds probe by reference and so sees the window assigned to it below. Until then
  // it returns the outer rectangle unchanged.
  in.client_of_outer = [&](const functions::GraphRect& outer) {
    return probe ? graph_rect(probe->client_of_outer(core_rect(outer))) : outer;
  };
  DocWindow* w = open_document(main, "Graphics", canvas, "graph_window");
  probe = w;
  auto rect = functions::calc_graph_rect(in);
  if (!rect) {
    // The window is already registered by now, so it has to be closed again, not just forgotten.
    w->destroy_window();
    return 0;
  }
  take_place(w, "graphics", core_rect(*rect));
  canvas->update();
  return w->handle();
}

WinHandle win_object_Create(MainWindow& main) {
  auto* content = new QWidget;
  DocWindow* w = open_document(main, "Object", content, "object_window");
  const Rect c = main.client_rect();
  std::optional<Rect> place;
  if (remember_win_on())
    if (auto r = get_rect("object", main.maximised() ? "command" : "normal")) place = r->rect;
  // The maximised half is used as a client rectangle directly, while the normal layout gives an
  // outer one whose frame must be taken off first.
  if (!place)
    place = main.maximised() ? half_rect_maximised(c, Half::left)
                             : w->client_of_outer(half_outer_normal(c, main.toolbar_rect(), height_of(main.help_rect()), Half::left));
  take_place(w, "object", *place);
  return w->handle();
}

}  // namespace lumden::gui
