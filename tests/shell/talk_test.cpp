// The talk's rules over a scripted socket layer: opening and closing, the
// echo of every write, the treatment of received messages (control, chat,
// "natural", the user's rule), the consent to remote control, one peer at a
// time, the address filter, the queue behind a run and the Connect as
// dialog's rules. The real sockets over loopback: tests/gui/talk_loopback_test.cpp.
#include <algorithm>
#include <chrono>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "functions/table.h"
#include "inference/answer_output.h"
#include "runtime/errors.h"
#include "runtime/format.h"
#include "shell/dialogue.h"
#include "shell/talk.h"
#include "shell_fixture.h"
#include "support/meanwhile.h"
#include "support/routed_run.h"
#include "terms/shared_state.h"

namespace lumden::testing {
namespace {

// Records what the talk asks of it; events are handed in by the test.
class ScriptedSockets : public SocketLayer {
 public:
  int connect_to(const std::string& host, int port) override {
    calls.push_back("connect " + host + ":" + std::to_string(port));
    return open_error ? -open_error : next++;
  }
  int listen(const std::string& host, int port) override {
    calls.push_back("listen " + host + ":" + std::to_string(port));
    return open_error ? -open_error : 0;
  }
  bool peer_allowed(int conn) override { return conn != foreign; }
  bool write(int conn, const std::string& bytes) override {
    if (dead.count(conn)) return false;
    sent.push_back(std::to_string(conn) + ">" + bytes);
    return true;
  }
  void close(int conn) override { calls.push_back("close " + std::to_string(conn)); }
  void close_all() override { calls.push_back("close all"); }
  unsigned last_error() const override { return 111; }

  std::vector<std::string> calls;
  std::vector<std::string> sent;
  std::set<int> dead;
  int open_error = 0;
  int foreign = -1;  // the connection whose peer is not at the address given
  int next = 1;
};

SocketEvent ev(SocketEvent::Kind kind, int conn, std::string data = {}, std::string address = {}) {
  SocketEvent e;
  e.kind = kind;
  e.conn = conn;
  e.data = std::move(data);
  e.address = std::move(address);
  return e;
}
SocketEvent got(int conn, std::string data) { return ev(SocketEvent::Kind::received, conn, std::move(data)); }
SocketEvent accept(int conn, std::string address) {
  return ev(SocketEvent::Kind::accepted, conn, {}, std::move(address));
}

// The time stamps ("\n9.5.30 ") are the clock's: shown as "\n@ ".
std::string unstamped(const std::string& text) {
  static const std::regex stamp("\n[0-9]{1,2}\\.[0-9]{1,2}\\.[0-9]{1,2} ");
  return std::regex_replace(text, stamp, "\n@ ");
}

class Talk : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    set_socket_layer(&sockets);
    install_talk();
    start_dialogue();
    // Every sentence run for the peer answers with one line about itself.
    analyse_every_sentence_as(t::f(alt::n));
    steps_.reaction = [this](int, const std::string& text, const Term&) {
      reacted.push_back(text + (peer_run_restricted() ? " (restricted)" : ""));
      inference::open_ansstream();
      inference::write_stream("Answer to " + text);
      inference::close_ansstream();
      return true;
    };
    ui_.clear_messages();
    ui_.forget();
  }
  void TearDown() override {
    set_socket_layer(nullptr);
    ShellTest::TearDown();
  }

  std::string messages() { return unstamped(ui_.messages()); }
  // The messages without the line each run ends with when its text has no
  // sentence left.
  std::string talk_lines() { return talk_lines_of(ui_); }
  static std::string talk_lines_of(const ScriptedUi& user) {
    static const std::regex end_of_text("\nSet cursor in front of the sentence\\.");
    return std::regex_replace(unstamped(user.messages()), end_of_text, "");
  }
  std::string answer_text() { return desk().editor_text(inference::answer_window()); }
  void serve() {
    ASSERT_TRUE(inetmsg_open("server", "", 50100));
    talk_event(accept(7, "127.0.0.1:40000"));
    ui_.clear_messages();
  }

  ScriptedSockets sockets;
  std::vector<std::string> reacted;
};

TEST_F(Talk, OpeningAsClientOrServerAndClosing) {
  ASSERT_TRUE(inetmsg_open("client", "10.0.0.2", 50100));
  talk_event(ev(SocketEvent::Kind::connected, 1, {}, "10.0.0.2:50100"));
  EXPECT_FALSE(inetmsg_open("server", "", 50100));  // one talk at a time
  EXPECT_TRUE(inetmsg_write("Hi."));
  EXPECT_EQ(messages(),
            "\nConnecting...\nClient: connect(1,\"10.0.0.2:50100\")"
            "\nThe talk is open already: File\\Disconnect closes it.\nWrite: Hi.");
  EXPECT_EQ(sockets.sent, (std::vector<std::string>{"1>Hi."}));
  ASSERT_TRUE(menu_command(menu_id::kDisconnect));
  EXPECT_FALSE(inetmsg_write("Gone."));
  EXPECT_FALSE(talk_open());

  ui_.clear_messages();
  ASSERT_TRUE(inetmsg_open("server", "", 50200));
  inetmsg_close();
  inetmsg_close();  // nothing open: still "Closed."
  EXPECT_EQ(messages(), "\nListening...\nClosed.\nClosed.");
  EXPECT_EQ(sockets.calls, (std::vector<std::string>{"connect 10.0.0.2:50100", "close all", "listen :50200",
                                                      "close all", "close all"}));
  EXPECT_FALSE(inetmsg_open("peer", "", 1));
}

TEST_F(Talk, OpeningErrorsAreReportedAndTheOpenFails) {
  struct Case {
    int code;
    std::string message;
  };
  for (const Case& c : {Case{8931, "\nWrong host name"}, Case{8932, "\nNot able to create Socket"},
                        Case{8933, "\nNot able to connect to server\nError: 111"}, Case{1, ""}}) {
    sockets.open_error = c.code;
    ui_.clear_messages();
    EXPECT_FALSE(inetmsg_open("client", "nowhere", 50100));
    EXPECT_EQ(messages(), c.message) << c.code;
    EXPECT_FALSE(talk_open());
  }
  sockets.open_error = 8934;
  ui_.clear_messages();
  EXPECT_FALSE(inetmsg_open("server", "", 80));
  EXPECT_EQ(messages(), "\nNot able to listen on port 80");
  set_socket_layer(nullptr);
  ui_.clear_messages();
  EXPECT_FALSE(inetmsg_open("client", "localhost", 50100));
  EXPECT_EQ(messages(), "\nNot able to create Socket");
}

TEST_F(Talk, OnePeerAtATimeAndOnlyFromTheAddressGiven) {
  ASSERT_TRUE(inetmsg_open("server", "127.0.0.1", 50100));
  sockets.foreign = 3;
  talk_event(accept(3, "10.1.1.1:5000"));
  talk_event(accept(4, "127.0.0.1:5001"));
  talk_event(accept(5, "127.0.0.1:5002"));
  talk_event(got(3, "#talk_to(\"remote_user\")"));  // a refused peer is not heard
  EXPECT_EQ(messages(),
            "\nListening..."
            "\nServer: refused the peer at 10.1.1.1:5000: not the address given."
            "\nServer: accept(4,\"127.0.0.1:5001\")"
            "\nServer: refused a second peer at 127.0.0.1:5002: one peer at a time.");
  EXPECT_EQ(sockets.calls, (std::vector<std::string>{"listen 127.0.0.1:50100", "close 3", "close 5"}));
  // Once the first peer has gone, another may come.
  talk_event(ev(SocketEvent::Kind::closed, 4));
  talk_event(accept(6, "127.0.0.1:5003"));
  EXPECT_TRUE(inetmsg_write("Hello."));
  EXPECT_EQ(sockets.sent, (std::vector<std::string>{"6>Hello."}));
}

TEST_F(Talk, AWriteTriesTheOlderConnectionsAndEchoesEachTry) {
  serve();
  talk_event(ev(SocketEvent::Kind::closed, 7));
  talk_event(accept(8, "127.0.0.1:40001"));
  sockets.dead = {8};
  ui_.clear_messages();
  EXPECT_TRUE(inetmsg_write("x"));
  EXPECT_EQ(messages(), "\nWrite: x\nWrite: x");
  EXPECT_EQ(sockets.sent, (std::vector<std::string>{"7>x"}));
  sockets.dead = {7, 8};
  EXPECT_FALSE(inetmsg_write("y"));
}

TEST_F(Talk, ControlMessagesNeedTheUsersConsentAndAreLogged) {
  serve();
  // Off, asked, refused: nothing changes, and nothing falls through to a run.
  ui_.answer("no");
  talk_event(got(7, "#inet_protocol(\"natural\")"));
  EXPECT_FALSE(dialogue_state().exists(fact::inet_protocol));
  // Off, asked, allowed once.
  ui_.answer("yes");
  talk_event(got(7, "#talk_to(\"remote_user please\")"));
  EXPECT_EQ(current_talk_to(), "remote_user");
  // On: obeyed without a question.
  ASSERT_TRUE(menu_command(menu_id::kAllowRemoteControl));
  EXPECT_TRUE(desk().checked(menu_id::kAllowRemoteControl));
  talk_event(got(7, "#inet_protocol(\"natural\")"));
  EXPECT_TRUE(dialogue_state().exists(t::f(fact::inet_protocol, {t::s("natural")})));
  EXPECT_EQ(messages(),
            "\n@ #inet_protocol(\"natural\")"
            "\nRefused the peer's inet_protocol(\"natural\"): remote control is not allowed."
            "\n@ #talk_to(\"remote_user please\")\nThe peer set talk_to to \"remote_user\"."
            "\n@ #inet_protocol(\"natural\")\nThe peer set inet_protocol to \"natural\".");
  EXPECT_NE(ui_.transcript().find("[yes_no] Remote control | The peer at 127.0.0.1:40000 asks to set inet_protocol to "
                                  "\"natural\". Allow it? -> no"),
            std::string::npos)
      << ui_.transcript();
  EXPECT_TRUE(reacted.empty());
  ASSERT_TRUE(menu_command(menu_id::kAllowRemoteControl));
  EXPECT_FALSE(remote_control_allowed());
}

TEST_F(Talk, TheRemoteControlQuestionNamesItsPeerAndHoldsForThatPeerOnly) {
  serve();
  {
    SlowToAnswer user;
    // The peer leaves while its question is open, and another comes: the
    // Yes is not the new peer's.
    user.answer("yes");
    user.meanwhile = [] {
      talk_event(ev(SocketEvent::Kind::closed, 7));
      talk_event(accept(8, "127.0.0.1:40001"));
    };
    talk_event(got(7, "#talk_to(\"remote_user\")"));
    EXPECT_EQ(current_talk_to(), "");
    // The new peer's own question names it, and its Yes holds.
    user.answer("yes");
    talk_event(got(8, "#talk_to(\"remote_machine\")"));
    EXPECT_EQ(current_talk_to(), "remote_machine");
    // A control message that waited while its peer left is not asked about.
    dialogue_state().replace_all(t::f(fact::talk_to, {t::s("me")}));
    steps_.reaction = [](int, const std::string&, const Term&) {
      talk_event(got(8, "#inet_protocol(\"natural\")"));
      talk_event(ev(SocketEvent::Kind::closed, 8));
      return true;
    };
    go("Local.");
    EXPECT_FALSE(dialogue_state().exists(fact::inet_protocol));
    EXPECT_EQ(talk_lines_of(user),
              "\n@ #talk_to(\"remote_user\")\nServer: close(7)\nServer: accept(8,\"127.0.0.1:40001\")"
              "\nRefused the peer's talk_to(\"remote_user\"): the peer at 127.0.0.1:40000 has left."
              "\n@ #talk_to(\"remote_machine\")\nThe peer set talk_to to \"remote_machine\"."
              "\n@ #inet_protocol(\"natural\")\nServer: close(8)"
              "\nRefused the peer's inet_protocol(\"natural\"): the peer at 127.0.0.1:40001 has left.");
    std::vector<std::string> asked;
    for (const UiEvent& e : user.events())
      if (e.kind == "yes_no") asked.push_back(e.text + " -> " + e.answer);
    EXPECT_EQ(asked, (std::vector<std::string>{
                         "The peer at 127.0.0.1:40000 asks to set talk_to to \"remote_user\". Allow it? -> yes",
                         "The peer at 127.0.0.1:40001 asks to set talk_to to \"remote_machine\". Allow it? -> yes"}));
  }
  set_ui(&ui_);
}

TEST_F(Talk, MessagesAreShownAndTreatedByTheirForm) {
  serve();
  talk_event(got(7, "#msg(\"Yes\")"));
  talk_event(got(7, "#msg(\"\")"));
  talk_event(got(7, "#msg(\""));  // too short: a plain message, for the user's rule
  talk_event(got(7, "#beep(\"x\")"));
  EXPECT_EQ(messages(), "\n@ #msg(\"Yes\")\nYes\n@ #msg(\"\")\n\n@ #msg(\"\n@ #beep(\"x\")");
  // Chat: to the answer window.
  dialogue_state().replace_all(t::f(fact::talk_to, {t::s("remote_machine")}));
  ASSERT_NE(inference::answer_window(), 0);
  talk_event(got(7, "Hello there."));
  EXPECT_EQ(answer_text(), "Hello there.");
  EXPECT_TRUE(reacted.empty());
}

TEST_F(Talk, ANaturalMessageIsRunAndItsAnswersGoBackRestricted) {
  serve();
  dialogue_state().replace_all(t::f(fact::inet_protocol, {t::s("natural")}));
  // Two sentences joined in one receive event are one message of two sentences.
  talk_event(got(7, "Who is a teacher? Who is a"));
  talk_event(got(7, " pupil?"));  // the rest of a split message: a sentence of its own
  EXPECT_EQ(reacted, (std::vector<std::string>{"Who is a teacher? (restricted)", "Who is a (restricted)",
                                               "pupil? (restricted)"}));
  EXPECT_EQ(sockets.sent, (std::vector<std::string>{"7>Answer to Who is a teacher?", "7>Answer to Who is a",
                                                    "7>Answer to pupil?"}));
  EXPECT_FALSE(peer_run_restricted());  // over with the run
  EXPECT_EQ(read("answer.txt"), "<missing>");
  ASSERT_TRUE(menu_command(menu_id::kAllowRemoteControl));
  reacted.clear();
  talk_event(got(7, "Hi."));
  EXPECT_EQ(reacted, (std::vector<std::string>{"Hi."}));
}

TEST_F(Talk, WhatArrivesDuringALocalRunWaitsUntilTheRunIsOver) {
  serve();
  dialogue_state().replace_all(t::f(fact::inet_protocol, {t::s("natural")}));
  // The local sentence lets events through, and the peer's message comes then.
  steps_.reaction = [this](int, const std::string& text, const Term&) {
    reacted.push_back(text);
    if (text == "Local one.") talk_event(got(7, "Remote."));
    EXPECT_EQ(talk_queue_size(), text == "Local two." ? 1u : talk_queue_size());
    return true;
  };
  go("Local one. Local two.");
  EXPECT_EQ(reacted, (std::vector<std::string>{"Local one.", "Local two.", "Remote."}));
  EXPECT_EQ(talk_queue_size(), 0u);
}

TEST_F(Talk, WhatALeavingPeerSentIsTreatedUntilAnotherPeerComes) {
  serve();
  dialogue_state().replace_all(t::f(fact::inet_protocol, {t::s("natural")}));
  // A local run is going on while the peer sends and leaves: once the run
  // is over, all it sent is treated, in order.
  steps_.reaction = [this](int, const std::string& text, const Term&) {
    reacted.push_back(text);
    if (text == "Local.") {
      talk_event(got(7, "One."));
      talk_event(got(7, "Two."));
      talk_event(ev(SocketEvent::Kind::closed, 7));
    }
    return true;
  };
  go("Local.");
  EXPECT_EQ(reacted, (std::vector<std::string>{"Local.", "One.", "Two."}));
  EXPECT_EQ(talk_lines(), "\n@ One.\n@ Two.\nServer: close(7)");
  // What a peer that left still has waiting is cut off when the next one comes.
  reacted.clear();
  ui_.clear_messages();
  steps_.reaction = [this](int, const std::string& text, const Term&) {
    reacted.push_back(text);
    if (text == "Local.") {
      talk_event(got(8, "Three."));
      talk_event(ev(SocketEvent::Kind::closed, 8));
      talk_event(accept(9, "127.0.0.1:40002"));
      talk_event(got(9, "Four."));
    }
    return true;
  };
  talk_event(accept(8, "127.0.0.1:40001"));
  go("Local.");
  EXPECT_EQ(reacted, (std::vector<std::string>{"Local.", "Four."}));
  EXPECT_EQ(talk_lines(),
            "\nServer: accept(8,\"127.0.0.1:40001\")\n@ Three.\nServer: close(8)"
            "\nServer: accept(9,\"127.0.0.1:40002\")"
            "\nServer: 1 waiting message not treated: their peer has left and another has come.\n@ Four.");
  // Disconnect says what it leaves untreated.
  ui_.clear_messages();
  steps_.reaction = [](int, const std::string& text, const Term&) {
    if (text == "Local.") talk_event(got(9, "Five."));
    if (text == "Local.") inetmsg_close();
    return true;
  };
  go("Local.");
  EXPECT_EQ(talk_lines(), "\n@ Five.\nServer: 1 waiting message not treated: the talk is closed.\nClosed.");
}

TEST_F(Talk, WhatWaitsIsBoundedAndTheRestIsShownButNotTreated) {
  serve();
  dialogue_state().replace_all(t::f(fact::inet_protocol, {t::s("natural")}));
  const std::string four_mb(std::size_t{4} << 20, 'x');
  steps_.reaction = [&](int, const std::string& text, const Term&) {
    reacted.push_back(text.substr(0, 5));
    if (text == "Local.")
      for (int k = 0; k < 5; ++k) talk_event(got(7, four_mb));
    return true;
  };
  go("Local.");
  // Four of them wait (16 MB); the fifth is shown, not treated.
  EXPECT_EQ(reacted, (std::vector<std::string>{"Local", "xxxxx", "xxxxx", "xxxxx", "xxxxx"}));
  const std::string m = talk_lines();
  EXPECT_EQ(std::count(m.begin(), m.end(), 'x'), 5 * static_cast<long>(four_mb.size()));
  EXPECT_NE(m.find("\nServer: this message is not treated: too much of the peer's waits already."), std::string::npos);
}

TEST_F(Talk, ARunErrorOfThePeersSentenceIsOneLineAndTheNextMessageIsTreated) {
  serve();
  dialogue_state().replace_all(t::f(fact::inet_protocol, {t::s("natural")}));
  steps_.reaction = [this](int, const std::string& text, const Term&) -> bool {
    reacted.push_back(text);
    if (text == "Divide.") throw RunError(1032);
    return true;
  };
  talk_event(got(7, "Divide."));
  talk_event(got(7, "Next."));
  EXPECT_EQ(reacted, (std::vector<std::string>{"Divide.", "Next."}));
  EXPECT_EQ(talk_lines(), "\n@ Divide.\nThe peer's sentence stopped: 1032 Division by zero\n@ Next.");
  for (const UiEvent& e : ui_.events()) EXPECT_EQ(e.kind, "message") << e.title << " " << e.text;
}

TEST_F(Talk, APeerHeardNothingFromForTheIdleTimeoutIsDropped) {
  struct Case {
    std::optional<int> setting;  // talk_idle_timeout in "screen.cfg"
    int silent;                  // seconds since the peer was last heard from
    bool dropped;
  };
  for (const Case& c : {Case{std::nullopt, 299, false}, Case{std::nullopt, 300, true}, Case{20, 19, false},
                        Case{20, 21, true}, Case{0, 100000, false}}) {
    screen_cfg().clear(fact::talk_idle_timeout);
    if (c.setting) screen_cfg().add(fact::talk_idle_timeout, {t::i(*c.setting)});
    sockets.calls.clear();
    serve();
    const auto start = std::chrono::steady_clock::now();
    talk_check_idle(start + std::chrono::seconds(c.silent));
    const int timeout = c.setting.value_or(kDefaultTalkIdleTimeout);
    EXPECT_EQ(talk_lines(), c.dropped ? format("\nServer: dropped the peer of connection 7: nothing heard from it "
                                             "for %d s.",
                                             {timeout})
                                    : "")
        << c.silent;
    const std::vector<std::string> dropped = {"listen :50100", "close 7"}, kept = {"listen :50100"};
    EXPECT_EQ(sockets.calls, c.dropped ? dropped : kept);
    // The slot is free again for the next peer.
    talk_event(accept(8, "127.0.0.1:40001"));
    EXPECT_EQ(messages().find("refused") == std::string::npos, c.dropped) << c.silent;
    inetmsg_close();
  }
  // A peer whose message waits for this side is not idle, with the idle
  // watch on as it is by default (the last row turned it off).
  screen_cfg().clear(fact::talk_idle_timeout);
  serve();
  dialogue_state().replace_all(t::f(fact::inet_protocol, {t::s("natural")}));
  steps_.reaction = [](int, const std::string& text, const Term&) {
    if (text == "Local.") {
      talk_event(got(7, "Waiting."));
      talk_check_idle(std::chrono::steady_clock::now() + std::chrono::hours(1));
    }
    return true;
  };
  go("Local.");
  EXPECT_EQ(talk_lines(), "\n@ Waiting.");
  // Nor is one whose sentence this side is running.
  steps_.reaction = [](int, const std::string& text, const Term&) {
    if (text == "Slow.") talk_check_idle(std::chrono::steady_clock::now() + std::chrono::hours(1));
    return true;
  };
  talk_event(got(7, "Slow."));
  EXPECT_EQ(talk_lines(), "\n@ Waiting.\n@ Slow.");
}

TEST_F(Talk, ThePeersSentencesMayNotOpenSockets) {
  serve();
  ASSERT_TRUE(functions::has_func("open_inet"));
  lumden::testing::RoutedRun peers("inet");
  EXPECT_TRUE(peer_run_restricted());
  EXPECT_TRUE(refuse_for_peer());
  EXPECT_EQ(messages(), "\nNot for the peer: Settings\\Allow remote control is off.");
  screen_cfg().add(fact::remote_ctl_flag);
  EXPECT_FALSE(peer_run_restricted());
}

TEST_F(Talk, TheConnectAsDialogOpensTheTalkAsItsValuesSay) {
  std::vector<std::string> shown;
  struct Case {
    bool ok, server;
    std::string address, port;
    std::string call;  // what reaches the socket layer
  };
  for (const Case& c : {Case{true, false, "10.0.0.9", "50100", "connect 10.0.0.9:50100"},
                        Case{true, true, "127.0.0.1", "50300", "listen 127.0.0.1:50300"},
                        Case{true, false, "10.0.0.9", "port", ""}, Case{false, false, "10.0.0.9", "1", ""}}) {
    sockets.calls.clear();
    // The user's choice as the case says; the dialog is always opened as a
    // client with no address and the port 50100.
    class View final : public ConnectDialogView {
     public:
      View(const Case& c, std::vector<std::string>& shown) : c_(c), shown_(shown) {}
      bool show(ConnectDialog& d) override {
        shown_.push_back((d.server ? "server " : "client ") + d.address + ":" + d.port);
        d.server = c_.server;
        d.address = c_.address;
        d.port = c_.port;
        return c_.ok;
      }

     private:
      const Case& c_;
      std::vector<std::string>& shown_;
    } view(c, shown);
    set_connect_dialog_view(&view);
    EXPECT_EQ(menu_command(menu_id::kConnect), !c.call.empty());
    EXPECT_EQ(sockets.calls, c.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.call});
    inetmsg_close();
    set_connect_dialog_view(nullptr);
  }
  EXPECT_EQ(shown, std::vector<std::string>(4, "client :50100"));
}

// The whole program, serving one peer whose sentences it runs ("natural"),
// with file I/O on and remote control off.
class PeerRights : public StartedProgram {
 protected:
  void SetUp() override {
    StartedProgram::SetUp();
    set_socket_layer(&sockets);
    run_notebook();
    screen_cfg().add(fact::srv1_flag);
    dialogue_state().replace_all(t::f(fact::inet_protocol, {t::s("natural")}));
    ASSERT_TRUE(inetmsg_open("server", "", 50100));
    talk_event(accept(7, "127.0.0.1:40000"));
    ui_.clear_messages();
    ui_.forget();
  }
  void TearDown() override {
    set_socket_layer(nullptr);
    StartedProgram::TearDown();
  }
  std::string messages() { return unstamped(ui_.messages()); }

  ScriptedSockets sockets;
};

TEST_F(PeerRights, APeersSentenceReachesNoFileSocketOrDialogHereNotEvenThroughARule) {
  const std::string refused = "Not for the peer: Settings\\Allow remote control is off.";
  struct Case {
    std::string from_peer;
    std::string then_local;  // a sentence typed here afterwards
    std::string shown;       // a line the peer's sentence gets here
  };
  for (const Case& c : {
           // Each function refused to the peer outright, one row each.
           Case{"#open_file(\"peer_wrote.txt\").", "", refused},
           Case{"#write_file(\"written by the peer \", 1).", "", refused},
           Case{"#close_file().", "", refused},
           Case{"#open_inet(\"server\", \"\", 50200).", "", refused},
           Case{"#close_inet().", "", refused},
           // A message that begins with it is a control message, asked about.
           Case{"Bob waits. #inet_protocol(\"plain\").", "", refused},
           Case{"#timer_on(100).", "", refused},
           Case{"#timer_off().", "", refused},
           Case{"#note(\"From the peer\", \"Hello\").", "", refused},
           Case{"#ask(\"From the peer\", \"Name?\", \"\").", "", refused},
           Case{"#trace(\"on\").", "", refused},
           Case{"John writes if #open_file(\"peer_wrote.txt\").", "does John write?", refused},
           Case{"Ann counts if #time(1, 2, 3, 4).", "", refused},
           // A goal held in a variable may be any function when it runs.
           Case{"John sings if _call(@G).", "", refused},
           Case{"John reads if _not(@G).", "", refused},
           Case{"John hums if _tune(@G); _call(@G).", "", refused},
           Case{"#time(1, 2, 3, 4).", "", refused},
           Case{"the zorglub is green. the glorb is red.", "", ">> Unknown word: zorglub"},
       }) {
    ui_.clear_messages();
    ui_.forget();
    talk_event(got(7, c.from_peer));
    if (!c.then_local.empty()) go(c.then_local);
    const std::string m = messages();
    EXPECT_NE(m.find("\n" + c.shown), std::string::npos) << c.from_peer << "\n" << m;
    EXPECT_EQ(m.find("Rule accepted."), std::string::npos) << c.from_peer << "\n" << m;
    EXPECT_EQ(read("peer_wrote.txt"), "<missing>") << c.from_peer;
    EXPECT_TRUE(talk_open()) << c.from_peer;
    for (const UiEvent& e : ui_.events()) EXPECT_EQ(e.kind, "message") << c.from_peer << ": " << e.title;
  }
  // The first unknown word stops the peer's message: one line, whatever follows.
  EXPECT_EQ(messages().find(">> Unknown word: glorb"), std::string::npos) << messages();
  // The same rule typed here is this side's own, and does its work.
  go("Mary writes if #open_file(\"local_rule.txt\"). does Mary write? #close_file().");
  EXPECT_NE(read("local_rule.txt"), "<missing>") << messages();
  // With remote control allowed, the peer may too.
  screen_cfg().add(fact::remote_ctl_flag);
  talk_event(got(7, "#open_file(\"allowed.txt\"). #write_file(\"by the peer\"). #close_file()."));
  EXPECT_EQ(read("allowed.txt"), "by the peer") << messages();
}

TEST_F(PeerRights, ThisSidesRunsStayOutOfThePeersRunAndBreakEndsIt) {
  WaitClock clock;
  set_clock_port(&clock);
  // This side's own rules: one writes a file, one a timer's tick answers.
  go("Zed writes if #open_file(\"zed.txt\"). #ehandler(\"timer\", @Id) if #open_file(\"tick.txt\"). "
     "#timer_on(100).");
  // The peer's run waits, and meanwhile a tick comes, the user presses GO,
  // closes the dialog and opens it again, and presses Exit and Break.
  ui_.clear_messages();
  ui_.forget();
  bool exit_refused = false;
  clock.meanwhile = [&] {
    ui_.fire_timers();
    go("does Zed write?");
    command_dialog_closed();
    ASSERT_TRUE(menu_command(menu_id::kNotebook));
    exit_refused = !command_exit();
    command_break();
  };
  talk_event(got(7, "#wait_t(15). #wait(). #open_file(\"peer.txt\"). Ann sings."));
  // GO ran nothing, the tick nothing, Exit asked for the stop, and Break
  // ended the peer's run in its wait: its later sentences never ran.
  EXPECT_EQ(messages(),
            "\n@ #wait_t(15). #wait(). #open_file(\"peer.txt\"). Ann sings."
            "\nPlease wait... the peer's sentence is running; Break stops it."
            "\nPlease wait..."
            "\nThe peer's sentence stopped:  Break.");
  EXPECT_TRUE(exit_refused);
  EXPECT_LT(clock.ms, 15000);
  EXPECT_EQ(read("zed.txt"), "<missing>");
  EXPECT_EQ(read("tick.txt"), "<missing>");
  EXPECT_EQ(read("peer.txt"), "<missing>");
  EXPECT_TRUE(sockets.sent.empty()) << sockets.sent.front();
  // That Break is over with the run: the peer's next message runs.
  ui_.clear_messages();
  talk_event(got(7, "Ann sings."));
  EXPECT_NE(messages().find("\nAccepted."), std::string::npos) << messages();
  // Now this side's GO and ticks are its own again.
  go("does Zed write?");
  EXPECT_NE(messages().find("\n Yes."), std::string::npos) << messages();
  EXPECT_NE(read("zed.txt"), "<missing>");
  go("#close_file(). #timer_on(100).");
  ui_.fire_timers();
  EXPECT_NE(read("tick.txt"), "<missing>");
  go("#close_file(). #timer_off().");
  set_clock_port(nullptr);
}

TEST_F(PeerRights, APeersWaitIsBoundedByTheIdleTimeout) {
  WaitClock clock;
  set_clock_port(&clock);
  screen_cfg().replace_all(t::f(fact::talk_idle_timeout, {t::i(20)}));
  talk_event(got(7, "#wait_t(400000). #wait()."));
  EXPECT_EQ(clock.ms, 20000);
  // The wait time the peer set holds this side's waits no longer either.
  clock.ms = 0;
  go("#wait().");
  EXPECT_EQ(clock.ms, 20000);
  // This side's own wait is as long as it says; the peer's wait no longer
  // than the idle timeout, whoever set its time.
  clock.ms = 0;
  go("#wait_t(100). #wait().");
  EXPECT_EQ(clock.ms, 100000);
  clock.ms = 0;
  talk_event(got(7, "#wait()."));
  EXPECT_EQ(clock.ms, 20000);
  // No idle timeout: the peer's wait is bounded only by Break.
  screen_cfg().replace_all(t::f(fact::talk_idle_timeout, {t::i(0)}));
  clock.ms = 0;
  talk_event(got(7, "#wait()."));
  EXPECT_EQ(clock.ms, 100000);
  screen_cfg().clear(fact::talk_idle_timeout);
  set_clock_port(nullptr);
}

TEST_F(PeerRights, APeersRuleWithAVariableAloneAsAConditionIsRefused) {
  const std::string refused = "\nNot for the peer: Settings\\Allow remote control is off.";
  struct Case {
    std::string from_peer;
    bool stored;
  };
  for (const Case& c : {Case{"Zed hums @G if @G.", false}, Case{"Zed hums @G if John sings; @G.", false},
                        Case{"Zed hums @G if @G; John sings.", false}, Case{"Zed hums @G if @G sings.", true},
                        Case{"Zed hums @G if John sings.", true}}) {
    ui_.clear_messages();
    talk_event(got(7, c.from_peer));
    const std::string m = messages();
    EXPECT_EQ(m.find("\nRule accepted.") != std::string::npos, c.stored) << c.from_peer << "\n" << m;
    EXPECT_EQ(m.find(refused) != std::string::npos, !c.stored) << c.from_peer << "\n" << m;
  }
  // A block the peer compiles holds the same rule to the same check.
  ui_.clear_messages();
  talk_event(got(7, "block: \"compile to\" \"peer_chain\". Zed hums @G if @G. end block: \"compile\"."));
  EXPECT_NE(messages().find(refused), std::string::npos) << messages();
  go("run: \"peer_chain\".");
  EXPECT_EQ(messages().find("Rule accepted."), std::string::npos) << messages();
  // Typed here, the rule is this side's own, and answers.
  ui_.clear_messages();
  go("John is a teacher. Mary hums @G if @G. does Mary hum John?");
  EXPECT_NE(messages().find("\nRule accepted."), std::string::npos) << messages();
  EXPECT_NE(messages().find("\n Yes."), std::string::npos) << messages();
}

}  // namespace
}  // namespace lumden::testing
