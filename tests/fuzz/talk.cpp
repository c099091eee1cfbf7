// The talk's message handler: what a peer sends, byte for byte, treated
// under each of this side's settings. The input's first byte picks the
// settings (bit 0 "natural", bit 1 remote control allowed, bit 2 chat,
// bit 3 the messages come while a local run goes on); the rest is cut at
// each zero byte into the messages of one receive event each. The peer then
// leaves, and this side closes.
//
// The dialogue's own cutter runs on the peer's text; the steps after it
// answer every sentence back to the peer. What must hold: every message is
// treated or cut off with its line, nothing waits once the talk is closed,
// and a control message never changes a setting without consent.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "shell/dialogue.h"
#include "shell/talk.h"
#include "terms/shared_state.h"

using namespace lumden;

namespace {

// Takes every write; refuses nothing.
class NoNetwork final : public SocketLayer {
 public:
  int connect_to(const std::string&, int) override { return 1; }
  int listen(const std::string&, int) override { return 0; }
  bool peer_allowed(int) override { return true; }
  bool write(int, const std::string&) override { return true; }
  void close(int) override {}
  void close_all() override {}
  unsigned last_error() const override { return 0; }
};

// Every sentence the cutter gives is answered to the peer with its text.
class EchoSteps final : public DialogueSteps {
 public:
  std::optional<Term> tokens(DialogueRun&, int, const std::string&) override { return t::l({}); }
  std::optional<Term> parse(DialogueRun&, const Term&, const std::string&) override { return t::f("n"); }
  bool react(DialogueRun&, int, const std::string& text, const Term&) override {
    inetmsg_write(text);
    return true;
  }
  bool send(const std::string& text) override { return inetmsg_write(text); }
};

// Answers the consent question as the input's bit says.
class Consent final : public SilentUi {
 public:
  bool yes = false;
  bool yes_no(const std::string&, const std::string&) override { return yes; }
  void note(const std::string&, const std::string&) override {}
  void error(const std::string&, const std::string&) override {}
  void message(const std::string&) override {}
};

SocketEvent event(SocketEvent::Kind kind, std::string data = {}) {
  SocketEvent e;
  e.kind = kind;
  e.conn = 1;
  e.data = std::move(data);
  e.address = "127.0.0.1:40000";
  return e;
}

void deliver_all(std::string_view rest) {
  for (;;) {
    std::size_t cut = rest.find('\0');
    talk_event(event(SocketEvent::Kind::received, std::string(rest.substr(0, cut))));
    if (cut == std::string_view::npos) return;
    rest.remove_prefix(cut + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Consent user;
  static NoNetwork network;
  static EchoSteps steps;
  static const bool installed = [] {
    set_ui(&user);
    set_socket_layer(&network);
    set_dialogue_steps(&steps);
    install_talk();
    return true;
  }();
  (void)installed;
  if (size == 0) return 0;
  reset_all_state();
  const std::uint8_t settings = data[0];
  const std::string_view rest = fuzz::as_text(data + 1, size - 1);
  if (settings & 1) dialogue_state().replace_all(t::f(fact::inet_protocol, {t::s("natural")}));
  if (settings & 2) screen_cfg().add(fact::remote_ctl_flag);
  if (settings & 4) dialogue_state().replace_all(t::f(fact::talk_to, {t::s("remote_user")}));
  user.yes = (settings & 16) != 0;
  const bool consent = (settings & 2) || (settings & 16);

  fuzz::require(inetmsg_open("server", "", 50100), "the server does not open");
  talk_event(event(SocketEvent::Kind::accepted));
  if (settings & 8) {
    // A local run is going on: what comes waits for it.
    {
      DialogueRun run;
      RunInProgress in_progress(run);
      deliver_all(rest);
    }
    talk_event(event(SocketEvent::Kind::closed));
    talk_drain_queue();
  } else {
    deliver_all(rest);
    talk_event(event(SocketEvent::Kind::closed));
  }
  fuzz::require(talk_queue_size() == 0, "a message still waits with nothing running");
  if (!consent) {
    fuzz::require(dialogue_state().exists(t::f(fact::inet_protocol, {t::s("natural")})) == ((settings & 1) != 0),
                  "the peer changed the protocol without consent");
  }
  inetmsg_close();
  fuzz::require(!talk_open(), "the talk is open after Disconnect");
  return 0;
}
