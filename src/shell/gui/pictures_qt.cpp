/*
 * Shows pictures in editor windows by laying a white label over the text viewport and painting the
 * wanted part of an image file on it. A caller asks for the picture's size and the window's client
 * area, works out the two rectangles and has draw() paint them. The window is looked up by its
 * handle on each call, so an unknown handle gives false or no value. install_picture_windows()
 * must run before the viewer can use this, and remove_picture_windows() takes it away again.
 */
#include "shell/gui/pictures_qt.h"

#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>

#include "shell/gui/doc_window.h"
#include "shell/viewer.h"

namespace lumden::gui {

namespace {

// Both corners belong to the rectangle: 0, 0, 99, 49 covers 100 by 50 pixels.
QRect inclusive(const Rect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)); }

// The white canvas over the window's text area, made once per window.
QLabel* canvas_of(EditorWindow* e) {
  QWidget* area = e->editor()->viewport();
  // Found by its object name, so no pointer is kept here that could outlast the viewport.
  auto* label = area->findChild<QLabel*>("picture");
  if (!label) {
    label = new QLabel(area);
    label->setObjectName("picture");
  }
  // Set on each use, since the viewport may have been resized.
  label->setGeometry(area->rect());
  return label;
}

QPixmap white(const QSize& size) {
  QPixmap p(size);
  p.fill(Qt::white);
  return p;
}

}  // namespace

namespace {

class QtPictureWindows final : public PictureWindows {
 public:
  explicit QtPictureWindows(MainWindow& main) : main_(&main) {}

  std::optional<std::pair<int, int>> picture_size(const std::string& disk) override {
    QImageReader reader(QString::fromStdString(disk));
    QSize size = reader.size();
    // Some formats do not tell their size up front; the image is then decoded for it.
    if (!size.isValid()) size = reader.read().size();
    if (!size.isValid() || size.isEmpty()) return std::nullopt;
    return std::make_pair(size.width(), size.height());
  }

  std::optional<Rect> client(WinHandle w) override {
    EditorWindow* e = main_ ? main_->editor(w) : nullptr;
    if (!e) return std::nullopt;
    QSize s = e->editor()->viewport()->size();
    return Rect{0, 0, s.width() - 1, s.height() - 1};
  }

  bool clear(WinHandle w) override {
    EditorWindow* e = main_ ? main_->editor(w) : nullptr;
    if (!e) return false;
    QLabel* canvas = canvas_of(e);
    canvas->setPixmap(white(canvas->size()));
    canvas->show();
    return true;
  }

  bool draw(WinHandle w, const std::string& disk, const Rect& source, const Rect& destination) override {
    EditorWindow* e = main_ ? main_->editor(w) : nullptr;
    if (!e) return false;
    QImage picture(QString::fromStdString(disk));
    if (picture.isNull()) return false;
    QLabel* canvas = canvas_of(e);
    QPixmap shown = white(canvas->size());
    {
      // The painter must end before the pixmap is handed on, hence the inner block.
      QPainter p(&shown);
      p.drawImage(inclusive(destination), picture, inclusive(source));
    }
    canvas->setPixmap(shown);
    canvas->show();
    e->setWindowTitle("Picture");
    return true;
  }

 private:
  QPointer<MainWindow> main_;
};

std::unique_ptr<QtPictureWindows> windows_in_use;

}  // namespace

void install_picture_windows(MainWindow& main) {
  windows_in_use = std::make_unique<QtPictureWindows>(main);
  set_picture_windows(windows_in_use.get());
}

void remove_picture_windows() {
  // Unregistered first, so that the viewer is not left with a pointer to a deleted object.
  set_picture_windows(nullptr);
  windows_in_use.reset();
}

}  // namespace lumden::gui
