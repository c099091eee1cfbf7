#include "reactions/trace.h"

#include "inference/prove.h"
#include "inference/trace_dialog.h"
#include "runtime/output.h"
#include "terms/shared_state.h"

namespace lumden::reactions {

namespace {

bool trace_on() { return dialogue_state().exists(fact::trace_flag); }

}  // namespace

std::string trace_comm(const Term& sent) {
  if (!trace_on()) return "";
  // showtrace1 writes its line on the screen itself and waits for the
  // Trace dialog; the guard brings back the device the command had.
  WriteTo screen(Stream::screen);
  return inference::showtrace1(sent, "Try: ");
}

void trace_comm1(const std::string& prefix, const std::string& text) {
  if (!trace_on()) return;
  {
    WriteTo screen(Stream::screen);
    out("\n" + prefix + text);
  }
  inference::dlg_continue_Create1();
}

}  // namespace lumden::reactions
