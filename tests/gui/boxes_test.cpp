// The boxes of the user-interface port show their whole text: a box with no
// text of its own shows its caption, and every box is wide enough for its
// caption beside the title bar's icon and buttons, however short its text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <functional>

#include "shell/gui/qt_ui.h"
#include "support/fresh_shell.h"

namespace lumden::gui {
namespace {

class BoxesQt : public lumden::testing::FreshState {};

struct SeenBox {
  QString text;
  int width = 0;
  int caption_width = 0;  // the caption's text in the box's font
};

// Opens a box and looks at it once it is shown, then closes it as its
// escape would.
SeenBox look_at(const std::function<void()>& open) {
  SeenBox seen;
  QTimer::singleShot(0, [&seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    seen = {box->text(), box->frameGeometry().width(), box->fontMetrics().horizontalAdvance(box->windowTitle())};
    box->reject();
  });
  open();
  return seen;
}

// The icon and the buttons of a title bar take about this much beside the caption.
constexpr int kTitleBarButtons = 100;

TEST_F(BoxesQt, EveryBoxShowsItsWholeCaptionAndText) {
  QtUi ui;
  struct Case {
    const char* what;
    std::function<void()> open;
    const char* text;
  };
  const Case cases[] = {
      {"a question without a text of its own", [&] { ui.yes_no("Delete current record ?", ""); },
       "Delete current record ?"},
      {"a short error", [&] { ui.error("Error", " Break."); }, " Break."},
      {"a note with a long caption", [&] { ui.note("The knowledge base is in use by a running proof", "x"); }, "x"},
      {"buttons without a text", [&] { ui.ask_buttons("Delete current record ?", "", {"Yes", "No"}); },
       "Delete current record ?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SeenBox seen = look_at(c.open);
    EXPECT_EQ(seen.text.toStdString(), c.text);
    EXPECT_GE(seen.width, seen.caption_width + kTitleBarButtons);
  }
}

}  // namespace
}  // namespace lumden::gui
