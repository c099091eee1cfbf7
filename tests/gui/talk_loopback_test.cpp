// The talk over real sockets on the loopback: the whole program (every
// subsystem, the scripted user and the fake desktop) with the Qt socket
// layer, and a peer that is a plain QTcpSocket or QTcpServer speaking the
// wire format: bytes of one string, nothing around them.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <functional>
#include <algorithm>
#include <memory>
#include <regex>
#include <utility>

#include "inference/answer_output.h"
#include "shell/dialogue.h"
#include "shell/gui/talk_sockets_qt.h"
#include "shell/shell_fixture.h"
#include "shell/talk.h"
#include "support/meanwhile.h"
#include "support/scripted_ui.h"
#include "talk_support.h"
#include "terms/shared_state.h"

namespace lumden::gui {
namespace {

using lumden::testing::SlowToAnswer;
using lumden::testing::StartedProgram;

// A peer that speaks the wire format by hand.
struct Peer {
  QTcpSocket socket;
  std::string got;  // every byte received, in order
  Peer() {
    QObject::connect(&socket, &QTcpSocket::readyRead, [this] {
      QByteArray b = socket.readAll();
      got.append(b.constData(), static_cast<std::size_t>(b.size()));
    });
  }
  void send(const std::string& bytes) {
    socket.write(bytes.data(), static_cast<qint64>(bytes.size()));
    socket.flush();
  }
  bool connected() const { return socket.state() == QAbstractSocket::ConnectedState; }
};

class TalkLoopback : public StartedProgram {
 protected:
  void SetUp() override {
    StartedProgram::SetUp();
    layer_ = std::make_unique<QtSocketLayer>();
    set_socket_layer(layer_.get());
    start_dialogue_window();
    ui_.clear_messages();
    ui_.forget();
  }
  void TearDown() override {
    set_socket_layer(nullptr);
    layer_.reset();
    StartedProgram::TearDown();
  }
  void start_dialogue_window() {
    run_notebook();
    ASSERT_NE(command_window(), 0);
  }
  std::string messages() { return unstamped(ui_.messages()); }
  bool shown(const std::string& text) {
    return wait_for([&] { return messages().find(text) != std::string::npos; });
  }
  std::string answer_text() { return desk().editor_text(inference::answer_window()); }

  // Listens on a free port of the loopback and connects the peer to it.
  void serve(Peer& peer, const std::string& only_from = "127.0.0.1") {
    ASSERT_TRUE(inetmsg_open("server", only_from, 0));
    port_ = layer_->listening_port();
    ASSERT_GT(port_, 0);
    peer.socket.connectToHost("127.0.0.1", static_cast<quint16>(port_));
    ASSERT_TRUE(wait_for([&] { return peer.connected(); }));
    ASSERT_TRUE(shown("\nServer: accept(1,\"127.0.0.1:"));
  }

  std::unique_ptr<QtSocketLayer> layer_;
  int port_ = 0;
};

TEST_F(TalkLoopback, ChatControlAndDisconnectWithAServer) {
  Peer peer;
  serve(peer);

  // A second peer is refused, and only the first one is heard.
  Peer second;
  second.socket.connectToHost("127.0.0.1", static_cast<quint16>(port_));
  ASSERT_TRUE(shown("\nServer: refused a second peer at 127.0.0.1:"));
  ASSERT_TRUE(wait_for([&] { return second.socket.state() == QAbstractSocket::UnconnectedState; }));

  // Without consent the peer cannot switch this side.
  ui_.answer("no");
  peer.send("#talk_to(\"remote_user\")");
  ASSERT_TRUE(shown("\nRefused the peer's talk_to(\"remote_user\"): remote control is not allowed."));
  EXPECT_EQ(current_talk_to(), "");
  // With it, it can: from then on this side chats.
  ui_.answer("yes");
  peer.send("#talk_to(\"remote_user\")");
  ASSERT_TRUE(shown("\nThe peer set talk_to to \"remote_user\"."));

  // The local sentences go to the peer as they were cut; the peer's lines
  // come to the answer window.
  go("Hello there. How are you?");
  ASSERT_TRUE(wait_for([&] { return peer.got == "Hello there. How are you?"; })) << peer.got;
  peer.send("Fine, thanks.");
  ASSERT_TRUE(wait_for([&] { return answer_text() == "Fine, thanks."; })) << answer_text();
  EXPECT_NE(messages().find("\nWrite: Hello there.\nWrite:  How are you?"), std::string::npos) << messages();
  EXPECT_NE(messages().find("\n@ Fine, thanks."), std::string::npos);

  // Leaving the chat tells the peer.
  peer.got.clear();
  go("#talk_to(\"me\").");
  ASSERT_TRUE(wait_for([&] { return peer.got == "#talk_to(\"me\")"; })) << peer.got;

  // Disconnect closes this side and the peer's.
  ASSERT_TRUE(menu_command(menu_id::kDisconnect));
  EXPECT_EQ(messages().substr(messages().size() - 8), "\nClosed.");
  ASSERT_TRUE(wait_for([&] { return peer.socket.state() == QAbstractSocket::UnconnectedState; }));
}

TEST_F(TalkLoopback, SplitAndMergedMessagesNeitherBreakNorLoseTheConnection) {
  Peer peer;
  serve(peer);
  screen_cfg().add(fact::remote_ctl_flag);
  // Two control messages in one write arrive as one message: the first is
  // obeyed with the rest of the bytes in its argument text.
  peer.send("#msg(\"one\")#msg(\"two\")");
  ASSERT_TRUE(shown("\none\")#msg(\"two"));
  // One message in two writes, far enough apart to arrive as two: the first
  // part is not a control message and goes to the user's rule; nothing breaks.
  peer.send("#msg(");
  ASSERT_TRUE(wait_for([&] { return messages().ends_with("\n@ #msg("); })) << messages();
  peer.send("\"three\")");
  ASSERT_TRUE(shown("\n@ \"three\")"))  << messages();
  // A large message arrives whole or in parts, and the connection stays.
  peer.send(std::string(20000, 'x'));
  ASSERT_TRUE(wait_for([&] {
    std::string m = ui_.messages();
    return std::count(m.begin(), m.end(), 'x') >= 20000;
  }));
  peer.send("#msg(\"still here\")");
  ASSERT_TRUE(shown("\nstill here"));
  EXPECT_TRUE(inetmsg_write("bye"));
  ASSERT_TRUE(wait_for([&] { return peer.got == "bye"; }));
}

TEST_F(TalkLoopback, WhatComesDuringTheQuestionIsTreatedMessageByMessageAndTheCloseLosesNothing) {
  Peer peer;
  serve(peer);
  {
    SlowToAnswer user;
    user.answer("yes");
    auto seen = [&](const std::string& text) {
      return wait_for([&] { return unstamped(user.messages()).find(text) != std::string::npos; }, 5000);
    };
    // Each message, sent while the question is open, shows at once on a line
    // of its own; the peer then leaves.
    user.meanwhile = [&] {
      for (const char* n : {"1", "2", "3", "4", "5", "6"}) {
        peer.send(std::string("#msg(\"") + n + "\")");
        EXPECT_TRUE(seen(std::string("\n@ #msg(\"") + n + "\")")) << n << ": " << user.messages();
      }
      peer.socket.disconnectFromHost();
      EXPECT_TRUE(seen("\nServer: close(1)"));
    };
    const int peer_port = peer.socket.localPort();
    peer.send("#talk_to(\"remote_user\")");
    ASSERT_TRUE(seen("\n6"));
    // The peer that asked has left: the Yes changes nothing.
    EXPECT_EQ(unstamped(user.messages()),
              "\n@ #talk_to(\"remote_user\")"
              "\n@ #msg(\"1\")\n@ #msg(\"2\")\n@ #msg(\"3\")\n@ #msg(\"4\")\n@ #msg(\"5\")\n@ #msg(\"6\")"
              "\nServer: close(1)"
              "\nRefused the peer's talk_to(\"remote_user\"): the peer at 127.0.0.1:" +
                  std::to_string(peer_port) + " has left."
              "\n1\n2\n3\n4\n5\n6");
    EXPECT_EQ(current_talk_to(), "");
  }
  set_ui(&ui_);
}

TEST_F(TalkLoopback, ALongMessageComesInAFewLargeReads) {
  Peer peer;
  serve(peer);
  const std::size_t size = 1 << 20;
  peer.send(std::string(size, 'x'));
  ASSERT_TRUE(wait_for([&] {
    std::string m = ui_.messages();
    return static_cast<std::size_t>(std::count(m.begin(), m.end(), 'x')) >= size;
  }));
  const std::string m = messages();
  std::size_t reads = 0;
  for (std::size_t at = m.find("\n@ "); at != std::string::npos; at = m.find("\n@ ", at + 1)) ++reads;
  EXPECT_LT(reads, 128u);  // with 1 KB buffers it came in some 330, over a minute
}

TEST_F(TalkLoopback, AServerOpenedWithAnAddressTakesNoOtherPeer) {
  ASSERT_TRUE(inetmsg_open("server", "10.255.255.1", 0));
  Peer peer;
  peer.socket.connectToHost("127.0.0.1", static_cast<quint16>(layer_->listening_port()));
  ASSERT_TRUE(shown("\nServer: refused the peer at 127.0.0.1:"));
  ASSERT_TRUE(wait_for([&] { return peer.socket.state() == QAbstractSocket::UnconnectedState; }));
  EXPECT_FALSE(inetmsg_write("x"));
}

TEST_F(TalkLoopback, AClientConnectsWritesAndSeesThePeerClose) {
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
  ASSERT_TRUE(inetmsg_open("client", "127.0.0.1", server.serverPort()));
  ASSERT_TRUE(shown("\nConnecting...\nClient: connect(1,\"127.0.0.1:" + std::to_string(server.serverPort()) +
                    "\")"));
  ASSERT_TRUE(wait_for([&] { return server.hasPendingConnections(); }));
  QTcpSocket* peer = server.nextPendingConnection();
  std::string got;
  QObject::connect(peer, &QTcpSocket::readyRead, [&] { got += peer->readAll().toStdString(); });
  EXPECT_TRUE(inetmsg_write("Who is a teacher?"));
  ASSERT_TRUE(wait_for([&] { return got.find("Who is a teacher?") != std::string::npos; }));
  peer->disconnectFromHost();
  ASSERT_TRUE(shown("\nClient: close(1)"));
  EXPECT_FALSE(inetmsg_write("Anyone?"));
  // With its peer gone, a client gives way to a new open, without Disconnect.
  EXPECT_TRUE(inetmsg_open("client", "127.0.0.1", 1));  // nobody listens there
  ASSERT_TRUE(shown("\nClient: error(2,0,\"Connection refused\")"));
  EXPECT_TRUE(inetmsg_open("client", "127.0.0.1", server.serverPort()));
  ASSERT_TRUE(shown("\nClient: connect(3,"));
  EXPECT_FALSE(inetmsg_open("client", "127.0.0.1", server.serverPort()));  // this one stands
}

}  // namespace
}  // namespace lumden::gui
