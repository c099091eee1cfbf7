// "Connect as" in the real desktop under Qt's offscreen platform: File>Connect
// shows it with its texts, fields and buttons; its OK opens the talk as it
// says, through the program's own Qt sockets; File>Disconnect closes it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>
#include <functional>
#include <memory>

#include "runtime/paths.h"
#include "shell/gui/connect_dialog.h"
#include "shell/gui/dialog_units.h"
#include "shell/gui/program.h"
#include "shell/talk.h"
#include "support/fresh_shell.h"
#include "support/temp_dir.h"
#include "terms/shared_state.h"

namespace lumden::gui {
namespace {

// The label must equal the action's whole text, mnemonic included: the menu is matched as "&File",
// while "Connect" is passed without an ampersand because the item has none. The first match wins,
// and nullptr means no such item, so callers assert on the result before they use it.
QAction* file_item(QMenuBar* bar, const QString& label) {
  for (QAction* top : bar->actions())
    if (top->text() == "&File" && top->menu())
      for (QAction* a : top->menu()->actions())
        if (a->text() == label) return a;
  return nullptr;
}

class ConnectDialogTest : public lumden::testing::FreshShell {
 protected:
  // The base set-up runs first, then the files are put into cwd(), and only then is the program
  // built and started. A failed ASSERT leaves this method early, possibly before program_ exists.
  void SetUp() override {
    FreshShell::SetUp();
    ASSERT_TRUE(write_file(cwd() + "sem.kbo", ""));
    lumden::testing::copy_program_files(cwd(), {"fdic.prt", "fdic.dic", "alphab.dic"});
    program_ = std::make_unique<Program>();
    ASSERT_TRUE(program_->start());
  }
  // Runs even when SetUp failed, hence the null check. The window is closed and the program
  // destroyed before the base class takes its state down.
  void TearDown() override {
    if (program_ && program_->main_window().isVisible()) program_->main_window().close();
    program_.reset();
    FreshShell::TearDown();
  }

  // File>Connect, with `act` done on the dialog once it shows.
  void connect_with(const std::function<void(ConnectAsDialog&)>& act) {
    // A failed ASSERT here returns from connect_with only; the calling test goes on.
    QAction* connect = file_item(program_->main_window().menuBar(), "Connect");
    ASSERT_NE(connect, nullptr);
    ASSERT_TRUE(connect->isEnabled());
    bool seen = false;
    // trigger() does not return while the modal dialog is open, so the work is queued beforehand
    // and runs in the dialog's own event loop. Capturing locals by reference relies on that loop
    // running the timer before trigger() returns.
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<ConnectAsDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr);
      seen = true;
      act(*d);
      // If `act` left the dialog open, it is rejected here; otherwise trigger() would wait for a
      // user and the test would hang.
      if (d->isVisible()) d->reject();
    });
    connect->trigger();
    // An ASSERT that fails in the timer's lambda leaves only the lambda, so this also catches a
    // dialog that never showed.
    EXPECT_TRUE(seen);
  }
  QString messages() { return program_->main_window().message_view()->toPlainText(); }

  std::unique_ptr<Program> program_;
};

TEST_F(ConnectDialogTest, ShowsItsTextsFieldsAndButtons) {
  connect_with([](ConnectAsDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Connect as");
    EXPECT_TRUE(d.isModal());
    // Sizes and places are expected in dialog units converted for this very dialog, so no pixel
    // numbers are fixed here.
    EXPECT_EQ(d.size(), dialog_units_rect(&d, 0, 0, 267, 116).size());
    EXPECT_EQ(d.ok_button()->text(), "&OK");
    EXPECT_TRUE(d.ok_button()->isDefault());
    EXPECT_EQ(d.cancel_button()->text(), "&Cancel");
    EXPECT_EQ(d.help_button()->text(), "&Help");
    EXPECT_EQ(d.ok_button()->geometry(), dialog_units_rect(&d, 216, 5, 40, 12));
    EXPECT_EQ(d.client_button()->text(), "Client");
    EXPECT_EQ(d.server_button()->text(), "Server");
    EXPECT_TRUE(d.client_button()->isChecked());
    EXPECT_FALSE(d.server_button()->isChecked());
    EXPECT_EQ(d.address_field()->text(), "");
    EXPECT_TRUE(d.address_field()->isEnabled());
    EXPECT_EQ(d.address_field()->geometry(), dialog_units_rect(&d, 76, 58, 95, 12));
    EXPECT_EQ(d.port_field()->text(), "50100");
    EXPECT_EQ(d.port_field()->geometry(), dialog_units_rect(&d, 76, 87, 48, 12));
    QStringList labels;
    for (QLabel* l : d.findChildren<QLabel*>()) labels << l->text();
    // The list comparison is exact: an extra label or another order of creation fails it too.
    EXPECT_EQ(labels, QStringList({"IP address", "Port"}));
    EXPECT_EQ(d.findChildren<QGroupBox*>().size(), 1);
    // Server keeps the address open: it names the one peer to accept.
    d.server_button()->click();
    EXPECT_TRUE(d.server_button()->isChecked());
    EXPECT_FALSE(d.client_button()->isChecked());
    EXPECT_TRUE(d.address_field()->isEnabled());
    d.cancel_button()->click();
  });
  EXPECT_FALSE(talk_open());
  EXPECT_FALSE(messages().contains("Listening"));
}

TEST_F(ConnectDialogTest, OkOpensTheTalkAsChosenAndDisconnectClosesIt) {
  connect_with([](ConnectAsDialog& d) {
    d.server_button()->click();
    d.address_field()->setText("127.0.0.1");
    d.port_field()->setText("0");  // any free port
    d.ok_button()->click();
  });
  // The talk counts as open while the server is still listening, before a peer has connected.
  EXPECT_TRUE(talk_open());
  EXPECT_TRUE(messages().endsWith("Listening...")) << messages().toStdString();

  // Opened again: a client with no address and the port 50100, whatever the
  // last use chose; while the talk is open, a second open is refused.
  connect_with([](ConnectAsDialog& d) {
    EXPECT_TRUE(d.client_button()->isChecked());
    EXPECT_EQ(d.address_field()->text(), "");
    EXPECT_EQ(d.port_field()->text(), "50100");
    d.address_field()->setText("127.0.0.1");
    // The address and port are valid, so the refusal can come only from the server talk opened
    // above.
    d.ok_button()->click();
  });
  EXPECT_TRUE(messages().endsWith("The talk is open already: File\\Disconnect closes it."));

  QAction* disconnect = file_item(program_->main_window().menuBar(), "Disconnect");
  ASSERT_NE(disconnect, nullptr);
  disconnect->trigger();
  EXPECT_FALSE(talk_open());
  EXPECT_TRUE(messages().endsWith("Closed."));

  // A port that is no number opens nothing and says nothing.
  const QString before = messages();
  // The address is filled in so that the port is the only wrong entry.
  connect_with([](ConnectAsDialog& d) {
    d.address_field()->setText("127.0.0.1");
    d.port_field()->setText("fifty");
    d.ok_button()->click();
  });
  EXPECT_FALSE(talk_open());
  EXPECT_EQ(messages(), before);
}

TEST_F(ConnectDialogTest, AllowRemoteControlIsASettingsToggleOffByDefault) {
  QAction* toggle = nullptr;
  // file_item searches the File menu only, so Settings is walked here.
  for (QAction* top : program_->main_window().menuBar()->actions())
    if (top->text() == "&Settings")
      for (QAction* a : top->menu()->actions())
        if (a->text() == "Allow re&mote control") toggle = a;
  ASSERT_NE(toggle, nullptr);
  EXPECT_TRUE(toggle->isCheckable());
  EXPECT_TRUE(toggle->isEnabled());
  EXPECT_FALSE(toggle->isChecked());
  // The menu's mark and the shared setting are checked separately, before and after the trigger,
  // so that one cannot change without the other unnoticed.
  EXPECT_FALSE(remote_control_allowed());
  toggle->trigger();
  EXPECT_TRUE(remote_control_allowed());
  EXPECT_TRUE(toggle->isChecked());
}

}  // namespace
}  // namespace lumden::gui
