// The talk between two running copies over one TCP connection: opening as
// client or server, closing, writing, and the treatment of what the peer
// sends. The sockets themselves are the desktop's (a SocketLayer over Qt
// Network, shell/gui/talk_sockets_qt.h); the core keeps the rules.
//
// The wire format: a message is the bytes of one cp1251 string, sent as they
// are, with no length, terminator or line end; the receiver takes what one
// receive event delivers as one message. TCP may split one write into two
// receive events or join two writes into one: the format cannot tell, so a
// long message can arrive in parts and two quick ones as one. Nothing here
// breaks on that: each part is treated as a message of its own, and the
// connection stays.
//
//   #inet_protocol("P")   the receiver's inet_protocol becomes P's first token
//   #talk_to("N")         the receiver's talk_to becomes N's first token
//   #msg("text")          the text goes to the receiver's message window
//   anything else         chat (talk_to remote), a dialogue ("natural"),
//                         or the user's ehandler("str", text) rule
//
// Safety, beyond that format:
// - One peer at a time: while a talk is open, another open is refused, and
//   a server closes every connection beyond the first live one.
// - A server opened with an address accepts only a peer at that address.
// - Every connection, accepted or refused, is written with its address to
//   the message window.
// - The peer's #inet_protocol and #talk_to are obeyed only with remote
//   control allowed (Settings>Allow remote control) or when the user says
//   Yes to the question they raise, which names the peer by its address;
//   and only while that peer is in the talk: one that has left (before its
//   message was treated, or while the question was open) changes nothing.
//   Each is logged, obeyed or refused.
// - Sentences run for the peer are restricted (peer_run_restricted(),
//   terms/shared_state.h) unless remote control is allowed.
// - What the peer sends while a run is going on (a local run, a run of an
//   earlier message, or the question about its control message) waits in a
//   queue and is treated, each message on its own and in order, when that
//   run has ended: never inside it. A peer that leaves loses nothing it
//   sent: its waiting messages are treated still. They are cut off, with a
//   line saying how many, when another peer comes, when this side drops the
//   peer, and by Disconnect; and at most 16 MB wait at a time.
// - A peer heard nothing from for the idle timeout (talk_idle_timeout in
//   "screen.cfg", kDefaultTalkIdleTimeout when absent, 0 for never) is
//   dropped with a line saying so, unless its messages wait or a run answers
//   it: the one slot is not held by a peer that went silent.
// - A run of the peer's message that ends in a run error writes one line
//   here; no box is shown on this side for it, as for its unknown words
//   (add_w asks nothing in a peer run).
// - A run of the peer's message and a run of this side's never mix: while
//   the peer's goes on, GO (and so File>Dialogue) is refused with a line, a
//   timer's tick is dropped, and the Command dialog opened meanwhile leaves
//   that run's state alone; Break ends it as it ends this side's, and a wait
//   in it lasts at most the idle timeout.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace lumden {

namespace menu_id {
inline constexpr int kAllowRemoteControl = 10145;  // Settings>Allow remote control
}  // namespace menu_id

// The codes of the socket layer's opening errors.
namespace talk_err {
inline constexpr int kWrongHost = 8931;   // "Wrong host name"
inline constexpr int kNoSocket = 8932;    // "Not able to create Socket"
inline constexpr int kNoConnect = 8933;   // "Not able to connect to server", "Error: " last error
inline constexpr int kNoListen = 8934;    // "Not able to listen on port %d"
}  // namespace talk_err

// One event of the socket layer, for the connection `conn`.
struct SocketEvent {
  enum class Kind { connected, received, accepted, closed, error };
  Kind kind = Kind::received;
  int conn = 0;
  std::string data;     // received: the bytes; error: the layer's error text
  std::string address;  // connected, accepted: the peer's address and port
  int code = 0;         // error: the layer's error number
};

// The socket message layer the desktop installs. Handles are small positive
// integers, never reused while the layer lives.
class SocketLayer {
 public:
  virtual ~SocketLayer() = default;
  // Starts connecting to host:port: the new connection's handle (> 0), or
  // the negative opening error (-talk_err::kWrongHost, ...). The connection
  // completes later with a connected or an error event.
  virtual int connect_to(const std::string& host, int port) = 0;
  // Listens on the port: 0, or the negative opening error. With a host, only
  // a peer at that host's address is to be accepted (peer_allowed).
  virtual int listen(const std::string& host, int port) = 0;
  // Whether an accepted connection's peer is at the address given to listen
  // (always true when listen had no host).
  virtual bool peer_allowed(int conn) = 0;
  // Sends the bytes as they are; false when the connection cannot take them.
  virtual bool write(int conn, const std::string& bytes) = 0;
  virtual void close(int conn) = 0;
  // Closes every connection and the listening socket.
  virtual void close_all() = 0;
  // The number of the last error, for "Error: ".
  virtual unsigned last_error() const = 0;
};

// The layer in use (none: every open fails with "Not able to create Socket").
void set_socket_layer(SocketLayer* layer);
// The layer hands every event here (from the event loop, under guarded).
void talk_event(const SocketEvent& event);

// inetmsg_open(mode, host, port): "client" connects to host:port and writes
// "\nConnecting..."; "server" listens on the port and writes
// "\nListening..."; false after the opening error's message, for any other
// mode, and while a talk is open already.
bool inetmsg_open(const std::string& mode, const std::string& host, int port);
// Closes every connection and the layer and writes "\nClosed."; also when
// nothing was open.
void inetmsg_close();
// Writes "\nWrite: " and the text to the message window and sends the text on
// the newest connection (then the older ones); false when none takes it.
bool inetmsg_write(const std::string& text);

// Treats one received message of the connection's peer (the cases of the
// wire format above); false when no case took it.
bool proc_inet_str(int conn, const std::string& text);
// Succeeds when talk_to is "remote_machine" or "remote_user".
bool chk_chat();

// A connection is open (client), or the server listens.
bool talk_open();
// Drops every peer not heard from for the idle timeout (talk_idle_timeout(),
// terms/shared_state.h) by `now`; the talk's watch calls it every second
// with the present time.
void talk_check_idle(std::chrono::steady_clock::time_point now);
// Messages waiting for the present run to end.
std::size_t talk_queue_size();
// The present run has ended: treats the queued messages, oldest first, as
// long as no run is going on. The dialogue calls it after every local run.
void talk_drain_queue();

// Settings>Allow remote control: the check mark from the loaded settings, and the toggle.
void check_remote_control();
void toggle_remote_control();

// The Connect as dialog: its rules here, its window the desktop's.
// The IP address field stays open in both modes: for a server it names the
// one peer address to accept (empty: any).
struct ConnectDialog {
  bool server = false;         // dlog_server_flag: Server is chosen
  std::string address;         // field 10004, initially empty
  std::string port = "50100";  // field 10006
};
// What the dialog asks of the desktop: its modal view. The Qt desktop
// installs it when it starts, a test its stand-in.
class ConnectDialogView {
 public:
  virtual ~ConnectDialogView() = default;
  // Shows the dialog over the main window, leaves the user's choice and
  // fields in it; true for OK, false for Cancel.
  virtual bool show(ConnectDialog& dialog) = 0;
};
void set_connect_dialog_view(ConnectDialogView* view);
// dlg_connect_Create: the dialog, client mode, the fields as above; on OK
// the talk is opened (proc_conn_dlog). False when cancelled or not opened.
bool dlg_connect_Create();
// proc_conn_dlog: opens the talk as the dialog's final values say; a port
// text that is not a number opens nothing and reports nothing.
bool proc_conn_dlog(const ConnectDialog& dialog);

// The menu commands (Connect, Disconnect, Allow remote control), the
// function slots of the network functions, and the answer output's route
// to the peer.
void install_talk();

}  // namespace lumden
