// Start-up of the desktop program to its first idle event loop, beside a
// plain Qt window (a QMainWindow with a menu bar) on the same platform. Each
// iteration starts a whole process, so what a process does once (loading
// fonts, plugins, the dictionary copy) is in the figure: this program runs
// itself with --once=program or --once=plain, which starts that window,
// quits as soon as its event loop is first idle and exits.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "scratch_dir.h"
#include "shell/gui/program.h"
#include "shipped_dictionary.h"

namespace {

std::string self_path() {
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// The program starts in its own directory: the data files the build puts
// beside this benchmark are copied into a scratch directory once, and every
// start after the first (which also makes the knowledge base) finds them.
lumden::bench::ScratchDir& program_dir() {
  static lumden::bench::ScratchDir dir("startup");
  static const bool filled = [] {
    const std::filesystem::path from(lumden::bench::program_dir());
    for (const char* name : {"fdic.prt", "fdic.dic", "alphab.dic", "sarvel.err", "sem.kbo", "import.cfg", "lumden.hlp"}) {
      std::error_code ignored;
      std::filesystem::copy_file(from / name, std::filesystem::path(dir.path()) / name, ignored);
    }
    return true;
  }();
  (void)filled;
  return dir;
}

// Runs this program once with `mode` in `dir`; false when it did not exit
// cleanly.
bool start_once(const char* mode, const std::string& dir) {
  const std::string self = self_path();
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    // Qt's notes on the offscreen platform would fill the benchmark's table.
    if (FILE* quiet = std::freopen("/dev/null", "w", stderr)) (void)quiet;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::execl(self.c_str(), self.c_str(), mode, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void run_starts(benchmark::State& state, const char* mode) {
  const std::string dir = program_dir().path();
  // Without the dictionary the program would stop in its error box.
  if (!std::filesystem::exists(std::filesystem::path(dir) / "fdic.dic")) {
    state.SkipWithError("the shipped dictionary is not beside the benchmark");
    return;
  }
  if (!start_once(mode, dir)) {
    state.SkipWithError("the start did not exit cleanly");
    return;
  }
  for (auto _ : state) {
    if (!start_once(mode, dir)) {
      state.SkipWithError("the start did not exit cleanly");
      return;
    }
  }
}

void BM_ProgramStartUp(benchmark::State& state) { run_starts(state, "--once=program"); }
BENCHMARK(BM_ProgramStartUp)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainWindowStartUp(benchmark::State& state) { run_starts(state, "--once=plain"); }
BENCHMARK(BM_PlainWindowStartUp)->Unit(benchmark::kMillisecond)->UseRealTime();

int quit_when_idle() {
  QTimer::singleShot(0, [] { QCoreApplication::quit(); });
  return QApplication::exec();
}

int once_program(int argc, char** argv) {
  QApplication app(argc, argv);
  lumden::gui::Program program;
  if (!program.start()) return 1;
  return quit_when_idle();
}

int once_plain(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle("plain");
  window.menuBar()->addMenu("&File")->addAction("E&xit");
  window.show();
  return quit_when_idle();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--once=program") == 0) return once_program(argc, argv);
  if (argc == 2 && std::strcmp(argv[1], "--once=plain") == 0) return once_plain(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
