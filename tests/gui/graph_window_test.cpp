// The graph window and the object window in Qt under the offscreen
// platform: the graph drawn into an image at its points, the "Graphics"
// window opened for a record's graphics object and fed by #draw, and the
// "Object" window. With LUMDEN_SCREENSHOTS set to a directory, the main
// window with a graph is saved there ("graph_window.png").
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTimer>
#include <memory>

#include "functions/graph.h"
#include "functions/table.h"
#include "inference/convert.h"
#include "inference/env.h"
#include "runtime/paths.h"
#include "shell/answer.h"
#include "shell/gui/graph_window.h"
#include "shell/gui/program.h"
#include "shell/record_dialogs.h"
#include "shell/windows.h"
#include "support/fresh_shell.h"
#include "terms/shared_state.h"

namespace lumden::gui {
namespace {

void settle() {
  for (int i = 0; i < 10; ++i) {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

bool red(QRgb c) { return qRed(c) == 255 && qGreen(c) == 0 && qBlue(c) == 0; }

TEST(GraphImage, TheLineGoesThroughTheValuesPoints) {
  lumden::reset_all_state();
  functions::put_graph("1\n2\n3\n");
  QImage image = graph_image(130, 120);
  // The points of 1, 2 and 3 (see the drawing's own test), and the line between them.
  for (QPoint p : {QPoint(20, 77), QPoint(53, 43), QPoint(87, 10), QPoint(36, 60)})
    EXPECT_TRUE(red(image.pixel(p))) << p.x() << "," << p.y();
  EXPECT_EQ(image.pixel(20, 110), qRgb(0, 0, 0));   // the origin, on both axes
  EXPECT_EQ(image.pixel(120, 110), qRgb(0, 0, 0));  // the x axis's end
  EXPECT_EQ(image.pixel(110, 100), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(120, 50), qRgb(255, 255, 255));  // nothing right of the last point
  // Nothing to draw: all white.
  functions::put_graph("-1\n");
  QImage blank = graph_image(50, 50);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 50; ++x) ASSERT_EQ(blank.pixel(x, y), qRgb(255, 255, 255));
}

class GraphWindow : public lumden::testing::FreshShell {
 protected:
  void SetUp() override {
    FreshShell::SetUp();
    ASSERT_TRUE(write_file(cwd() + "sem.kbo", ""));
    lumden::testing::copy_program_files(cwd(), {"fdic.prt", "fdic.dic", "alphab.dic"});
    watchdog_ = std::make_unique<QTimer>();
    QObject::connect(watchdog_.get(), &QTimer::timeout, [] {
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->done(QDialog::Rejected);
    });
    watchdog_->start(20);
    program_ = std::make_unique<Program>();
    ASSERT_TRUE(program_->start());
    settle();
  }
  void TearDown() override {
    if (program_ && program_->main_window().isVisible()) program_->main_window().close();
    program_.reset();
    watchdog_.reset();
    FreshShell::TearDown();
  }
  MainWindow& main() { return program_->main_window(); }
  QMdiSubWindow* window_titled(const QString& title) {
    for (QMdiSubWindow* s : main().area()->subWindowList())
      if (s->windowTitle() == title) return s;
    return nullptr;
  }
  std::string call(const std::string& name, Terms args) {
    auto list = inference::unify_terml1(t::l(std::move(args)), inference::new_env());
    return list && functions::call_func(name, *list) ? "ok" : "fails";
  }

  std::unique_ptr<QTimer> watchdog_;
  std::unique_ptr<Program> program_;
};

TEST_F(GraphWindow, DrawFeedsTheRecordsGraphInTheGraphicsWindow) {
  // The record's description window is the answer window the values go with.
  app_state().replace_all(t::f(fact::edwin_flag, {t::s("rec")}));
  ASSERT_NE(win_editor_Create(""), 0);
  const double values[] = {3, 5, 4, 8, 6, 9, 7, 12, 10, 11};
  for (double v : values)
    ASSERT_EQ(call("draw", {t::f(alt::s, {t::s("")}), t::f(alt::r, {t::r(v)}), t::f(alt::i, {t::i(0)})}), "ok");
  settle();
  QMdiSubWindow* graph = window_titled("Graphics");
  ASSERT_NE(graph, nullptr);
  EXPECT_EQ(graphics_text(), "3\n5\n4\n8\n6\n9\n7\n12\n10\n11\n");
  EXPECT_EQ(graph_state().all(fact::gr_count).size(), 10u);
  auto obj = app_state().first(fact::obj_flag);
  ASSERT_TRUE(obj);
  EXPECT_EQ(main().document(obj->arg(0).as_int()), graph);
  EXPECT_TRUE(screen_cfg().exists(t::f(fact::rect, {t::s("graphics"), t::any(), t::any()})) ||
              screen_cfg().exists(t::f(fact::commrect, {t::s("graphics"), t::any(), t::any()})));
  // The window shows the red line.
  QImage shot = graph->widget()->grab().toImage();
  int reds = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) reds += red(shot.pixel(x, y));
  EXPECT_GT(reds, 50);
  QByteArray dir = qgetenv("LUMDEN_SCREENSHOTS");
  if (!dir.isEmpty()) main().grab().save(QString::fromLocal8Bit(dir) + "/graph_window.png");
  ASSERT_EQ(call("draw", {t::f(alt::s, {t::s("clear")})}), "ok");
  settle();
  EXPECT_EQ(graphics_text(), "");
  // With a limit of 5 lines, once 5 values are counted the oldest go.
  for (int i = 1; i <= 7; ++i)
    ASSERT_EQ(call("draw", {t::f(alt::s, {t::s("")}), t::f(alt::r, {t::r(i + 0.5)}), t::f(alt::i, {t::i(5)})}), "ok");
  EXPECT_EQ(graphics_text(), "3.5\n4.5\n5.5\n6.5\n7.5\n");
  settle();
  // Closed, the window is no longer the record's object window.
  graph = window_titled("Graphics");
  ASSERT_NE(graph, nullptr);
  graph->close();
  settle();
  EXPECT_EQ(window_titled("Graphics"), nullptr);
  EXPECT_FALSE(app_state().exists(fact::obj_flag));
}

TEST_F(GraphWindow, TheObjectWindowIsEmptyAndRemembersItsPlace) {
  ASSERT_NE(win_object_Create(main()), 0);
  settle();
  QMdiSubWindow* object = window_titled("Object");
  ASSERT_NE(object, nullptr);
  auto obj = app_state().first(fact::obj_flag);
  ASSERT_TRUE(obj);
  EXPECT_EQ(main().document(obj->arg(0).as_int()), object);
  object->resize(object->width() + 40, object->height());
  settle();
  auto remembered = screen_cfg().first(t::f(fact::rect, {t::s("object"), t::any(), t::any()}));
  if (!remembered) remembered = screen_cfg().first(t::f(fact::commrect, {t::s("object"), t::any(), t::any()}));
  ASSERT_TRUE(remembered);
  object->close();
  settle();
  EXPECT_FALSE(app_state().exists(fact::obj_flag));
  EXPECT_TRUE(screen_cfg().exists(t::f(fact::rect, {t::s("object"), t::any(), t::any()})) ||
              screen_cfg().exists(t::f(fact::commrect, {t::s("object"), t::any(), t::any()})));
}

}  // namespace
}  // namespace lumden::gui
