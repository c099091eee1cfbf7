#include "shell/talk.h"

#include <chrono>
#include <ctime>
#include <deque>
#include <map>
#include <set>
#include <utility>

#include "dictionary/store.h"
#include "functions/net.h"
#include "functions/timers.h"
#include "inference/answer_output.h"
#include "inference/prove.h"
#include "runtime/desktop.h"
#include "runtime/error_messages.h"
#include "runtime/errors.h"
#include "runtime/extdb.h"
#include "runtime/format.h"
#include "runtime/installed.h"
#include "runtime/output.h"
#include "runtime/term_text.h"
#include "runtime/text.h"
#include "runtime/ui_port.h"
#include "shell/dialogue.h"
#include "shell/menu.h"
#include "shell/runerr.h"
#include "terms/dialogue_run.h"
#include "terms/shared_state.h"

namespace lumden {
namespace {

enum class Mode { closed, client, server };

using Clock = std::chrono::steady_clock;

// What may wait for its treatment at most, in bytes: beyond it a message is
// shown but not treated, so that a peer sending faster than this side can
// treat cannot make the queue take the memory.
constexpr std::size_t kMaxWaitingBytes = std::size_t{16} << 20;

// What the talk keeps besides its sock facts; a fresh program has none.
struct Talk {
  Mode mode = Mode::closed;
  std::set<int> live;                             // connections not closed yet
  std::map<int, Clock::time_point> heard;         // when each live one was last heard from
  std::map<int, std::string> address;             // each peer's address, while its messages may be treated
  std::deque<std::pair<int, std::string>> queue;  // messages waiting for a run to end
  std::size_t waiting_bytes = 0;                  // the bytes of the queue's messages
  int peer_runs = 0;                              // runs of the peer's messages going on
  int treating = 0;                               // the connection whose message is being treated
  bool draining = false;
  UiPort::TimerId watch = 0;  // the idle watch and the queue's safety net, while needed
};

Talk& talk() {
  static Talk* t = [] {
    on_reset_state([] { talk() = Talk{}; });
    return new Talk;
  }();
  return *t;
}

// The sock facts: sock(name, connection), newest first; the name is always "".
LUMDEN_FACT_KIND(sock, "string, integer")

FactDb& socks() {
  static FactDb* db = [] {
    on_reset_state([] { socks().clear_all(); });
    return new FactDb("talk_socks", {sock});
  }();
  return *db;
}

SocketLayer*& layer_slot() {
  static SocketLayer* layer = nullptr;
  return layer;
}

Installed<ConnectDialogView> installed_view("view of the Connect as dialog");

std::string prefix() { return talk().mode == Mode::server ? "Server: " : "Client: "; }

// "9.5.30 ": the hours, minutes and seconds of the day without leading zeros.
std::string time_stamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return format("%d.%d.%d ", {local.tm_hour, local.tm_min, local.tm_sec});
}

std::string event_text(const SocketEvent& e) {
  using K = SocketEvent::Kind;
  switch (e.kind) {
    case K::connected:
      return format("connect(%d,%s)", {e.conn, quoted(e.address)});
    case K::accepted:
      return format("accept(%d,%s)", {e.conn, quoted(e.address)});
    case K::received:
      return format("receive(%d,%s)", {e.conn, quoted(e.data)});
    case K::closed:
      return format("close(%d)", {e.conn});
    case K::error:
      return format("error(%d,%d,%s)", {e.conn, e.code, quoted(e.data)});
  }
  return {};
}

// Something else is running: a local dialogue, a run of an earlier message
// of the peer's, or a proof (a timer's rule, a wait inside one).
bool busy() { return run_in_progress() || talk().peer_runs > 0 || inference::proof_running(); }

bool conn_err(int code) {
  switch (code) {
    case talk_err::kWrongHost:
      out("\nWrong host name");
      break;
    case talk_err::kNoSocket:
      out("\nNot able to create Socket");
      break;
    case talk_err::kNoConnect:
      out("\nNot able to connect to server");
      out(format("\nError: %s", {std::to_string(layer_slot() ? layer_slot()->last_error() : 0u)}));
      break;
    default:
      break;
  }
  return false;
}

// The argument text of a control message: Rest must begin with '("'.
std::optional<std::string_view> control_arg(std::string_view rest) {
  if (rest.size() < 2 || rest[0] != '(' || rest[1] != '"') return std::nullopt;
  return rest.substr(2);
}

// "peer at 10.0.0.7:51234", or "peer of connection 3" when its address is not known.
std::string peer_named(int conn) {
  auto it = talk().address.find(conn);
  if (it == talk().address.end() || it->second.empty()) return format("peer of connection %d", {conn});
  return "peer at " + it->second;
}

// The local user's consent to a control message of the peer's. The
// question names the peer: the user may have seen another come meanwhile.
bool allowed(int conn, const std::string& name, const std::string& value) {
  if (remote_control_allowed()) return true;
  return ui().yes_no("Remote control",
                     format("The %s asks to set %s to \"%s\". Allow it?", {peer_named(conn), name, value}));
}

// A control message changes this side's talk for its peer only: once that
// peer has left (before its message was treated, or while the question
// about it was open), it changes nothing, and the next peer gets no
// setting it did not ask for.
bool peer_has_left(int conn, const std::string& name, const std::string& value) {
  if (talk().live.count(conn)) return false;
  out(format("\nRefused the peer's %s(\"%s\"): the %s has left.", {name, value, peer_named(conn)}));
  return true;
}

bool proc_inet_str2(int conn, const std::string& name, std::string_view rest) {
  auto arg = control_arg(rest);
  if (!arg) return false;
  if (name == "inet_protocol" || name == "talk_to") {
    auto token = text::front_token(*arg);
    if (!token) return false;
    const std::string& value = token->first;
    if (peer_has_left(conn, name, value)) return true;
    if (!allowed(conn, name, value)) {
      out(format("\nRefused the peer's %s(\"%s\"): remote control is not allowed.", {name, value}));
      return true;
    }
    if (peer_has_left(conn, name, value)) return true;
    dialogue_state().replace_all(t::f(name, {t::s(value)}));
    out(format("\nThe peer set %s to \"%s\".", {name, value}));
    return true;
  }
  if (name == "msg") {
    if (arg->size() < 2) return false;
    out("\n" + std::string(arg->substr(0, arg->size() - 2)));
    return true;
  }
  return false;
}

// The user's event-handler rule ehandler("str", S), proved once; its failure is ignored.
void proc_inet_str1(const std::string& s) {
  // No knowledge base, no rules: nothing to prove.
  if (!extdb::is_open(get_kb_name().sel)) return;
  functions::ehandler_event("str", t::f(alt::s, {t::s(s)}));
}

// A message run as the dialogue's input; what arrives meanwhile waits. A
// run error ends that message's run with one line here: no box on this
// side for what the peer sent, and the messages behind it are treated.
void run_for_peer(const std::string& s) {
  struct Running {
    Running() { ++talk().peer_runs; }
    ~Running() { --talk().peer_runs; }
  } running;
  try {
    inet_dialogue(s);
  } catch (const RunError& e) {
    report_peer_run_error(error_text(e));
  }
}

// "1 waiting message", "2 waiting messages".
std::string waiting(std::size_t n) {
  return format("%d waiting %s", {static_cast<int>(n), n == 1 ? "message" : "messages"});
}

// The messages of the connection that still wait are not treated: one line
// says how many, and why.
void cut_backlog(int conn, const char* why) {
  Talk& tk = talk();
  std::size_t cut = 0;
  for (auto it = tk.queue.begin(); it != tk.queue.end();) {
    if (it->first != conn) {
      ++it;
      continue;
    }
    tk.waiting_bytes -= it->second.size();
    it = tk.queue.erase(it);
    ++cut;
  }
  if (cut > 0) out(format("\n%s%s not treated: %s.", {prefix(), waiting(cut), why}));
}

void watch_tick();

// The watch runs while there is a peer to watch or a message waits.
void update_watch() {
  Talk& tk = talk();
  const bool needed = !tk.live.empty() || !tk.queue.empty();
  if (needed && tk.watch == 0) tk.watch = ui().start_timer(1000, watch_tick);
  if (!needed && tk.watch != 0) {
    ui().stop_timer(tk.watch);
    tk.watch = 0;
  }
}

void watch_tick() {
  talk_check_idle(Clock::now());
  // A message that came during a proof of this side's (a timer's rule)
  // waits for the next event otherwise.
  talk_drain_queue();
  update_watch();
}

void heard(int conn) {
  talk().heard[conn] = Clock::now();
  update_watch();
}

void gone(int conn) {
  talk().live.erase(conn);
  talk().heard.erase(conn);
}

// The time-stamped line is written at once; the treatment waits while a run
// goes on, behind what came before.
void received(const SocketEvent& e) {
  heard(e.conn);
  out("\n" + time_stamp() + e.data);
  Talk& tk = talk();
  if (tk.waiting_bytes + e.data.size() > kMaxWaitingBytes) {
    out(format("\n%sthis message is not treated: too much of the peer's waits already.", {prefix()}));
    return;
  }
  tk.waiting_bytes += e.data.size();
  tk.queue.emplace_back(e.conn, e.data);
  talk_drain_queue();
}

void accepted(const SocketEvent& e) {
  SocketLayer* layer = layer_slot();
  if (!talk().live.empty()) {
    if (layer) layer->close(e.conn);
    out(format("\nServer: refused a second peer at %s: one peer at a time.", {e.address}));
    return;
  }
  if (layer && !layer->peer_allowed(e.conn)) {
    layer->close(e.conn);
    out(format("\nServer: refused the peer at %s: not the address given.", {e.address}));
    return;
  }
  talk().live.insert(e.conn);
  socks().asserta(t::f(sock, {t::s(""), t::i(e.conn)}));
  out("\nServer: " + event_text(e));
  // What a peer that left still has waiting would hold the new one up, and
  // its answers would reach the new one.
  std::set<int> former;
  for (const auto& m : talk().queue) former.insert(m.first);
  for (int conn : former) cut_backlog(conn, "their peer has left and another has come");
  // Nothing of theirs waits now: their addresses go, but for the one whose
  // message is being treated (its question may be open).
  std::erase_if(talk().address,
                [](const auto& a) { return !talk().live.count(a.first) && a.first != talk().treating; });
  talk().address[e.conn] = e.address;
  heard(e.conn);
}

}  // namespace

void set_socket_layer(SocketLayer* layer) { layer_slot() = layer; }

void talk_event(const SocketEvent& e) {
  using K = SocketEvent::Kind;
  if (talk().mode == Mode::closed) return;  // late news of a talk closed already
  switch (e.kind) {
    case K::received:
      // Only the peer of record speaks: a refused connection's bytes are dropped.
      if (!talk().live.count(e.conn)) return;
      received(e);
      return;
    case K::accepted:
      if (talk().mode == Mode::server) {
        accepted(e);
        return;
      }
      break;
    case K::closed:
    case K::error:
      // What the peer sent before it left is treated still: nothing it
      // said is lost by its leaving.
      gone(e.conn);
      break;
    case K::connected:
      if (!e.address.empty()) talk().address[e.conn] = e.address;
      heard(e.conn);
      break;
  }
  out("\n" + prefix() + event_text(e));
}

void talk_check_idle(std::chrono::steady_clock::time_point now) {
  const int seconds = talk_idle_timeout();
  if (seconds == 0) return;
  Talk& tk = talk();
  const std::set<int> live = tk.live;
  for (int conn : live) {
    // A peer whose messages wait, or one a run answers, waits for this side.
    if (tk.peer_runs > 0) return;
    bool waits = false;
    for (const auto& m : tk.queue) waits = waits || m.first == conn;
    if (waits) continue;
    auto it = tk.heard.find(conn);
    if (it != tk.heard.end() && now - it->second < std::chrono::seconds(seconds)) continue;
    if (SocketLayer* layer = layer_slot()) layer->close(conn);
    gone(conn);
    out(format("\n%sdropped the peer of connection %d: nothing heard from it for %d s.", {prefix(), conn, seconds}));
  }
  update_watch();
}

bool inetmsg_open(const std::string& mode, const std::string& host, int port) {
  if (mode != "client" && mode != "server") return false;
  SocketLayer* layer = layer_slot();
  // A client whose connection failed or was closed by the peer holds no
  // peer: it gives way to the new open (its records go, quietly).
  if (talk().mode == Mode::client && talk().live.empty()) {
    if (layer) layer->close_all();
    socks().clear(sock);
    talk().mode = Mode::closed;
    talk().queue.clear();
    talk().waiting_bytes = 0;
    talk().address.clear();
  }
  if (talk().mode != Mode::closed) {
    out("\nThe talk is open already: File\\Disconnect closes it.");
    return false;
  }
  if (!layer) return conn_err(talk_err::kNoSocket);
  if (mode == "client") {
    int conn = layer->connect_to(host, port);
    if (conn <= 0) return conn_err(-conn);
    talk().mode = Mode::client;
    talk().live.insert(conn);
    talk().address[conn] = format("%s:%d", {host, port});
    socks().asserta(t::f(sock, {t::s(""), t::i(conn)}));
    out("\nConnecting...");
    heard(conn);
    return true;
  }
  int r = layer->listen(host, port);
  if (r == -talk_err::kNoListen) {
    out(format("\nNot able to listen on port %d", {port}));
    return false;
  }
  if (r < 0) return conn_err(-r);
  talk().mode = Mode::server;
  out("\nListening...");
  return true;
}

void inetmsg_close() {
  if (SocketLayer* layer = layer_slot()) layer->close_all();
  socks().clear(sock);
  Talk& tk = talk();
  if (!tk.queue.empty()) {
    out(format("\n%s%s not treated: the talk is closed.", {prefix(), waiting(tk.queue.size())}));
  }
  tk.mode = Mode::closed;
  tk.live.clear();
  tk.heard.clear();
  tk.address.clear();
  tk.queue.clear();
  tk.waiting_bytes = 0;
  update_watch();
  out("\nClosed.");
}

bool inetmsg_write(const std::string& text) {
  SocketLayer* layer = layer_slot();
  for (const Term& f : socks().all(sock)) {
    if (!f.arg(0).as_str().empty()) continue;
    out("\nWrite: " + text);
    if (layer && layer->write(f.arg(1).as_int(), text)) return true;
  }
  return false;
}

bool chk_chat() { return chk_talk_to1(current_talk_to()); }

bool proc_inet_str(int conn, const std::string& s) {
  if (!s.empty() && s[0] == '#') {
    auto token = text::front_token(std::string_view(s).substr(1));
    if (token && proc_inet_str2(conn, token->first, token->second)) return true;
  }
  if (chk_chat()) {
    inference::clear_txt();
    return inference::add_txt(s);
  }
  if (dialogue_state().exists(t::f(fact::inet_protocol, {t::s("natural")}))) {
    run_for_peer(s);
    return true;
  }
  proc_inet_str1(s);
  return true;
}

bool talk_open() { return talk().mode != Mode::closed; }
std::size_t talk_queue_size() { return talk().queue.size(); }

void talk_drain_queue() {
  Talk& tk = talk();
  if (tk.draining) return;
  tk.draining = true;
  struct Done {
    ~Done() { talk().draining = false; }
  } done;
  while (!tk.queue.empty() && !busy()) {
    auto [conn, data] = std::move(tk.queue.front());
    tk.queue.pop_front();
    tk.waiting_bytes -= data.size();
    struct Treating {
      explicit Treating(int treated) : before(std::exchange(talk().treating, treated)) {}
      ~Treating() { talk().treating = before; }
      int before;
    } treating(conn);
    if (!proc_inet_str(conn, data)) {
      SocketEvent e;
      e.conn = conn;
      e.data = data;
      out("\n" + prefix() + event_text(e));
    }
  }
}

void check_remote_control() {
  if (remote_control_allowed()) desktop().check_menu_item(menu_id::kAllowRemoteControl, true);
}

void toggle_remote_control() {
  FactDb& db = screen_cfg();
  bool on = !db.retract(t::f(fact::remote_ctl_flag));
  if (on) db.add(fact::remote_ctl_flag);
  desktop().check_menu_item(menu_id::kAllowRemoteControl, on);
}

void set_connect_dialog_view(ConnectDialogView* view) { installed_view.set(view); }

bool proc_conn_dlog(const ConnectDialog& dialog) {
  auto port = text::str_to_int(dialog.port);
  if (!port) return false;
  return inetmsg_open(dialog.server ? "server" : "client", dialog.address, *port);
}

bool dlg_connect_Create() {
  ConnectDialog dialog;  // client, no address, the port 50100: also after a Server choice
  if (!installed_view.get().show(dialog)) return false;
  return proc_conn_dlog(dialog);
}

namespace {

// The talk as the libraries below the shell ask it: the answer output's
// link to the peer and the network functions' opening and closing.
class TalkBelow final : public inference::PeerLink, public functions::Talk {
 public:
  bool write(const std::string& text) override { return lumden::inetmsg_write(text); }
  bool inetmsg_open(const std::string& mode, const std::string& host, int port) override {
    return lumden::inetmsg_open(mode, host, port);
  }
  void inetmsg_close() override { lumden::inetmsg_close(); }
};

}  // namespace

void install_talk() {
  static TalkBelow below;
  inference::set_peer_link(&below);
  functions::set_talk(&below);
  functions::install_net_functions();
  set_menu_handler(menu_id::kConnect, [] { return dlg_connect_Create(); });
  set_menu_handler(menu_id::kDisconnect, [] {
    inetmsg_close();
    return true;
  });
  set_menu_handler(menu_id::kAllowRemoteControl, [] {
    toggle_remote_control();
    return true;
  });
}

}  // namespace lumden
