// The real desktop under Qt's offscreen platform: the main window started
// with the core's start-up in a temporary directory, its menus, bars and
// message window, the Command dialog and a dialogue run through GO.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "import/report.h"
#include "inference/trace_dialog.h"
#include "records/db_files.h"
#include "runtime/errors.h"
#include "runtime/paths.h"
#include "runtime/term.h"
#include "runtime/ui_port.h"
#include "shell/command.h"
#include "shell/editor_menu.h"
#include "shell/gui/codec.h"
#include "shell/gui/program.h"
#include "shell/menu.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/windows.h"
#include "support/dialogue_steps.h"
#include "support/fresh_shell.h"
#include "support/temp_dir.h"
#include "terms/shared_state.h"

namespace lumden::gui {
namespace {

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "test_gui";
    static char* argv[] = {name, nullptr};
    app_ = new QApplication(argc, argv);
  }
  void TearDown() override {
    delete app_;
    app_ = nullptr;
  }

 private:
  QApplication* app_ = nullptr;
};

[[maybe_unused]] ::testing::Environment* const qt_environment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

void settle() {
  for (int i = 0; i < 10; ++i) {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

QRect qrect(const Rect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

// A menu action by its labels from the menu bar down ("&Browse", "&Command", "&Notebook").
QAction* menu_path(QMenuBar* bar, std::initializer_list<const char*> labels) {
  QList<QAction*> actions = bar->actions();
  QAction* found = nullptr;
  for (const char* label : labels) {
    found = nullptr;
    for (QAction* a : actions)
      if (a->text() == QString::fromLatin1(label)) found = a;
    if (!found) return nullptr;
    if (found->menu()) actions = found->menu()->actions();
  }
  return found;
}

class DesktopTest : public lumden::testing::FreshShell {
 protected:
  void SetUp() override {
    FreshShell::SetUp();
    // A first start: only the dictionary files and the (empty) semantics file are there.
    ASSERT_TRUE(write_file(cwd() + "sem.kbo", ""));
    lumden::testing::copy_program_files(cwd(), {"fdic.prt", "fdic.dic", "alphab.dic"});
    // Any box that would wait for a user is recorded and closed.
    watchdog_ = std::make_unique<QTimer>();
    QObject::connect(watchdog_.get(), &QTimer::timeout, [this] {
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        auto* box = qobject_cast<QMessageBox*>(d);
        boxes_.push_back((d->windowTitle() + ": " + (box ? box->text() : QString())).toStdString());
        if (box && answer_yes_ && box->button(QMessageBox::Yes))
          box->button(QMessageBox::Yes)->click();
        else
          d->done(QDialog::Rejected);
      }
    });
    watchdog_->start(20);
    program_ = std::make_unique<Program>();
    set_dialogue_steps(&steps_);  // in the place of the program's, which it installed
    started_ = program_->start();
    settle();
  }

  void TearDown() override {
    if (program_ && program_->main_window().isVisible()) program_->main_window().close();
    program_.reset();
    watchdog_.reset();
    FreshShell::TearDown();
  }

  MainWindow& main() { return program_->main_window(); }
  QString messages() { return main().message_view()->toPlainText(); }

  // Opens the Command dialog as Browse>Command>Notebook does.
  CommandDialog* open_notebook() {
    QAction* notebook = menu_path(main().menuBar(), {"&Browse", "&Command", "&Notebook"});
    if (!notebook) return nullptr;
    notebook->trigger();
    settle();
    return program_->desktop().command_dialog();
  }

  EditorWindow* editor_titled(const QString& title) {
    for (QMdiSubWindow* s : main().area()->subWindowList())
      if (auto* e = qobject_cast<EditorWindow*>(s); e && e->windowTitle() == title) return e;
    return nullptr;
  }

  std::unique_ptr<QTimer> watchdog_;
  std::vector<std::string> boxes_;
  bool answer_yes_ = false;  // a yes/no box gets Yes, else every box is closed as cancelled
  lumden::testing::TestSteps steps_;  // the program's until a test replaces one
  std::unique_ptr<Program> program_;
  bool started_ = false;
};

TEST_F(DesktopTest, StartsWithMenusToolBarHelpLineAndMessages) {
  ASSERT_TRUE(started_);
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
  EXPECT_EQ(main().windowTitle(), "WinOvra demo");
  EXPECT_EQ(QApplication::applicationName(), "lumden");

  QStringList tops;
  for (QAction* a : main().menuBar()->actions()) tops << a->text();
  EXPECT_EQ(tops, QStringList({"&File", "&Browse", "&Report", "&Miscellaneous", "&Settings", "&Help"}));
  ASSERT_NE(menu_path(main().menuBar(), {"&Browse", "&Command", "&Miscellaneous ", "&Show word forms"}), nullptr);
  QAction* new_db = menu_path(main().menuBar(), {"&File", "&New database\tF7"});
  ASSERT_NE(new_db, nullptr);
  EXPECT_EQ(new_db->shortcut(), QKeySequence(Qt::Key_F7));

  // Exactly the commands the core has are enabled; the rest are there, greyed.
  const std::vector<int> ids = available_menu_commands();
  const std::set<int> available(ids.begin(), ids.end());
  for (QAction* a : main().findChildren<QAction*>()) {
    if (!a->objectName().startsWith("menu_")) continue;
    const int id = a->data().toInt();
    EXPECT_EQ(a->isEnabled(), available.count(id) > 0) << a->text().toStdString();
  }
  EXPECT_TRUE(available.count(menu_id::kNotebook));

  // The tool bar along the top with its tooltips and help texts.
  QToolBar* bar = main().toolbar();
  ASSERT_TRUE(bar->isVisible());
  QStringList tips, helps;
  for (QAction* a : bar->actions())
    if (!a->isSeparator()) tips << a->toolTip(), helps << a->statusTip();
  EXPECT_EQ(tips, QStringList({"New", "Open", "Save", "Undo", "Redo", "Cut", "Copy", "Paste", "Help"}));
  EXPECT_EQ(helps.front(), "New file");
  EXPECT_EQ(helps.back(), "Help");
  EXPECT_TRUE(main().statusBar()->isVisible());
  EXPECT_EQ(main().statusBar()->geometry().bottom(), main().rect().bottom());

  // The message window along the bottom of the document area.
  DocWindow* msg = main().message_window();
  ASSERT_TRUE(msg->isVisible());
  EXPECT_EQ(msg->windowTitle(), "Messages");
  EXPECT_TRUE(main().message_view()->isReadOnly());
  EXPECT_EQ(msg->geometry().bottom(), main().area()->viewport()->rect().bottom());

  // Placed at 2 %, 5 %, 98 % and 75 % of the maximised client area.
  QRect avail = main().screen()->availableGeometry();
  QRect outer = main().frameGeometry(), inner = main().geometry();
  QRect maximised = avail.marginsRemoved(QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                                                  outer.right() - inner.right(), outer.bottom() - inner.bottom()));
  Rect work = working_rect(Rect{0, 0, maximised.width(), maximised.height() - main().menuBar()->height()});
  if (has_window_manager()) {
    // A window manager frames a maximised window its own way (often without
    // side borders): only the corner computed from the left and top is sure.
    EXPECT_EQ(main().frameGeometry().topLeft(), qrect(work).translated(avail.topLeft()).topLeft());
  } else {
    EXPECT_EQ(main().frameGeometry(), qrect(work).translated(avail.topLeft()));
  }
  EXPECT_FALSE(main().maximised());
  // Drawn again once placed: the placement's sizes on the way were not drawn.
  EXPECT_TRUE(main().updatesEnabled());

  // The bars' rectangles are remembered once each, as the desktop gives them.
  EXPECT_EQ(screen_cfg().count(fact::rect), 4u);
  auto toolbar = get_rect("toolbar", "normal");
  ASSERT_TRUE(toolbar);
  EXPECT_EQ(toolbar->rect, *program_->desktop().outer_rect(program_->desktop().tool_bar()));
  EXPECT_EQ(toolbar->rect.top, 0);
  EXPECT_EQ(toolbar->rect.bottom, bar->height());
}

TEST_F(DesktopTest, ToolBarButtonsAreEnabledExactlyWithTheirCommands) {
  auto enabled = [&] {
    std::map<std::string, bool> out;
    for (QAction* a : main().toolbar()->actions())
      if (!a->isSeparator()) out[a->toolTip().toStdString()] = a->isEnabled();
    return out;
  };
  using State = std::map<std::string, bool>;
  // A main-menu button follows its item: New and Open have no command yet.
  const bool new_db = main().action(menu_id::kNewDatabase)->isEnabled();
  const bool open_db = main().action(menu_id::kOpenDatabase)->isEnabled();
  EXPECT_EQ(enabled(), (State{{"New", new_db}, {"Open", open_db}, {"Save", false}, {"Undo", false},
                              {"Redo", false}, {"Cut", false}, {"Copy", false}, {"Paste", false}, {"Help", true}}));

  // With a command for New, the dialogue's greyed File menu greys it again;
  // the edit buttons serve the notebook while it is active.
  set_menu_handler(menu_id::kNewDatabase, [] { return true; });
  program_->refresh_menu();
  EXPECT_TRUE(enabled()["New"]);
  ASSERT_NE(open_notebook(), nullptr);
  EXPECT_EQ(enabled(), (State{{"New", false}, {"Open", false}, {"Save", false}, {"Undo", true}, {"Redo", true},
                              {"Cut", true}, {"Copy", true}, {"Paste", true}, {"Help", true}}));
  program_->desktop().close_command_dialog();
  settle();
  EXPECT_EQ(enabled(), (State{{"New", true}, {"Open", open_db}, {"Save", false}, {"Undo", false},
                              {"Redo", false}, {"Cut", false}, {"Copy", false}, {"Paste", false}, {"Help", true}}));
  reset_menu_handlers();
}

TEST_F(DesktopTest, MessageWindowKeepsTheLastHundredLines) {
  for (int i = 1; i <= 150; ++i) ui().message("\nline " + std::to_string(i));
  ui().message(" \xC4\xE0.");  // cp1251
  const QString text = messages();
  EXPECT_LE(main().message_view()->document()->blockCount(), 100);
  EXPECT_TRUE(text.endsWith(QString::fromUtf8("line 150 Да."))) << text.right(40).toStdString();
  EXPECT_FALSE(text.contains("line 50\n"));
}

TEST_F(DesktopTest, SettingsCheckMarksFollowTheSettings) {
  QAction* indexing = menu_path(main().menuBar(), {"&Settings", "Inde&xing"});
  ASSERT_NE(indexing, nullptr);
  ASSERT_TRUE(indexing->isCheckable());
  EXPECT_FALSE(indexing->isChecked());
  indexing->trigger();
  EXPECT_TRUE(indexing->isChecked());
  EXPECT_TRUE(indexing_on());
  indexing->trigger();
  EXPECT_FALSE(indexing->isChecked());
  EXPECT_FALSE(indexing_on());
}

TEST_F(DesktopTest, GoRunsTheCommandWindowThroughTheDialogue) {
  CommandDialog* dlg = open_notebook();
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(dlg->windowTitle(), "Command");
  EXPECT_EQ(dlg->go_button()->text(), "GO");
  EXPECT_TRUE(dlg->go_button()->isDefault());
  EXPECT_EQ(dlg->exit_button()->text(), "Exit");
  EXPECT_EQ(dlg->break_button()->text(), "Break");
  EXPECT_EQ(dlg->help_button()->text(), "Help");

  // The dialogue's windows, the maximised main window and its menus.
  EditorWindow* command = editor_titled("Command");
  EditorWindow* answer = editor_titled("Description");
  ASSERT_NE(command, nullptr);
  ASSERT_NE(answer, nullptr);
  ASSERT_NE(editor_titled("Text"), nullptr);
  EXPECT_TRUE(main().maximised());
  for (const char* menu : {"File", "Browse", "Report", "Miscellaneous"}) EXPECT_FALSE(main().top_menu_enabled(menu));
  EXPECT_TRUE(main().top_menu_enabled("Settings"));
  EXPECT_TRUE(main().top_menu_enabled("Help"));

  // The dialog sits at the left, just above the message window.
  QRect msg = main().message_window()->geometry();
  QPoint msg_top = main().area()->viewport()->mapToGlobal(msg.topLeft());
  QRect frame = dlg->frameGeometry();
  EXPECT_LE(frame.bottom(), msg_top.y());
  EXPECT_GT(frame.bottom(), msg_top.y() - 3 * frame.height());
  EXPECT_LT(frame.left() - main().mapToGlobal(QPoint(0, 0)).x(), main().width() / 20);

  // GO runs the text from the caret on.
  command->editor()->setPlainText("Of the.");
  command->set_caret(1);
  dlg->go_button()->click();
  settle();
  EXPECT_TRUE(messages().contains("I don't understand this sentence.")) << messages().toStdString();
  EXPECT_EQ(command->caret(), 1);  // back at the sentence where the run stopped
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

TEST_F(DesktopTest, GoRunsTheSentenceAtTheCaretWhateverTheNotebookHolds) {
  CommandDialog* dlg = open_notebook();
  ASSERT_NE(dlg, nullptr);
  EditorWindow* command = editor_titled("Command");
  ASSERT_NE(command, nullptr);
  std::vector<std::string> analysed;
  steps_.tokl = [&](int, const std::string& text) -> std::optional<Term> {
    analysed.push_back(text);
    return t::l({});
  };
  steps_.parse_as = [](const Term&) -> std::optional<Term> { return t::f(alt::n); };
  // The sentence with "stop" is not handled: the run stops in front of it.
  steps_.reaction = [](int, const std::string& text, const Term&) {
    return text.find("stop") == std::string::npos;
  };
  // An emoji is two UTF-16 units and one program byte; the Chinese letters
  // and the Cyrillic ones are one unit and one byte each.
  const QString grin = QString::fromUtf8("\xF0\x9F\x98\x80");
  const QString text = grin + " one. " + QString::fromUtf8("中文 two. ") + grin + grin +
                       QString::fromUtf8(" Да three. ") + grin + " stop here. Last.";
  struct Case {
    const char* name;
    QString in_front;                   // the caret is put behind this text
    std::vector<std::string> analysed;  // in cp1251
    QString after_caret;                // what follows the caret after the run
  };
  const std::vector<Case> cases = {
      {"from the second sentence to the stop", grin + " one.",
       {"\x98\x98 two.", "\x98\x98 \xC4\xE0 three.", "\x98 stop here."}, grin + " stop here. Last."},
      {"from the one in front of the stop", grin + " one. " + QString::fromUtf8("中文 two."),
       {"\x98\x98 \xC4\xE0 three.", "\x98 stop here."}, grin + " stop here. Last."},
      {"behind the stop to the end", grin + " one. " + QString::fromUtf8("中文 two. ") + grin + grin +
                                         QString::fromUtf8(" Да three. ") + grin + " stop here.",
       {"Last."}, "Last."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    analysed.clear();
    command->editor()->setPlainText(text);
    ASSERT_TRUE(text.startsWith(c.in_front));
    command->set_caret(static_cast<int>(c.in_front.size()) + 1);
    // GO is pressed in the dialog, which the press makes the active window.
    dlg->activateWindow();
    EXPECT_TRUE(wait_until([&] { return QApplication::activeWindow() == dlg; }, 5000));
    dlg->go_button()->click();
    settle();
    EXPECT_EQ(analysed, c.analysed);
    EXPECT_EQ(command->text().mid(command->caret() - 1), c.after_caret);
    // The notebook has the keyboard focus again for the next sentence.
    wait_until([&] { return QApplication::focusWidget() == command->editor(); }, 5000);
    EXPECT_EQ(QApplication::focusWidget(), command->editor());
    EXPECT_EQ(QApplication::activeWindow(), &main());
  }
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

TEST_F(DesktopTest, TheCommandDialogLandsAtTheSamePlaceEveryTime) {
  // Where the main window as it is puts it: 1 % in from the left, 1 % above
  // the message window, down by the tool bar's height.
  auto formula_place = [&](const QDialog& dlg) {
    const QRect frame = dlg.frameGeometry();
    Rect r = dialog_rect(main().client_rect(), main().messages_rect(), main().toolbar_rect(),
                         Rect{0, 0, frame.width(), frame.height()});
    return main().mapToGlobal(QPoint(r.left, r.top + main().menu_height()));
  };
  std::vector<QRect> places;
  for (int i = 0; i < 10; ++i) {
    CommandDialog* dlg = open_notebook();
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(main().maximised());
    places.push_back(dlg->frameGeometry());
    EXPECT_EQ(dlg->frameGeometry().topLeft(), formula_place(*dlg)) << i;
    // Above the message window, never over its text.
    QPoint msg_top = main().area()->viewport()->mapToGlobal(main().message_window()->geometry().topLeft());
    EXPECT_LE(dlg->frameGeometry().bottom(), msg_top.y() + main().toolbar_rect().bottom) << i;
    if (i == 9) {
      // Moved away (by the user, or a window manager), it still follows
      // the main window to its new size.
      dlg->move(dlg->pos() + QPoint(40, -30));
      settle();
      main().resize(main().width() - 60, main().height() - 40);
      settle();
      EXPECT_EQ(dlg->frameGeometry().topLeft(), formula_place(*dlg));
    }
    program_->desktop().close_command_dialog();
    settle();
    ASSERT_EQ(program_->desktop().command_dialog(), nullptr);
  }
  for (const QRect& p : places) EXPECT_EQ(p, places.front());
}

TEST_F(DesktopTest, TheMainWindowComesOutTheSameAtEveryStart) {
  const QRect first = main().frameGeometry();
  for (int i = 0; i < 3; ++i) {
    main().close();
    settle();
    program_.reset();
    reset_all_state();
    program_ = std::make_unique<Program>();
    ASSERT_TRUE(program_->start());
    settle();
    EXPECT_EQ(main().frameGeometry(), first) << i;
  }
}

TEST_F(DesktopTest, ExitIsRefusedWhileARunGoesOnAndClosesTheDialogAfterwards) {
  CommandDialog* dlg = open_notebook();
  ASSERT_NE(dlg, nullptr);
  QPointer<CommandDialog> alive(dlg);
  int parsed = 0;
  // The analyser's step presses Exit, as a user can while the run lets events through.
  steps_.parse_as = [&](const Term&) -> std::optional<Term> {
    ++parsed;
    dlg->exit_button()->click();
    ui().message("\nI don't understand this sentence.");
    steps_.run().halted = true;
    return std::nullopt;
  };
  editor_titled("Command")->editor()->setPlainText("Wait for me.");
  dlg->go_button()->click();
  settle();
  EXPECT_EQ(parsed, 1);
  ASSERT_TRUE(alive);
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_TRUE(messages().contains("Please wait...")) << messages().toStdString();

  // Idle again: Exit closes the dialog and its three windows, the menus come back.
  dlg->exit_button()->click();
  settle();
  EXPECT_FALSE(alive);
  EXPECT_EQ(program_->desktop().command_dialog(), nullptr);
  EXPECT_TRUE(program_->desktop().open_editors().empty());
  EXPECT_TRUE(main().top_menu_enabled("File"));
  EXPECT_FALSE(main().maximised());
}

TEST_F(DesktopTest, BreakExitAndTheCloseBoxEndACycleThatOnlyWrites) {
  screen_cfg().add(fact::interr_flag);
  CommandDialog* dlg = open_notebook();
  ASSERT_NE(dlg, nullptr);
  QPointer<CommandDialog> alive(dlg);
  EditorWindow* command = editor_titled("Command");
  ASSERT_NE(command, nullptr);
  command->editor()->setPlainText(
      "start block: \"cycle\"; \"@J\"; \"1\"; \"1\".\nwrite: tick @J.\nend block: \"cycle\"; \"@J\".");
  struct Press {
    const char* what;
    std::function<void()> press;
  };
  const std::vector<Press> presses = {
      {"Break", [&] { dlg->break_button()->click(); }},
      {"Exit", [&] { dlg->exit_button()->click(); }},
      {"the close box", [&] { main().close(); }},
  };
  for (const Press& p : presses) {
    SCOPED_TRACE(p.what);
    boxes_.clear();
    main().message_view()->clear();
    // Pressed while the run goes on, as the run lets events through.
    QTimer::singleShot(150, p.press);
    command->set_caret(1);
    dlg->go_button()->click();
    settle();
    EXPECT_TRUE(messages().contains("tick ")) << messages().toStdString();
    EXPECT_EQ(boxes_, (std::vector<std::string>{"Error:  Break."}));
    // The run has stopped; Exit and the close box have not closed anything yet.
    ASSERT_TRUE(alive);
    EXPECT_TRUE(main().isVisible());
    EXPECT_EQ(run_in_progress(), nullptr);
  }
  // Idle again, the close box closes.
  main().close();
  settle();
  EXPECT_FALSE(main().isVisible());
}

TEST_F(DesktopTest, AResizedWindowKeepsItsRememberedPlace) {
  ASSERT_NE(open_notebook(), nullptr);
  EditorWindow* answer = editor_titled("Description");
  ASSERT_NE(answer, nullptr);
  QRect g = answer->geometry();
  answer->setGeometry(g.adjusted(0, 0, -40, -30));
  settle();
  // The main window is maximised while the dialog is open: a "command" rectangle.
  auto remembered = get_rect("editor", "command");
  ASSERT_TRUE(remembered);
  EXPECT_EQ(remembered->window, answer->handle());
  EXPECT_EQ(remembered->rect, answer->client_rect());
  EXPECT_EQ(qrect(answer->outer_of_client(remembered->rect)), answer->geometry());
}

TEST_F(DesktopTest, OnlyTheStandAloneEditorHasACloseBox) {
  ASSERT_NE(open_notebook(), nullptr);
  EditorWindow* command = editor_titled("Command");
  ASSERT_NE(command, nullptr);
  for (DocWindow* w : {static_cast<DocWindow*>(command), main().message_window()}) {
    EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint) << w->windowTitle().toStdString();
    EXPECT_TRUE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    w->close();
    settle();
    EXPECT_TRUE(w->isVisible()) << w->windowTitle().toStdString();
  }
  program_->desktop().close_command_dialog();
  settle();

  QAction* editor = menu_path(main().menuBar(), {"&Miscellaneous", "Editor"});
  ASSERT_NE(editor, nullptr);
  editor->trigger();
  settle();
  QPointer<EditorWindow> stand_alone = editor_titled("Editor");
  ASSERT_TRUE(stand_alone);
  EXPECT_TRUE(stand_alone->windowFlags() & Qt::WindowCloseButtonHint);
  stand_alone->close();
  settle();
  EXPECT_FALSE(stand_alone);
  EXPECT_TRUE(program_->desktop().open_editors().empty());
}

TEST_F(DesktopTest, AFinishedReportShownInAWindowClosesLikeAnEditor) {
  import::report_windows().show_text("1. Herbert  Dune //Ace 1965\n");
  settle();
  QPointer<EditorWindow> report = editor_titled("Editor");
  ASSERT_TRUE(report);
  EXPECT_EQ(report->text(), "1. Herbert  Dune //Ace 1965\n");
  EXPECT_TRUE(report->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(report->menu_action(editor_id::kExit)->isEnabled());
  report->close();
  settle();
  EXPECT_FALSE(report);
  EXPECT_TRUE(program_->desktop().open_editors().empty());
}

TEST_F(DesktopTest, TheStandAloneEditorAsksBeforeDiscardingTypedText) {
  QAction* editor = menu_path(main().menuBar(), {"&Miscellaneous", "Editor"});
  ASSERT_NE(editor, nullptr);
  auto open_editor = [&] {
    editor->trigger();
    settle();
    return QPointer<EditorWindow>(editor_titled("Editor"));
  };
  // Nothing typed: it closes without a question.
  QPointer<EditorWindow> w = open_editor();
  ASSERT_TRUE(w);
  w->close();
  settle();
  EXPECT_FALSE(w);
  EXPECT_TRUE(boxes_.empty());

  // Typed text: No keeps the window and its text, for its close box and for
  // the main window's.
  w = open_editor();
  ASSERT_TRUE(w);
  w->editor()->insertPlainText("notes worth keeping");
  w->close();
  settle();
  ASSERT_TRUE(w);
  EXPECT_EQ(boxes_, (std::vector<std::string>{"Editor: Discard the text you typed?"}));
  EXPECT_EQ(w->text(), "notes worth keeping");
  main().close();
  settle();
  EXPECT_TRUE(main().isVisible());
  ASSERT_TRUE(w);
  EXPECT_EQ(boxes_.size(), 2u);

  // Yes lets it go.
  answer_yes_ = true;
  w->close();
  settle();
  EXPECT_FALSE(w);
  EXPECT_EQ(boxes_.size(), 3u);
}

TEST_F(DesktopTest, TheNotebookAsksBeforeDiscardingTypedText) {
  const std::string question = "Command: Discard the text you typed?";
  struct Way {
    const char* what;
    std::function<void(CommandDialog*)> close;
  };
  const std::vector<Way> ways = {
      {"Exit", [](CommandDialog* dlg) { dlg->exit_button()->click(); }},
      {"Escape",
       [](CommandDialog* dlg) {
         QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QApplication::sendEvent(dlg, &escape);
       }},
      {"the close box", [this](CommandDialog*) { main().close(); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    CommandDialog* dlg = open_notebook();
    ASSERT_NE(dlg, nullptr);
    QPointer<CommandDialog> alive(dlg);
    EditorWindow* command = editor_titled("Command");
    ASSERT_NE(command, nullptr);
    // The program's own text is no typing: it goes without a question.
    command->set_text("john is a teacher.");
    boxes_.clear();
    answer_yes_ = false;
    // Typed: No keeps the dialog, the notebook and its text.
    command->editor()->insertPlainText("notes worth keeping ");
    way.close(dlg);
    settle();
    EXPECT_EQ(boxes_, (std::vector<std::string>{question}));
    ASSERT_TRUE(alive);
    EXPECT_TRUE(main().isVisible());
    EXPECT_EQ(command->text().toStdString(), "john is a teacher.notes worth keeping ");
    // Yes lets the text go.
    answer_yes_ = true;
    way.close(dlg);
    settle();
    EXPECT_EQ(boxes_.size(), 2u);
    EXPECT_FALSE(alive);
    if (!main().isVisible()) return;  // the close box has ended the program
  }
  ADD_FAILURE() << "the main window's close box did not close it";
}

TEST_F(DesktopTest, TraceDialogLetsAWaitingStepGoOnOrBreak) {
  dialogue_state().add(fact::trace_flag);
  QtDesktop& d = program_->desktop();
  // The step waits in the Trace dialog until its Continue is pressed.
  QTimer::singleShot(30, [&] {
    ASSERT_NE(d.trace_dialog(), nullptr);
    d.trace_dialog()->continue_button()->click();
  });
  inference::trace_step("first step");
  ASSERT_NE(d.trace_dialog(), nullptr);
  EXPECT_EQ(d.trace_dialog()->windowTitle(), "   Trace");
  EXPECT_TRUE(d.trace_dialog()->isVisible());
  EXPECT_TRUE(messages().endsWith("first step"));

  // Break stops the run with the break and closes the dialog.
  QTimer::singleShot(30, [&] { d.trace_dialog()->break_button()->click(); });
  try {
    inference::trace_step("second step");
    ADD_FAILURE() << "no break";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), 0);
  }
  settle();
  EXPECT_EQ(d.trace_dialog(), nullptr);
  EXPECT_FALSE(dialogue_state().exists(fact::dlg_continue_flag));
}

TEST_F(DesktopTest, NoButtonOfTheTraceDialogLiesOverAButtonOfTheCommandDialog) {
  CommandDialog* dlg = open_notebook();
  ASSERT_NE(dlg, nullptr);
  dialogue_state().add(fact::trace_flag);
  QtDesktop& d = program_->desktop();
  auto global = [](const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
  std::vector<QRect> overlaps;
  bool checked = false;
  QTimer::singleShot(30, [&] {
    ASSERT_NE(d.trace_dialog(), nullptr);
    for (const QPushButton* t : d.trace_dialog()->findChildren<QPushButton*>())
      for (const QPushButton* c : dlg->findChildren<QPushButton*>())
        if (global(t).intersects(global(c))) overlaps.push_back(global(t).intersected(global(c)));
    // Apart as whole dialogs too, and both inside the main window.
    EXPECT_FALSE(d.trace_dialog()->frameGeometry().intersects(dlg->frameGeometry()));
    EXPECT_TRUE(main().frameGeometry().contains(d.trace_dialog()->frameGeometry()));
    checked = true;
    d.trace_dialog()->continue_button()->click();
  });
  inference::trace_step("a step");
  EXPECT_TRUE(checked);
  EXPECT_TRUE(overlaps.empty()) << overlaps.size();
}

TEST_F(DesktopTest, HelpShowsTheHelpFileOrSaysItCannotOpenIt) {
  const std::string help_file = current_dir() + "lumden.hlp";
  auto viewer_text = [&]() -> std::optional<std::string> {
    for (QDialog* d : main().findChildren<QDialog*>())
      if (d->isVisible() && d->windowTitle() == QString::fromStdString(help_file))
        if (auto* view = d->findChild<QTextBrowser*>()) return view->toPlainText().toStdString();
    return std::nullopt;
  };

  // No help file beside the program: an error box names it, no viewer opens.
  QAction* contents = menu_path(main().menuBar(), {"&Help", "&Contents\tCtrl-F1"});
  ASSERT_NE(contents, nullptr);
  contents->trigger();
  settle();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_.front(), "Help: Cannot open the help file " + help_file + ".");
  EXPECT_FALSE(viewer_text());

  // With the file, Help>Contents and the Command dialog's Help show its text.
  ASSERT_TRUE(write_file(help_file, "Press GO to run the notebook.\n"));
  contents->trigger();
  settle();
  EXPECT_EQ(viewer_text(), "Press GO to run the notebook.\n");
  for (QDialog* d : main().findChildren<QDialog*>())
    if (d->windowTitle() == QString::fromStdString(help_file)) d->close();
  settle();
  EXPECT_FALSE(viewer_text());
  CommandDialog* dlg = open_notebook();
  ASSERT_NE(dlg, nullptr);
  dlg->help_button()->click();
  settle();
  EXPECT_EQ(viewer_text(), "Press GO to run the notebook.\n");
  EXPECT_EQ(boxes_.size(), 1u);
}

TEST_F(DesktopTest, TheShippedHelpFileShowsItsSections) {
  const std::string help_file = current_dir() + "lumden.hlp";
  ASSERT_TRUE(copy_file(std::string(LUMDEN_DATA_DIR) + "/lumden.hlp", help_file));
  QToolBar* bar = main().toolbar();
  QAction* help = nullptr;
  for (QAction* a : bar->actions())
    if (a->toolTip() == "Help") help = a;
  ASSERT_NE(help, nullptr);
  help->trigger();
  settle();
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
  QTextBrowser* view = nullptr;
  for (QDialog* d : main().findChildren<QDialog*>())
    if (d->isVisible() && d->windowTitle() == QString::fromStdString(help_file)) view = d->findChild<QTextBrowser*>();
  ASSERT_NE(view, nullptr);
  // Shown as a document with headings, not as its markup.
  const QString text = view->toPlainText();
  EXPECT_FALSE(text.contains("<h2"));
  for (const char* section : {"Contents", "The dialogue: writing sentences", "The Command dialog", "The dictionary",
                              "Directories and file names", "The editor windows"})
    EXPECT_TRUE(text.contains(QString("\n") + section + "\n")) << section;
  // Every link of the file leads to a section the viewer knows.
  const QString html = view->document()->toHtml();
  std::string file_text;
  ASSERT_TRUE(read_file(help_file, file_text));
  int links = 0;
  for (std::size_t at = 0; (at = file_text.find("href=\"#", at)) != std::string::npos; ++links) {
    at += 7;
    const QString id = QString::fromStdString(file_text.substr(at, file_text.find('"', at) - at));
    EXPECT_TRUE(html.contains("name=\"" + id + "\"") || html.contains("id=\"" + id + "\"")) << id.toStdString();
  }
  EXPECT_GT(links, 0);
  // The file is read as cp1251: the manual's other characters still show as written.
  EXPECT_TRUE(text.contains(QString::fromUtf8("\"\u0401\" and \"\u0451\" stay different"))) << text.toStdString();
}

TEST_F(DesktopTest, ClosingTheMainWindowRunsTheStop) {
  menu_path(main().menuBar(), {"&Settings", "Inde&xing"})->trigger();
  main().close();
  settle();
  EXPECT_FALSE(main().isVisible());
  QFile cfg(QString::fromStdString(cwd() + "screen.cfg"));
  ASSERT_TRUE(cfg.open(QIODevice::ReadOnly));
  const QString text = QString::fromLatin1(cfg.readAll());
  EXPECT_TRUE(text.contains("indexing_flag"));
  for (const char* role : {"\"screen\"", "\"task\"", "\"toolbar\"", "\"help\""})
    EXPECT_FALSE(text.contains(role)) << text.toStdString();
}

TEST_F(DesktopTest, AMenuCommandThatThrowsShowsItsBoxAndTheProgramGoesOn) {
  lumden::testing::copy_program_files(cwd(), {"sarvel.err"});
  const char* thrown = nullptr;
  set_menu_handler(menu_id::kEraseKb, [&]() -> bool {
    if (std::string(thrown) == "run error") throw RunError(err::kFileOpen);
    throw std::runtime_error("disk on fire");
  });
  program_->refresh_menu();
  QAction* erase = main().action(menu_id::kEraseKb);
  ASSERT_NE(erase, nullptr);
  ASSERT_TRUE(erase->isEnabled());
  for (const char* what : {"run error", "std::exception"}) {
    thrown = what;
    erase->trigger();
    settle();
  }
  EXPECT_EQ(boxes_, (std::vector<std::string>{"Error: 1003 File can not be opened",
                                              "Error: Internal error: disk on fire"}));
  // Still running, and still answering commands.
  EXPECT_TRUE(main().isVisible());
  const bool indexing = main().checked(menu_id::kIndexing);
  menu_path(main().menuBar(), {"&Settings", "Inde&xing"})->trigger();
  settle();
  EXPECT_NE(main().checked(menu_id::kIndexing), indexing);
}


// The editor windows of a dialogue and the stand-alone editor, each with the
// editor menu of its own.
class EditorWindowTest : public DesktopTest {
 protected:
  void open_all() {
    ASSERT_NE(open_notebook(), nullptr);
    QAction* editor = menu_path(main().menuBar(), {"&Miscellaneous", "Editor"});
    ASSERT_NE(editor, nullptr);
    editor->trigger();
    settle();
  }
  // The menu as lines: top items, then "  text" per item ("-" for a separator).
  static QStringList menu_lines(QMenuBar* bar) {
    QStringList out;
    for (QAction* top : bar->actions()) {
      out << top->text();
      if (top->menu())
        for (QAction* a : top->menu()->actions()) out << (a->isSeparator() ? QString("  -") : "  " + a->text());
    }
    return out;
  }
  // Runs the command of the window's menu and answers the dialog it opens with `answer`.
  void with_dialog(EditorWindow* w, int id, std::function<void(QDialog*)> answer) {
    watchdog_->stop();
    bool seen = false;
    QTimer::singleShot(0, [&] {
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        seen = true;
        answer(d);
      }
    });
    w->menu_action(id)->trigger();
    settle();
    watchdog_->start(20);
    EXPECT_TRUE(seen) << id;
  }
  // A key as the user presses it in the window's text.
  static void press(EditorWindow* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent over(QEvent::ShortcutOverride, key, mods);
    QApplication::sendEvent(w->editor(), &over);
    QKeyEvent down(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w->editor(), &down);
    settle();
  }
};

TEST_F(EditorWindowTest, EveryEditorWindowCarriesTheEditorMenuWithItsKeys) {
  open_all();
  const QStringList expected = {
      "&File",        "  &New",          "  &Open\tF3",         "  O&pen As\tAlt F3",       "  &Close",
      "  &Save\tF2",  "  Save &As\tAlt F2", "  -",              "  E&xit",                  "&Edit",
      "  &Undo",      "  &Redo",         "  -",                 "  &Cut\tShift Del",        "  &Copy\tCtrl Ins",
      "  &Paste\tShift Ins", "  &Delete\tAlt Del", "  -",       "  &Search\tCtrl F3",       "  Search &again\tShift F3",
      "  R&eplace\tF4", "  -",           "  Go to &line",       "  Go to &position",        "&Options",
      "  &Font",      "  &Options",      "&Help"};
  for (const char* title : {"Command", "Description", "Text", "Editor"}) {
    SCOPED_TRACE(title);
    EditorWindow* w = editor_titled(title);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->menu_bar()->isVisible());
    EXPECT_EQ(menu_lines(w->menu_bar()), expected);
    EXPECT_EQ(w->menu_action(editor_id::kExit)->isEnabled(), std::string(title) == "Editor");
    EXPECT_FALSE(w->menu_action(editor_id::kClose)->isEnabled());
    EXPECT_TRUE(w->menu_action(editor_id::kFont)->isEnabled());
  }
}

TEST_F(EditorWindowTest, KeysOfTheEditorReachItsHandlerBeforeTheMainWindow) {
  open_all();
  EditorWindow* w = editor_titled("Editor");
  ASSERT_NE(w, nullptr);
  const std::string file = cwd() + "saved.txt";
  app_state().add(fact::edit_fname, {t::i(w->handle()), t::s(file)});
  w->editor()->insertPlainText("Kept on F2.");
  ASSERT_TRUE(w->editor()->document()->isModified());
  press(w, Qt::Key_F2);
  std::string bytes;
  ASSERT_TRUE(read_file(file, bytes));
  EXPECT_EQ(bytes, "Kept on F2.");
  EXPECT_FALSE(w->editor()->document()->isModified());

  // The file dialogs start with the window's mask in their name field.
  QString shown;
  watchdog_->stop();  // this dialog is looked at before it is closed
  QTimer::singleShot(0, [&] {
    if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      if (auto* name = d->findChild<QLineEdit*>("fileNameEdit")) shown = d->windowTitle() + " " + name->text();
      d->reject();
    }
  });
  editor_titled("Command")->menu_action(editor_id::kOpen)->trigger();
  settle();
  watchdog_->start(20);
  EXPECT_EQ(shown, "New text *.scp");

  // Exit from its menu closes the stand-alone editor; its file is forgotten.
  w->menu_action(editor_id::kExit)->trigger();
  settle();
  EXPECT_EQ(editor_titled("Editor"), nullptr);
  EXPECT_FALSE(app_state().exists(fact::edit_fname));
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

TEST_F(EditorWindowTest, SearchReplaceAndGoToDialogsActOnTheText) {
  open_all();
  EditorWindow* w = editor_titled("Editor");
  ASSERT_NE(w, nullptr);
  w->editor()->setPlainText("a cat\nand a cat\nend");
  w->set_caret(1);
  // Replace all, with a replacement that holds what it replaces.
  with_dialog(w, editor_id::kReplace, [](QDialog* d) {
    auto edits = d->findChildren<QLineEdit*>();
    ASSERT_EQ(edits.size(), 2);
    edits[0]->setText("cat");
    edits[1]->setText("cats");
    for (auto* b : d->findChildren<QPushButton*>())
      if (b->text() == "Replace all") b->click();
  });
  EXPECT_EQ(w->text(), "a cats\nand a cats\nend");
  w->editor()->undo();  // one step undoes them all
  EXPECT_EQ(w->text(), "a cat\nand a cat\nend");

  with_dialog(w, editor_id::kGotoLine, [](QDialog* d) {
    auto* in = qobject_cast<QInputDialog*>(d);
    ASSERT_NE(in, nullptr);
    in->setIntValue(3);
    in->accept();
  });
  EXPECT_EQ(w->caret(), 17);  // before "end"

  with_dialog(w, editor_id::kSearch, [](QDialog* d) {
    auto* in = qobject_cast<QInputDialog*>(d);
    ASSERT_NE(in, nullptr);
    in->setTextValue("cat");
    in->accept();
  });
  EXPECT_EQ(w->editor()->textCursor().selectedText(), "cat");
  EXPECT_EQ(w->caret(), 6);  // round from the top: the first "cat"
  press(w, Qt::Key_F3, Qt::ShiftModifier);  // Search again
  EXPECT_EQ(w->caret(), 16);
}

TEST_F(EditorWindowTest, FieldKeysOutsideALabelAreLeftToTheTextControl) {
  open_all();
  EditorWindow* w = editor_titled("Editor");
  ASSERT_NE(w, nullptr);
  // On a label the key is the core's: the field becomes curr_field for its link.
  w->editor()->setPlainText("#Title: x");
  w->set_caret(1);
  press(w, Qt::Key_F7, Qt::ControlModifier);
  EXPECT_EQ(app_state().first(fact::curr_field), t::f(fact::curr_field, {t::s("title")}));
  app_state().clear(fact::curr_field);
  w->set_caret(9);
  press(w, Qt::Key_F7, Qt::ControlModifier);
  EXPECT_FALSE(app_state().exists(fact::curr_field));
}

TEST_F(EditorWindowTest, EditorsOpenInTheStoredFont) {
  records::remember_edit_font("DejaVu Sans Mono,14,1");
  open_all();
  for (const char* title : {"Command", "Editor"}) {
    EditorWindow* w = editor_titled(title);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->editor()->font().pointSize(), 14) << title;
    EXPECT_TRUE(w->editor()->font().bold()) << title;
    EXPECT_EQ(w->font_text().section(',', 1), "14,1");
  }
}

TEST_F(EditorWindowTest, TheFontDialogSetsTheFontOfEditorsOpenedLater) {
  open_all();
  EditorWindow* command = editor_titled("Command");
  ASSERT_NE(command, nullptr);
  const int before = command->editor()->font().pointSize();
  QFont wanted = command->editor()->font();
  wanted.setPointSize(before + 7);
  wanted.setItalic(true);
  with_dialog(command, editor_id::kFont, [&](QDialog* d) {
    auto* f = qobject_cast<QFontDialog*>(d);
    ASSERT_NE(f, nullptr);
    f->setCurrentFont(wanted);
    f->accept();
  });
  EXPECT_EQ(command->editor()->font().pointSize(), before + 7);
  EXPECT_EQ(editor_titled("Text")->editor()->font().pointSize(), before);  // open windows keep theirs
  EXPECT_EQ(records::recall_edit_font(), cs(command->font_text()));
  QAction* open_editor = menu_path(main().menuBar(), {"&Miscellaneous", "Editor"});
  editor_titled("Editor")->close();
  settle();
  open_editor->trigger();
  settle();
  ASSERT_NE(editor_titled("Editor"), nullptr);
  EXPECT_EQ(editor_titled("Editor")->editor()->font().pointSize(), before + 7);
  EXPECT_TRUE(editor_titled("Editor")->editor()->font().italic());

  // Cancelled: nothing changes, nothing is stored.
  const std::string stored = records::recall_edit_font();
  with_dialog(command, editor_id::kFont, [&](QDialog* d) { d->reject(); });
  EXPECT_EQ(records::recall_edit_font(), stored);
  EXPECT_EQ(command->editor()->font().pointSize(), before + 7);
}

// With LUMDEN_SCREENSHOT_DIR set, the stand-alone editor with its File menu
// open is drawn to editor-menu.png there (the picture in docs/).
TEST_F(EditorWindowTest, ScreenshotOfTheStandAloneEditorWithItsMenuOpen) {
  const QByteArray dir = qgetenv("LUMDEN_SCREENSHOT_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "LUMDEN_SCREENSHOT_DIR not set";
  QAction* open_editor = menu_path(main().menuBar(), {"&Miscellaneous", "Editor"});
  ASSERT_NE(open_editor, nullptr);
  open_editor->trigger();
  settle();
  EditorWindow* w = editor_titled("Editor");
  ASSERT_NE(w, nullptr);
  w->editor()->setPlainText("#Title: A book on knowledge bases\n#Author: Smith\n\nNotes typed in the editor.\n");
  QMenu* file = w->menu_bar()->actions().front()->menu();
  const QPoint at = w->menu_bar()->mapToGlobal(w->menu_bar()->actionGeometry(w->menu_bar()->actions().front()).bottomLeft());
  file->popup(at);
  settle();
  QPixmap shot = main().grab();
  QPainter p(&shot);
  p.drawPixmap(main().mapFromGlobal(file->mapToGlobal(QPoint(0, 0))), file->grab());
  p.end();
  file->hide();
  EXPECT_TRUE(shot.save(QString::fromLocal8Bit(dir) + "/editor-menu.png"));
}

}  // namespace
}  // namespace lumden::gui
