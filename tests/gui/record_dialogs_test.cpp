// The record dialogs in Qt under the offscreen platform, in the running
// program: their captions, controls and texts, the strip along the bottom
// of the main window they take, and a whole search from the menu. With
// LUMDEN_SCREENSHOTS set to a directory, the Add and Browse dialogs on a
// sample database are saved there ("add_dialog.png", "browse_dialog.png").
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <memory>

#include "records/record_file.h"
#include "records/storage.h"
#include "runtime/extdb.h"
#include "runtime/paths.h"
#include "runtime/term_text.h"
#include "records/key_list.h"
#include "shell/gui/doc_window.h"
#include "shell/gui/key_list_qt.h"
#include "shell/gui/program.h"
#include "shell/guard.h"
#include "shell/gui/record_dialogs_qt.h"
#include "shell/menu.h"
#include "shell/record_dialogs.h"
#include "shell/viewer.h"
#include "shell/windows.h"
#include "shell/settings.h"
#include "support/fresh_shell.h"
#include "terms/shared_state.h"

namespace lumden::gui {
namespace {

// Runs ten rounds because handling one event can post others, and a click may close one dialog and
// open the next. The second call is needed because processEvents does not by itself carry out
// deleteLater requests made outside a running event loop, so closed windows would otherwise
// linger.
void settle() {
  for (int i = 0; i < 10; ++i) {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// Each test gets a started program and a database of three Book records. Tests drive it through
// menu commands and button clicks, then look up the resulting windows by kind or title.
class RecordDialogsQt : public lumden::testing::FreshShell {
 protected:
  void SetUp() override {
    FreshShell::SetUp();
    ASSERT_TRUE(write_file(cwd() + "sem.kbo", ""));
    lumden::testing::copy_program_files(cwd(), {"fdic.prt", "fdic.dic", "alphab.dic", "sarvel.err"});
    watchdog_ = std::make_unique<QTimer>();
    // A modal dialog runs its own event loop and would block the test for good. The timer still
    // fires inside that loop, notes the title in boxes_ and rejects the dialog, so a test can
    // check afterwards whether a box came up.
    QObject::connect(watchdog_.get(), &QTimer::timeout, [this] {
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        boxes_.push_back(d->windowTitle().toStdString());
        d->done(QDialog::Rejected);
      }
    });
    watchdog_->start(20);
    program_ = std::make_unique<Program>();
    ASSERT_TRUE(program_->start());
    settle();
    // The database name has to be set before the first add_book, whose OpenRecordFile is given no
    // path.
    app_state().replace_all(t::f(fact::db_name, {t::s(cwd() + "books.dba")}));
    // The order matters: the search test expects Dune before Dhalgren, which is the order of
    // adding and not of the alphabet.
    for (const char* title : {"Dune", "Solaris", "Dhalgren"}) add_book(title);
  }
  // program_ can still be null here if an assertion in SetUp failed. The watchdog outlives the
  // program so that a box raised while closing is still dismissed.
  void TearDown() override {
    if (program_ && program_->main_window().isVisible()) program_->main_window().close();
    settle();
    program_.reset();
    watchdog_.reset();
    FreshShell::TearDown();
  }

  // Builds the record as facts in rec_form, the type and one title value, and add_rec then stores
  // it. Clearing the form first keeps values of the previous book out, and the flush comes while
  // the file is still open.
  static void add_book(const char* title) {
    records::OpenRecordFile file;
    rec_form().clear_all();
    rec_form().assertz(t::f(fact::type, {t::s("Book")}));
    rec_form().assertz(t::f(fact::value, {t::s("title"), t::s(title)}));
    records::add_rec();
    extdb::flush(DbSelector::bib);
    file.close();
  }

  MainWindow& main() { return program_->main_window(); }
  // Settles before returning, so a test can look for the dialog straight after the command.
  void command(int id) {
    main().on_command(id);
    settle();
  }

  // Hidden windows are skipped, so null also means that a dialog was closed, even if its object is
  // not deleted yet.
  static RecordDialog* dialog(RecordDialogKind kind) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<RecordDialog*>(w); d && d->isVisible() && d->kind() == kind) return d;
    return nullptr;
  }
  // Matches the exact current title. The tests ask again after a dialog change, since a pointer
  // from before may belong to a window that has gone.
  EditorWindow* editor_titled(const QString& title) {
    for (QMdiSubWindow* s : main().area()->subWindowList())
      if (auto* e = qobject_cast<EditorWindow*>(s); e && e->windowTitle() == title) return e;
    return nullptr;
  }

  // The strip along the bottom of the remembered "screen" rectangle, in
  // the main window's client coordinates.
  static QPoint strip_corner() {
    // For a remembered rectangle with right 800 and bottom 600 this gives x = 16 and y = 462.
    auto screen = get_rect("screen", "normal");
    return QPoint(static_cast<int>(std::round(0.02 * screen->rect.right)),
                  static_cast<int>(std::round(0.77 * screen->rect.bottom)));
  }

  // The main window with the dialog painted where it stands, when screenshots are asked for.
  void screenshot(QWidget* dialog, const char* name) {
    QByteArray dir = qgetenv("LUMDEN_SCREENSHOTS");
    if (dir.isEmpty()) return;
    // The dialog is a window of its own and is missing from the main window's grab, so it is
    // painted on top. Its geometry is in screen coordinates and has to be mapped into the main
    // window first.
    QPixmap shot = main().grab();
    QPainter p(&shot);
    p.drawPixmap(main().mapFromGlobal(dialog->geometry().topLeft()), dialog->grab());
    // The painter must let go of the pixmap before it is saved.
    p.end();
    shot.save(QString::fromLocal8Bit(dir) + "/" + name);
  }

  std::unique_ptr<QTimer> watchdog_;
  // Titles of the modal dialogs the watchdog rejected, in the order they appeared.
  std::vector<std::string> boxes_;
  std::unique_ptr<Program> program_;
};

TEST_F(RecordDialogsQt, TheTemplateDialogOpensWithItsControlsAndItsOkOpensBrowse) {
  command(menu_id::kSearchRecord);
  RecordDialog* t = dialog(RecordDialogKind::templ);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->windowTitle(), "Template");
  EXPECT_EQ(t->mark_box(), nullptr);
  const std::vector<std::pair<int, const char*>> buttons = {{1, "OK"}, {2, "Cancel"}, {3, "Help"}, {10052, "Dictionary"}};
  for (const auto& [id, caption] : buttons) {
    ASSERT_NE(t->button(id), nullptr) << id;
    EXPECT_EQ(t->button(id)->text(), caption);
  }
  // Update belongs to the Browse dialog, checked below, and must not be offered here.
  EXPECT_EQ(t->button(10056), nullptr);
  EXPECT_TRUE(t->button(1)->isDefault());
  EXPECT_EQ(t->findChild<QLabel*>()->text(), "&Type");
  EXPECT_EQ(t->frameGeometry().topLeft(), main().screen()->availableGeometry().topLeft() + strip_corner());
  EditorWindow* descr = editor_titled("Description");
  ASSERT_NE(descr, nullptr);

  // The pattern d* fits Dune and Dhalgren but not Solaris, and its small d has to match the
  // capital.
  descr->editor()->setPlainText("#title: d*\n");
  t->button(1)->click();
  settle();
  EXPECT_EQ(dialog(RecordDialogKind::templ), nullptr);
  RecordDialog* b = dialog(RecordDialogKind::browse);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->windowTitle(), "Browse");
  EXPECT_EQ(b->type_field()->text(), "Book");
  ASSERT_NE(b->mark_box(), nullptr);
  EXPECT_FALSE(b->mark_box()->isChecked());
  const std::vector<std::pair<int, const char*>> browse_buttons = {
      {1, "OK"},        {2, "Cancel"},  {3, "Help"}, {10050, "Text"}, {10052, "Dictionary"}, {10056, "Update"},
      {10057, "Delete"}, {10058, "Up"}, {10059, "Down"}, {10060, "Mark"}, {10061, "Home"}, {10062, "End"}};
  for (const auto& [id, caption] : browse_buttons) {
    ASSERT_NE(b->button(id), nullptr) << id;
    EXPECT_EQ(b->button(id)->text(), caption);
  }
  EXPECT_EQ(b->frameGeometry().topLeft(), main().screen()->availableGeometry().topLeft() + strip_corner());
  ASSERT_NE(editor_titled("Description"), nullptr);
  EXPECT_EQ(editor_titled("Description")->text(), "#title: Dune\n");
  ASSERT_NE(editor_titled("Text"), nullptr);

  b->button(10059)->click();  // Down
  settle();
  // One step down passes over Solaris, which lies between the two in the file but does not match.
  EXPECT_EQ(editor_titled("Description")->text(), "#title: Dhalgren\n");
  b->button(10060)->click();  // Mark
  settle();
  EXPECT_TRUE(b->mark_box()->isChecked());
  screenshot(b, "browse_dialog.png");

  // The close box ends in the Template dialog again.
  b->close();
  settle();
  EXPECT_EQ(dialog(RecordDialogKind::browse), nullptr);
  ASSERT_NE(dialog(RecordDialogKind::templ), nullptr);
  // The whole search must run without a single modal box.
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(RecordDialogsQt, TheAddDialogOpensWithItsControlsAndAddStoresTheRecord) {
  command(menu_id::kAddRecord);
  RecordDialog* a = dialog(RecordDialogKind::add);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->windowTitle(), "Add");
  ASSERT_NE(a->mark_box(), nullptr);
  const std::vector<std::pair<int, const char*>> buttons = {{1, "OK"},       {2, "Cancel"},       {3, "Help"},
                                                            {10050, "Text"}, {10051, "Add"},      {10052, "Dictionary"},
                                                            {10053, "Form"}};
  for (const auto& [id, caption] : buttons) {
    ASSERT_NE(a->button(id), nullptr) << id;
    EXPECT_EQ(a->button(id)->text(), caption);
  }
  // The main window is maximised only while the Add dialog is open; Cancel restores it below.
  EXPECT_TRUE(main().maximised());
  EXPECT_EQ(a->frameGeometry().topLeft(), main().screen()->availableGeometry().topLeft() + strip_corner());
  EditorWindow* descr = editor_titled("Description");
  ASSERT_NE(descr, nullptr);
  ASSERT_NE(editor_titled("Text"), nullptr);
  a->type_field()->setText("Book");
  descr->editor()->setPlainText("#title: Babel-17\n#authors: Delany\n");
  editor_titled("Text")->editor()->setPlainText("A language as a weapon.");
  screenshot(a, "add_dialog.png");
  a->button(10051)->click();  // Add
  settle();
  // An emptied description shows that the record was taken and the form is ready for another.
  EXPECT_EQ(editor_titled("Description")->text(), "");
  a->button(2)->click();  // Cancel
  settle();
  EXPECT_EQ(dialog(RecordDialogKind::add), nullptr);
  EXPECT_FALSE(main().maximised());

  // The record is the fourth of the file.
  records::OpenRecordFile file;
  int n = 0;
  std::string last;
  // Walks the stored records and keeps the text of the latest one. Returning kNext carries the
  // walk on to the end, so n is the full count: three from SetUp and the one added here.
  extdb::chain_terms(DbSelector::bib, records::kGeneral, records::rec_type(), [&](const Term& rec, Ref) {
    ++n;
    last = term_text(rec.arg(1));
    return kNext;
  });
  EXPECT_EQ(n, 4);
  EXPECT_EQ(last, "[[pr(\"title\",s(\"Babel-17\"),\"string\"),pr(\"authors\",s(\"Delany\"),\"string\")]]");
}

TEST_F(RecordDialogsQt, APictureIsDrawnScaledIntoTheObjectWindow) {
  command(menu_id::kAddRecord);
  EditorWindow* text = editor_titled("Text");
  ASSERT_NE(text, nullptr);
  QImage red(40, 20, QImage::Format_RGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(QString::fromStdString(cwd() + "red.png")));
  // The picture is named without a directory below, so the working directory must point to where
  // it was saved.
  app_state().replace_all(t::f(fact::work_dir, {t::s(cwd())}));
  ASSERT_TRUE(show_picture("red.png", 0));
  settle();
  // The picture takes over the Text window, whose title changes, so the pointer fetched earlier is
  // used from here on.
  EXPECT_EQ(text->windowTitle(), "Picture");
  auto* canvas = text->editor()->viewport()->findChild<QLabel*>("picture");
  ASSERT_NE(canvas, nullptr);
  QImage shown = canvas->pixmap().toImage();
  const QSize area = text->editor()->viewport()->size();
  ASSERT_EQ(shown.size(), area);
  // Fitted: twice as wide as high, across the whole width, centred down.
  EXPECT_EQ(shown.pixelColor(area.width() / 2, area.height() / 2), QColor(Qt::red));
  // The 40 by 20 picture keeps its shape. In an area of 400 by 300 it would cover 400 by 200 and
  // leave 50 white rows above and below, so a pixel near the top edge is white.
  EXPECT_EQ(shown.pixelColor(area.width() / 2, 1), QColor(Qt::white));
  // A file that holds no picture is reported.
  ASSERT_TRUE(write_file(cwd() + "notes.png", "no picture"));
  EXPECT_FALSE(guarded([] { return show_picture("notes.png", 0); }, false));
  settle();
  // The watchdog has dismissed the error box and left its title here.
  EXPECT_FALSE(boxes_.empty());
}

TEST_F(RecordDialogsQt, TheKeyListShowsNineRowsAndFollowsTheScrollBar) {
  records::OpenRecordFile file;
  // With Book already in the type dictionary from SetUp this makes three keys, listed in
  // alphabetical order as Book, Film, Map.
  for (const char* type : {"Map", "Film"}) records::add_str_todic("type", type, records::KeyKind::plain, records::kNoTerm);
  auto model = records::KeyList::open(DbSelector::bib, *records::record_tree("type"));
  ASSERT_TRUE(model);
  KeyListDialog d(&main(), *model);
  d.show();
  settle();
  EXPECT_EQ(d.windowTitle(), "Dictionary");
  EXPECT_EQ(d.ok_button()->text(), "OK");
  EXPECT_EQ(d.cancel_button()->text(), "Cancel");
  // The list keeps nine rows even for three keys; the rest stay blank.
  ASSERT_EQ(d.list()->count(), 9);
  EXPECT_EQ(d.list()->item(0)->text(), "Book");
  EXPECT_EQ(d.list()->item(2)->text(), "Map");
  EXPECT_EQ(d.list()->item(3)->text(), "");
  EXPECT_EQ(d.list()->currentRow(), 0);
  // The first row is current on opening, but the edit field stays empty until the selection moves.
  EXPECT_EQ(d.edit()->text(), "");
  EXPECT_EQ(d.scroll_bar()->maximum(), 1000);
  // Triggers the action a click on the arrow would, which setValue would not do.
  d.scroll_bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  settle();
  EXPECT_EQ(d.list()->currentRow(), 1);
  EXPECT_EQ(d.edit()->text(), "Film");
  // The position is the row's share of the key count: row 1 of 3 keys on a scale of 1000 gives
  // 333.
  EXPECT_EQ(d.scroll_bar()->value(), 333);
  d.list()->setCurrentRow(7);  // an empty row: the last key
  settle();
  EXPECT_EQ(d.list()->currentRow(), 2);
  EXPECT_EQ(d.edit()->text(), "Map");
  d.edit()->setText("Atlas");
  d.ok_button()->click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  // Typed text wins over the selected row, even when it is not a key in the list.
  EXPECT_EQ(model->edit_text(), "Atlas");
}

}  // namespace
}  // namespace lumden::gui
