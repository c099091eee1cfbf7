// "Connect as": Client or Server, the IP address and the port (50100), laid
// out in dialog units as its resource gives them. The dialog only shows the
// core's ConnectDialog (shell/talk.h) and gives the user's choice back; the
// core opens the talk.
#pragma once

#include <QDialog>

#include "shell/talk.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace lumden::gui {

class ConnectAsDialog : public QDialog {
  Q_OBJECT

 public:
  ConnectAsDialog(QWidget* parent, const ConnectDialog& start);

  // The final values (OK pressed or not).
  ConnectDialog values() const;

  QRadioButton* client_button() const { return client_; }
  QRadioButton* server_button() const { return server_; }
  QLineEdit* address_field() const { return address_; }
  QLineEdit* port_field() const { return port_; }
  QPushButton* ok_button() const { return ok_; }
  QPushButton* cancel_button() const { return cancel_; }
  QPushButton* help_button() const { return help_; }

 private:
  QRadioButton* client_;
  QRadioButton* server_;
  QLineEdit* address_;
  QLineEdit* port_;
  QPushButton* ok_;
  QPushButton* cancel_;
  QPushButton* help_;
};

// The core's view of the dialog: modal over the parent.
std::unique_ptr<ConnectDialogView> qt_connect_dialog(QWidget* parent);

}  // namespace lumden::gui
