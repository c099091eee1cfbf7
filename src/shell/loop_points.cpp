/*
 * Runs step callbacks in loops, keeps a running total, and offers message boxes, a size-limited
 * file read and a memory report. The loops and the total keep their state as facts in the shared
 * stores, so a step can steer its own loop by adding or removing a flag fact. init_counter has to
 * run before upd_counter can add anything. Failures to open a file are thrown as RunError, while
 * an oversized file gives a message in place of its text.
 */
#include "shell/loop_points.h"

#include "terms/shared_state.h"

#include <malloc.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

#include "runtime/errors.h"
#include "runtime/format.h"
#include "runtime/paths.h"
#include "runtime/ui_port.h"

namespace lumden::shell {

namespace {

// "Файл " and " слишком длинный. Используйте внешний редактор." in cp1251.
constexpr std::string_view kTooLongFront = "\xD4\xE0\xE9\xEB ";
constexpr std::string_view kTooLongBack =
    " \xF1\xEB\xE8\xF8\xEA\xEE\xEC \xE4\xEB\xE8\xED\xED\xFB\xE9. \xC8\xF1\xEF\xEE\xEB\xFC\xE7\xF3\xE9\xF2\xE5 "
    "\xE2\xED\xE5\xF8\xED\xE8\xE9 \xF0\xE5\xE4\xE0\xEA\xF2\xEE\xF0.";

constexpr long kMaxFileSize = 64 * 1024;

// A figure of /proc/self/status in KiB ("VmRSS:   1234 kB"); 0 when absent.
double proc_status_kib(const std::string& status, std::string_view key) {
  // The colon keeps the key from matching a longer name that begins with it.
  std::string tag = std::string(key) + ":";
  std::size_t at = status.find(tag);
  if (at == std::string::npos) return 0;
  std::size_t p = at + tag.size();
  while (p < status.size() && (status[p] == ' ' || status[p] == '\t')) ++p;
  // from_chars does not skip blanks, hence the loop before it. It stops at the blank before "kB"
  // and leaves v at 0 when no number is there.
  long long v = 0;
  std::from_chars(status.data() + p, status.data() + status.size(), v);
  return static_cast<double>(v);
}

}  // namespace

// Never returns false: the loop ends by kStop or by an exception from the step.
bool repeat(Yield<> step) {
  for (;;)
    if (step() == kStop) return true;
}

bool cond_repeat(Yield<> step) {
  for (;;) {
    if (step() == kStop) return true;
    // The flag is tested after the step, so the step runs at least once, and a flag left from
    // earlier ends the loop after that first run. A step that answers kStop returns above, leaving
    // any flag in place.
    if (dialogue_state().exists(fact::condrep_flag)) {
      dialogue_state().clear(fact::condrep_flag);
      return false;
    }
  }
}

// n selects which repflag_b fact is looked for; it is not a number of runs. The fact is looked up
// again before each further step, so removing it ends the loop.
bool repeat1(int n, Yield<> step) {
  if (step() == kStop) return true;
  while (app_state().exists(t::f(fact::repflag_b, {t::i(n)})))
    if (step() == kStop) return true;
  return false;
}

void init_counter() {
  // Clearing first leaves exactly one counter fact, whatever was there before.
  app_state().clear(fact::counter);
  app_state().add(fact::counter, {t::r(0.0)});
}

bool upd_counter(double x) {
  std::optional<Term> first = app_state().first(fact::counter);
  if (!first) return false;
  // The old fact is retracted and a new one added: counter(2.0) with x 1.5 becomes counter(3.5).
  app_state().retract(*first);
  app_state().add(fact::counter, {t::r(first->arg(0).as_real() + x)});
  return true;
}

double get_counter() {
  std::optional<Term> first = app_state().first(fact::counter);
  return first ? first->arg(0).as_real() : 0.0;
}

void out_mess(const std::string& text) { ui().note("", text); }  // "": the box's default title

void out_mess(int flag, const std::string& text) {
  if (flag == 1) ui().beep();
  out_mess(text);
}

// The result is compared with the index of "Yes", so the order of the labels matters.
bool yes_no_bib(const std::string& text) { return ui().ask_buttons(text, "", {"Yes", "No"}) == 0; }

std::string str_conv_dlg() {
  auto choice = ui().select_from_list("Text conversion", {"No conversion", "Win-DOS", "DOS-Win"}, 0);
  return choice ? choice->text : std::string();
}

std::string str_conv(std::string_view, std::string_view text) { return std::string(text); }

std::string file_contents(const std::string& name) {
  std::FILE* f = open_file(name, "rb");
  if (!f) throw RunError(file_exists(name) ? err::kFileOpen : err::kFileNotFound, name);
  // Stays -1 when the seek fails, so a failed seek and a failed ftell take the same error path.
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  if (size < 0) {
    std::fclose(f);
    throw RunError(err::kFileOpen, name);
  }
  // A file of 65535 bytes is still read; one of 65536 gives the message.
  if (size >= kMaxFileSize) {
    std::fclose(f);
    std::string msg(kTooLongFront);
    msg += name;
    msg += kTooLongBack;
    return msg;
  }
  std::string text(static_cast<std::size_t>(size), '\0');
  // Measuring the size left the position at the end of the file.
  std::rewind(f);
  std::size_t got = std::fread(text.data(), 1, text.size(), f);
  std::fclose(f);
  // fread may deliver fewer bytes than were measured; this cuts off the unused zero bytes.
  text.resize(got);
  return text;
}

namespace {

// The eleven memory figures of the running program, in KiB.
std::string memory_report() {
  std::string status;
  read_file("/proc/self/status", status);
  double stack_used = proc_status_kib(status, "VmStk");
  double stack_free = 0;
  rlimit rl{};
  // An unlimited stack, or a failed query, leaves the free figure at 0. With a soft limit of 8 MiB
  // and 132 KiB used it is 8192 - 132 = 8060.
  if (getrlimit(RLIMIT_STACK, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY)
    stack_free = std::max(0.0, static_cast<double>(rl.rlim_cur) / 1024.0 - stack_used);
  struct mallinfo2 mi = mallinfo2();
  struct sysinfo si {};
  double sys_free = 0, sys_total = 0;
  if (sysinfo(&si) == 0) {
    // sysinfo counts memory in blocks of mem_unit bytes; converting to double first keeps the
    // product from overflowing an integer.
    sys_free = static_cast<double>(si.freeram) * si.mem_unit / 1024.0;
    sys_total = static_cast<double>(si.totalram) * si.mem_unit / 1024.0;
  }
  // The values are matched to the placeholders by position, so both lists must change together.
  return format(
      "StackUsed=%12.3 StackFree=%12.3\n"
      "HeapUsed=%12.3 HeapFree=%12.3 HeapTotal=%12.3 HeapMapped=%12.3\n"
      "VirtSize=%12.3 VirtPeak=%12.3 Resident=%12.3\n"
      "SysFree=%12.3 SysTotal=%12.3",
      {stack_used, stack_free, static_cast<double>(mi.uordblks) / 1024.0, static_cast<double>(mi.fordblks) / 1024.0,
       static_cast<double>(mi.arena) / 1024.0, static_cast<double>(mi.hblkhd) / 1024.0,
       proc_status_kib(status, "VmSize"), proc_status_kib(status, "VmPeak"), proc_status_kib(status, "VmRSS"),
       sys_free, sys_total});
}

}  // namespace

void show_storage(const std::string& title) { ui().note(title, memory_report()); }

}  // namespace lumden::shell
