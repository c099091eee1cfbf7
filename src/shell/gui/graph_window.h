// The graph window "Graphics" and the object window "Object": document
// windows inside the main window for a record's attached object. The graph
// window draws the loaded graph data (functions/graph.h) anew at every
// repaint, rescaled to its size, and then gives the keyboard focus back to
// the command window when that is open. The object window shows nothing of
// its own. Both keep their remembered rectangle ("graphics", "object") up
// to date and, when closed, are no longer the record's object window.
#pragma once

#include <QImage>
#include <QWidget>

#include "functions/graph.h"
#include "runtime/desktop.h"

namespace lumden::gui {

class MainWindow;

// Paints the drawing: black axes and ticks, y labels, the red line.
void paint_graph(class QPainter& painter, const functions::GraphDrawing& drawing);
// The loaded graph drawn into a white image of the size.
QImage graph_image(int width, int height);

// The graph window's content.
class GraphCanvas : public QWidget {
  Q_OBJECT
 public:
  explicit GraphCanvas(QWidget* parent = nullptr);

 protected:
  void paintEvent(class QPaintEvent* e) override;
};

// Opens the graph window over the loaded data; 0 when no place can be
// computed for it (the normal layout without tool bar and help line).
WinHandle win_graph_Create(MainWindow& main);
// Opens the empty object window; 0 when it cannot be placed.
WinHandle win_object_Create(MainWindow& main);

}  // namespace lumden::gui
