// The socket message layer of the talk (shell/talk.h) over Qt Network: one
// QTcpServer for a server, QTcpSockets for every connection. Received bytes
// go to the core as they come, one read of all that is there a message, with
// no framing and no conversion: the bytes are the core's cp1251 text.
#pragma once

#include <QHostAddress>
#include <QObject>
#include <map>
#include <set>
#include <vector>

#include "shell/talk.h"

class QTcpServer;
class QTcpSocket;

namespace lumden::gui {

class QtSocketLayer : public QObject, public SocketLayer {
 public:
  QtSocketLayer();
  ~QtSocketLayer() override;

  int connect_to(const std::string& host, int port) override;
  int listen(const std::string& host, int port) override;
  bool peer_allowed(int conn) override;
  bool write(int conn, const std::string& bytes) override;
  void close(int conn) override;
  void close_all() override;
  unsigned last_error() const override { return last_error_; }

  // The port the server listens on (0 when none): for tests that listen on port 0.
  int listening_port() const;

 private:
  int adopt(QTcpSocket* socket);
  void deliver(const SocketEvent& event);
  void read_later(int id);
  void read_now(int id);

  std::map<int, QTcpSocket*> sockets_;
  std::set<int> reading_;  // connections with a read posted to the event loop
  QTcpServer* server_ = nullptr;
  std::vector<QHostAddress> allowed_;  // empty: any peer
  int next_ = 1;
  unsigned last_error_ = 0;
};

}  // namespace lumden::gui
