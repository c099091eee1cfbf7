#include "shell/gui/talk_sockets_qt.h"

#include <QHostInfo>
#include <QMetaObject>
#include <QTcpServer>
#include <QTcpSocket>

#include "runtime/text.h"
#include "shell/guard.h"

namespace lumden::gui {
namespace {

// The kernel's buffers of every connection. Large enough that a long
// message comes in a few large reads, not in a thousand small ones.
constexpr int kBufferSize = 256 * 1024;

void set_options(QTcpSocket* s) {
  s->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, kBufferSize);
  s->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, kBufferSize);
  s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
}

QHostAddress plain(const QHostAddress& a) {
  bool mapped = false;
  quint32 v4 = a.toIPv4Address(&mapped);
  return mapped ? QHostAddress(v4) : a;
}

std::string address_of(const QTcpSocket* s) {
  QString text = plain(s->peerAddress()).toString() + ":" + QString::number(s->peerPort());
  return text.toStdString();  // an address is ASCII
}

bool port_ok(int port) { return port >= 0 && port <= 65535; }

}  // namespace

QtSocketLayer::QtSocketLayer() = default;

QtSocketLayer::~QtSocketLayer() {
  // No events into the core any more: it may be gone before us.
  for (auto& [id, s] : sockets_) {
    s->disconnect(this);
    s->abort();
    delete s;
  }
  sockets_.clear();
  delete server_;
}

void QtSocketLayer::deliver(const SocketEvent& event) {
  guarded([&] { talk_event(event); });
}

// The core is handed the bytes from the event loop, never from inside the
// socket's readyRead: Qt does not announce new bytes again while that
// signal's handler runs, and the core's handling may run for long (a
// question, a dialogue for the peer) with the event loop turning inside it.
// Whatever arrives meanwhile is then read and handed on as it comes, a
// message of its own, instead of waiting, glued, for the next arrival.
void QtSocketLayer::read_later(int id) {
  if (!reading_.insert(id).second) return;  // a read is pending already
  QMetaObject::invokeMethod(this, [this, id] { read_now(id); }, Qt::QueuedConnection);
}

void QtSocketLayer::read_now(int id) {
  reading_.erase(id);
  auto it = sockets_.find(id);
  if (it == sockets_.end()) return;
  // All that has arrived is one message: the format has no framing.
  QByteArray bytes = it->second->readAll();
  if (bytes.isEmpty()) return;
  SocketEvent e;
  e.kind = SocketEvent::Kind::received;
  e.conn = id;
  e.data.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  deliver(e);
}

int QtSocketLayer::adopt(QTcpSocket* s) {
  const int id = next_++;
  sockets_[id] = s;
  connect(s, &QTcpSocket::connected, this, [this, id, s] {
    set_options(s);
    SocketEvent e;
    e.kind = SocketEvent::Kind::connected;
    e.conn = id;
    e.address = address_of(s);
    deliver(e);
  });
  connect(s, &QTcpSocket::readyRead, this, [this, id] { read_later(id); });
  connect(s, &QTcpSocket::disconnected, this, [this, id] {
    // The bytes that came before the close are the peer's last messages:
    // they reach the core first, then the close (the posted calls keep
    // their order).
    QMetaObject::invokeMethod(
        this,
        [this, id] {
          if (!sockets_.count(id)) return;
          read_now(id);
          SocketEvent e;
          e.kind = SocketEvent::Kind::closed;
          e.conn = id;
          deliver(e);
        },
        Qt::QueuedConnection);
  });
  connect(s, &QTcpSocket::errorOccurred, this, [this, id, s](QAbstractSocket::SocketError code) {
    last_error_ = static_cast<unsigned>(code);
    // A peer that closes its end is no error: the close event follows.
    if (code == QAbstractSocket::RemoteHostClosedError) return;
    SocketEvent e;
    e.kind = SocketEvent::Kind::error;
    e.conn = id;
    e.code = static_cast<int>(code);
    e.data = text::utf8_to_cp1251(s->errorString().toStdString());
    // Behind the bytes that came before it, as the close is.
    QMetaObject::invokeMethod(
        this,
        [this, e] {
          if (sockets_.count(e.conn)) deliver(e);  // not for a connection closed since
        },
        Qt::QueuedConnection);
  });
  return id;
}

int QtSocketLayer::connect_to(const std::string& host, int port) {
  if (host.empty() || text::trim_blanks(host).empty()) return -talk_err::kWrongHost;
  if (!port_ok(port) || port == 0) {
    last_error_ = static_cast<unsigned>(QAbstractSocket::UnsupportedSocketOperationError);
    return -talk_err::kNoConnect;
  }
  auto* s = new QTcpSocket(this);
  const int id = adopt(s);
  s->connectToHost(QString::fromStdString(std::string(text::trim_blanks(host))), static_cast<quint16>(port));
  return id;
}

int QtSocketLayer::listen(const std::string& host, int port) {
  if (!port_ok(port)) return -talk_err::kNoListen;
  allowed_.clear();
  std::string name(text::trim_blanks(host));
  if (!name.empty()) {
    QHostAddress address;
    if (address.setAddress(QString::fromStdString(name))) {
      allowed_.push_back(plain(address));
    } else {
      QHostInfo info = QHostInfo::fromName(QString::fromStdString(name));
      for (const QHostAddress& a : info.addresses()) allowed_.push_back(plain(a));
      if (allowed_.empty()) return -talk_err::kWrongHost;
    }
  }
  delete server_;
  server_ = new QTcpServer(this);
  if (!server_->listen(QHostAddress::Any, static_cast<quint16>(port))) {
    last_error_ = static_cast<unsigned>(server_->serverError());
    delete server_;
    server_ = nullptr;
    return -talk_err::kNoListen;
  }
  connect(server_, &QTcpServer::newConnection, this, [this] {
    while (server_ && server_->hasPendingConnections()) {
      QTcpSocket* s = server_->nextPendingConnection();
      s->setParent(this);
      set_options(s);
      SocketEvent e;
      e.kind = SocketEvent::Kind::accepted;
      e.conn = adopt(s);
      e.address = address_of(s);
      deliver(e);
    }
  });
  return 0;
}

bool QtSocketLayer::peer_allowed(int conn) {
  if (allowed_.empty()) return true;
  auto it = sockets_.find(conn);
  if (it == sockets_.end()) return false;
  const QHostAddress peer = plain(it->second->peerAddress());
  for (const QHostAddress& a : allowed_)
    if (a.isEqual(peer, QHostAddress::TolerantConversion)) return true;
  return false;
}

bool QtSocketLayer::write(int conn, const std::string& bytes) {
  auto it = sockets_.find(conn);
  if (it == sockets_.end()) return false;
  QTcpSocket* s = it->second;
  if (s->state() != QAbstractSocket::ConnectedState) return false;
  if (bytes.empty()) return true;
  if (s->write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) return false;
  s->flush();
  return true;
}

void QtSocketLayer::close(int conn) {
  auto it = sockets_.find(conn);
  if (it == sockets_.end()) return;
  QTcpSocket* s = it->second;
  sockets_.erase(it);
  // Its events no longer reach the core: the connection is gone for it. What
  // was written goes out first, then the peer sees the close.
  s->disconnect(this);
  if (s->state() == QAbstractSocket::UnconnectedState) {
    s->deleteLater();
    return;
  }
  QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
  s->disconnectFromHost();
}

void QtSocketLayer::close_all() {
  while (!sockets_.empty()) close(sockets_.begin()->first);
  if (server_) {
    server_->close();
    server_->deleteLater();
    server_ = nullptr;
  }
  allowed_.clear();
}

int QtSocketLayer::listening_port() const { return server_ ? server_->serverPort() : 0; }

}  // namespace lumden::gui
