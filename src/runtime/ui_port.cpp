/*
 * Holds the one current port and falls back to a silent one while none is set.
 */
#include "runtime/ui_port.h"

#include <cstdio>

namespace lumden {

void SilentUi::note(const std::string& title, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
}
void SilentUi::error(const std::string& title, const std::string& text) { note(title, text); }
void SilentUi::message(const std::string& text) { std::fputs(text.c_str(), stderr); }

namespace {

UiPort* current = nullptr;

}  // namespace

UiPort& ui() {
  static SilentUi silent;
  return current ? *current : silent;
}

// Not owned, so the port must outlive its use; null restores the silent one.
void set_ui(UiPort* port) { current = port; }

}  // namespace lumden
