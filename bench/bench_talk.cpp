// The talk under load: one long message from a peer on the loopback to this
// side's server, through the Qt socket layer and the talk's treatment of
// what it receives (the time-stamped line in the message window, the queue,
// the user's rule: none here), until every byte has been shown.
//
//   build/bin/bench_talk
//
// BM_LongMessage/N sends N bytes in one write of a plain QTcpSocket and
// lets the event loop run until the message window has had them all.
// Counters: bytes/s, and reads (the receive events the N bytes came in).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTcpSocket>
#include <algorithm>
#include <string>

#include "runtime/ui_port.h"
#include "shell/gui/talk_sockets_qt.h"
#include "shell/talk.h"
#include "terms/shared_state.h"

using namespace lumden;

namespace {

// The message window: counts the message's bytes ('x') and the lines it is
// given, and shows nothing.
class CountingUi final : public SilentUi {
 public:
  std::size_t bytes = 0;
  std::size_t lines = 0;
  bool accepted = false;
  void message(const std::string& text) override {
    bytes += static_cast<std::size_t>(std::count(text.begin(), text.end(), 'x'));
    ++lines;
    accepted = accepted || text.find("accept(") != std::string::npos;
  }
};

QCoreApplication& application() {
  static int argc = 1;
  static char name[] = "bench_talk";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

void BM_LongMessage(benchmark::State& state) {
  application();
  CountingUi window;
  set_ui(&window);
  gui::QtSocketLayer layer;
  set_socket_layer(&layer);
  reset_all_state();
  if (!inetmsg_open("server", "127.0.0.1", 0)) {
    state.SkipWithError("the server does not listen");
    return;
  }
  QTcpSocket peer;
  peer.connectToHost("127.0.0.1", static_cast<quint16>(layer.listening_port()));
  if (!peer.waitForConnected(5000)) {
    state.SkipWithError("the peer does not connect");
    return;
  }
  const std::string message(static_cast<std::size_t>(state.range(0)), 'x');
  std::size_t reads = 0;
  for (auto _ : state) {
    while (!window.accepted) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const std::size_t start_bytes = window.bytes, start_lines = window.lines;
    peer.write(message.data(), static_cast<qint64>(message.size()));
    // Each receive event writes its line, the time stamp and the bytes.
    while (window.bytes - start_bytes < message.size()) {
      peer.flush();
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    reads += window.lines - start_lines;
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
  state.counters["reads"] = benchmark::Counter(static_cast<double>(reads) / static_cast<double>(state.iterations()));
  peer.abort();
  inetmsg_close();
  set_socket_layer(nullptr);
  set_ui(nullptr);
}
BENCHMARK(BM_LongMessage)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
