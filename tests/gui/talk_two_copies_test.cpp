// Two running copies of the program talk over the loopback: this test's
// program (every subsystem, the scripted user, the Qt sockets) is the
// server, and a second copy, the talk_peer program in a directory of its
// own, is the client, its message window read from its standard output.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <functional>
#include <memory>
#include <regex>

#include "inference/answer_output.h"
#include "runtime/paths.h"
#include "shell/dialogue.h"
#include "shell/gui/talk_sockets_qt.h"
#include "shell/shell_fixture.h"
#include "shell/talk.h"
#include "support/meanwhile.h"
#include "support/temp_dir.h"
#include "talk_support.h"
#include "terms/shared_state.h"

namespace lumden::gui {
namespace {

using lumden::testing::StartedProgram;
using lumden::testing::WaitClock;

// The second copy: started in its own directory with the program's files.
class Copy {
 public:
  Copy(int port, const QStringList& options) {
    lumden::testing::copy_program_files(dir_.path(), {"sarvel.err", "fdic.prt", "fdic.dic", "alphab.dic"});
    write_file(dir_.path() + "sem.kbo", "");
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(LUMDEN_TALK_PEER, QStringList{QString::fromStdString(dir_.path()), QString::number(port)} + options);
  }
  ~Copy() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(5000);
    }
  }
  // Everything its message window got so far, time stamps as "\n@ ".
  std::string out() {
    QByteArray b = process_.readAll();
    got_.append(b.constData(), static_cast<std::size_t>(b.size()));
    return unstamped(got_);
  }
  bool shows(const std::string& text) {
    return wait_for([&] { return out().find(text) != std::string::npos; });
  }
  bool ended() {
    return wait_for([&] { return process_.state() == QProcess::NotRunning; }) && out().ends_with("\n[end]\n");
  }

 private:
  lumden::testing::TempDir dir_;
  QProcess process_;
  std::string got_;
};

class TwoCopies : public StartedProgram {
 protected:
  void SetUp() override {
    StartedProgram::SetUp();
    layer_ = std::make_unique<QtSocketLayer>();
    set_socket_layer(layer_.get());
    run_notebook();
    ASSERT_TRUE(inetmsg_open("server", "127.0.0.1", 0));
    port_ = layer_->listening_port();
    ui_.clear_messages();
  }
  void TearDown() override {
    set_socket_layer(nullptr);
    layer_.reset();
    StartedProgram::TearDown();
  }
  std::string messages() { return unstamped(ui_.messages()); }
  bool shown(const std::string& text) {
    return wait_for([&] { return messages().find(text) != std::string::npos; });
  }
  std::string answer_text() { return desk().editor_text(inference::answer_window()); }

  std::unique_ptr<QtSocketLayer> layer_;
  int port_ = 0;
};

TEST_F(TwoCopies, ChatControlASecondPeerAndDisconnect) {
  // The copy refuses the first switch, allows the second, then says hello.
  Copy copy(port_, {"--answers", "no,yes", "--say-when", "The peer set talk_to to \"remote_user\".", "Hello from B."});
  ASSERT_TRUE(shown("\nServer: accept(1,\"127.0.0.1:"));
  ASSERT_TRUE(copy.shows("\nConnecting...\nClient: connect(1,\"127.0.0.1:" + std::to_string(port_) + "\")"))
      << copy.out();

  go("#talk_to(\"remote_user\").");
  ASSERT_TRUE(copy.shows("\n@ #talk_to(\"remote_user\")"
                         "\n[yes_no] Remote control | The peer at 127.0.0.1:" + std::to_string(port_) +
                         " asks to set talk_to to \"remote_user\". Allow it? -> no"
                         "\nRefused the peer's talk_to(\"remote_user\"): remote control is not allowed."))
      << copy.out();
  go("#talk_to(\"remote_user\").");
  ASSERT_TRUE(copy.shows("Allow it? -> yes\nThe peer set talk_to to \"remote_user\"."));

  // Both chat now: each side's sentences land in the other's answer window.
  ASSERT_TRUE(copy.shows("\nWrite: Hello from B."));
  ASSERT_TRUE(wait_for([&] { return answer_text() == "Hello from B."; })) << answer_text();
  EXPECT_NE(messages().find("\nWrite: #talk_to(\"remote_user\")\nTalk to remote_user."), std::string::npos);
  EXPECT_NE(messages().find("\n@ Hello from B."), std::string::npos) << messages();
  go("Hello from A.");
  ASSERT_TRUE(copy.shows("\n@ Hello from A.\n[answer] \n[answer] Hello from A.")) << copy.out();

  // A third copy finds the place taken.
  Copy third(port_, {});
  ASSERT_TRUE(shown("\nServer: refused a second peer at 127.0.0.1:"));
  ASSERT_TRUE(third.ended()) << third.out();
  EXPECT_NE(third.out().find("\nClient: close(1)"), std::string::npos);

  // Disconnect closes this side and the other's.
  ASSERT_TRUE(menu_command(menu_id::kDisconnect));
  EXPECT_TRUE(messages().ends_with("\nClosed.")) << messages();
  ASSERT_TRUE(copy.ended()) << copy.out();
  EXPECT_NE(copy.out().find("\nClient: close(1)"), std::string::npos) << copy.out();
}

TEST_F(TwoCopies, ANaturalQuestionIsAnsweredFromTheOthersKnowledgeBase) {
  // The other copy knows John and runs what comes as dialogue ("natural"),
  // with its local user's choice, not on our word.
  Copy copy(port_, {"--natural", "--notebook", "John is a teacher."});
  ASSERT_TRUE(shown("\nServer: accept(1,\"127.0.0.1:"));
  ASSERT_TRUE(copy.shows("\nClient: connect(1,"));
  ASSERT_TRUE(copy.shows("Accepted."));  // its own statement

  go("#talk_to(\"remote_machine\"). who is a teacher?");
  ASSERT_TRUE(copy.shows("\n@  who is a teacher?\nWrite:  JOHN is teacher.")) << copy.out();
  ASSERT_TRUE(wait_for([&] { return answer_text().find(" JOHN is teacher.") != std::string::npos; }))
      << answer_text() << "\n" << copy.out();
  inetmsg_close();
  ASSERT_TRUE(copy.ended());
}

TEST_F(TwoCopies, ThisSidesGoWaitsForThePeersSentenceAndBreakEndsIt) {
  // This side runs what the other copy sends; the other copy's sentences
  // go to it, and one of them waits ten minutes.
  go("John is a teacher.");
  ui_.clear_messages();
  dialogue_state().replace_all(t::f(fact::inet_protocol, {t::s("natural")}));
  WaitClock clock;
  set_clock_port(&clock);
  clock.meanwhile = [&] {
    go("is John a teacher?");
    command_break();
  };
  Copy copy(port_, {"--say-when", "\nClient: connect(1,", "#talk_to(\"remote_machine\"). #wait_t(600). #wait()."});
  const std::string refused = "\nPlease wait... the peer's sentence is running; Break stops it.";
  ASSERT_TRUE(shown(refused + "\nSet cursor in front of the sentence.")) << messages();
  set_clock_port(nullptr);
  // GO ran nothing of this side's in the peer's run and sent the peer
  // nothing; Break ended the wait at once.
  EXPECT_EQ(clock.ms, 10);
  inetmsg_close();
  ASSERT_TRUE(copy.ended());
  EXPECT_EQ(copy.out().find("Yes"), std::string::npos) << copy.out();
  // This side's own question is its own again.
  ui_.clear_messages();
  go("is John a teacher?");
  EXPECT_NE(messages().find("\n Yes."), std::string::npos) << messages();
}

}  // namespace
}  // namespace lumden::gui
