/*
 * Builds the dialog from a set of start values and reads its fields back into a value of the same
 * type. QtConnectView joins it to the core: each show() makes a new dialog from the caller's
 * ConnectDialog, runs it until it is closed, copies the fields back and tells whether OK ended it.
 * Text passes through qs on the way in and cs on the way out.
 */
#include "shell/gui/connect_dialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "shell/gui/codec.h"
#include "shell/gui/dialog_units.h"

namespace lumden::gui {

ConnectAsDialog::ConnectAsDialog(QWidget* parent, const ConnectDialog& start)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setWindowTitle("Connect as");
  setModal(true);
  // Turns dialog units into pixels by the dialog's current font: with an average character width
  // of 6, x = 216 becomes (216 * 6 + 2) / 4 = 324.
  auto place = [this](QWidget* w, int x, int y, int width, int height) {
    w->setGeometry(dialog_units_rect(this, x, y, width, height));
  };
  ok_ = new QPushButton("&OK", this);
  place(ok_, 216, 5, 40, 12);
  ok_->setDefault(true);
  cancel_ = new QPushButton("&Cancel", this);
  place(cancel_, 216, 20, 40, 12);
  help_ = new QPushButton("&Help", this);  // no help of its own: nothing happens
  place(help_, 216, 35, 40, 12);
  auto* group = new QGroupBox(this);
  place(group, 7, 8, 57, 42);
  // The buttons are children of the dialog, over the group box, so that
  // their places are the dialog's own, as the resource gives them.
  client_ = new QRadioButton("Client", this);
  place(client_, 11, 15, 48, 10);
  server_ = new QRadioButton("Server", this);
  place(server_, 11, 34, 48, 10);
  auto* address_label = new QLabel("IP address", this);
  place(address_label, 11, 58, 48, 10);
  address_ = new QLineEdit(qs(start.address), this);
  place(address_, 76, 58, 95, 12);
  auto* port_label = new QLabel("Port", this);
  place(port_label, 11, 87, 18, 10);
  port_ = new QLineEdit(qs(start.port), this);
  place(port_, 76, 87, 48, 12);
  (start.server ? server_ : client_)->setChecked(true);
  client_->setObjectName("client");
  server_->setObjectName("server");
  address_->setObjectName("address");
  port_->setObjectName("port");
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  setFixedSize(dialog_units_rect(this, 0, 0, 267, 116).size());
}

ConnectDialog ConnectAsDialog::values() const {
  ConnectDialog d;
  // Both radio buttons have the dialog as parent, so Qt keeps them exclusive and asking one is
  // enough.
  d.server = server_->isChecked();
  d.address = cs(address_->text());
  d.port = cs(port_->text());
  return d;
}

namespace {

class QtConnectView final : public ConnectDialogView {
 public:
  explicit QtConnectView(QWidget* parent) : parent_(parent) {}
  bool show(ConnectDialog& dialog) override {
    ConnectAsDialog box(parent_, dialog);
    const bool ok = box.exec() == QDialog::Accepted;
    // The fields are copied back after Cancel too, so the caller has to look at the result before
    // using them.
    dialog = box.values();
    return ok;
  }

 private:
  // Not owned; it has to outlive the view, since every show() uses it.
  QWidget* parent_;
};

}  // namespace

std::unique_ptr<ConnectDialogView> qt_connect_dialog(QWidget* parent) {
  return std::make_unique<QtConnectView>(parent);
}

}  // namespace lumden::gui
