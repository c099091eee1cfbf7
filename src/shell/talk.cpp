#include "shell/talk.h"

#include <ctime>
#include <deque>
#include <set>
#include <utility>

#include "dictionary/store.h"
#include "functions/net.h"
#include "functions/timers.h"
#include "inference/answer_output.h"
#include "inference/prove.h"
#include "runtime/desktop.h"
#include "runtime/extdb.h"
#include "runtime/format.h"
#include "runtime/output.h"
#include "runtime/term_text.h"
#include "runtime/text.h"
#include "runtime/ui_port.h"
#include "shell/dialogue.h"
#include "shell/menu.h"
#include "terms/shared_state.h"

namespace lumden {
namespace {

enum class Mode { closed, client, server };

// What the talk keeps besides its sock facts; a fresh program has none.
struct Talk {
  Mode mode = Mode::closed;
  std::set<int> live;                          // connections not closed yet
  std::deque<std::pair<int, std::string>> queue;  // messages waiting for a run to end
  int peer_runs = 0;                           // runs of the peer's messages going on
  bool draining = false;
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

ConnectDialogView& view_slot() {
  static ConnectDialogView view;
  return view;
}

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
bool busy() { return dialogue_state().exists(fact::noexit_flag) || talk().peer_runs > 0 || inference::proof_running(); }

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

// The local user's consent to a control message of the peer's.
bool allowed(const std::string& name, const std::string& value) {
  if (remote_control_allowed()) return true;
  return ui().yes_no("Remote control",
                     format("The peer asks to set %s to \"%s\". Allow it?", {name, value}));
}

bool proc_inet_str2(const std::string& name, std::string_view rest) {
  auto arg = control_arg(rest);
  if (!arg) return false;
  if (name == "inet_protocol" || name == "talk_to") {
    auto token = text::front_token(*arg);
    if (!token) return false;
    const std::string& value = token->first;
    if (!allowed(name, value)) {
      out(format("\nRefused the peer's %s(\"%s\"): remote control is not allowed.", {name, value}));
      return true;
    }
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

// A message run as the dialogue's input; what arrives meanwhile waits.
void run_for_peer(const std::string& s) {
  struct Running {
    Running() { ++talk().peer_runs; }
    ~Running() { --talk().peer_runs; }
  } running;
  inet_dialogue(s);
}

// The time-stamped line is written at once; the treatment waits while a run
// goes on, behind what came before.
void received(const SocketEvent& e) {
  out("\n" + time_stamp() + e.data);
  talk().queue.emplace_back(e.conn, e.data);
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
      talk().live.erase(e.conn);
      break;
    case K::connected:
      break;
  }
  out("\n" + prefix() + event_text(e));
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
    socks().asserta(t::f(sock, {t::s(""), t::i(conn)}));
    out("\nConnecting...");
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
  talk().mode = Mode::closed;
  talk().live.clear();
  talk().queue.clear();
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

bool proc_inet_str(const std::string& s) {
  if (!s.empty() && s[0] == '#') {
    auto token = text::front_token(std::string_view(s).substr(1));
    if (token && proc_inet_str2(token->first, token->second)) return true;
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
    if (!proc_inet_str(data)) {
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

void set_connect_dialog_view(ConnectDialogView view) { view_slot() = std::move(view); }

bool proc_conn_dlog(const ConnectDialog& dialog) {
  auto port = text::str_to_int(dialog.port);
  if (!port) return false;
  return inetmsg_open(dialog.server ? "server" : "client", dialog.address, *port);
}

bool dlg_connect_Create() {
  ConnectDialog dialog;  // client, no address, the port 50100: also after a Server choice
  if (!view_slot()(dialog)) return false;
  return proc_conn_dlog(dialog);
}

void install_talk() {
  inference::set_peer_write([](const std::string& text) { return inetmsg_write(text); });
  functions::NetServices& net = functions::net_services();
  net.inetmsg_open = [](const std::string& mode, const std::string& host, int port) {
    return inetmsg_open(mode, host, port);
  };
  net.inetmsg_close = [] { inetmsg_close(); };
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
