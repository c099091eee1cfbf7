/*
 * Stands in for the desktop by keeping editor windows in a map by handle and the main window, bars
 * and dialogs in plain members. The program's calls change that state and mostly add a log line,
 * while a test plays the user through calls such as type, resize and close_by_user. Changes to an
 * open editor's text end in changed, which tells the test's callback once the new text is stored.
 * Editors and dialogs draw handles from one rising counter that starts above the fixed handles, so
 * a handle tells which window is meant. Calls that look up an editor by an unknown handle do
 * nothing or return an empty result.
 */
#include "support/fake_desktop.h"

#include <algorithm>
#include <stdexcept>

namespace lumden::testing {
namespace {

const char* kind_name(EditorKind k) {
  switch (k) {
    case EditorKind::command: return "command";
    case EditorKind::answer: return "answer";
    case EditorKind::record_text: return "record_text";
    case EditorKind::editor: return "editor";
    case EditorKind::plain: return "plain";
  }
  return "?";
}

std::string rect_text(const Rect& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

}  // namespace

FakeDesktop::FakeDesktop() = default;
FakeDesktop::~FakeDesktop() = default;

Rect FakeDesktop::default_place(EditorKind kind) {
  switch (kind) {
    case EditorKind::record_text: return {10, 35, 502, 400};
    case EditorKind::answer: return {522, 35, 1014, 400};
    case EditorKind::command: return {394, 400, 1024, 660};
    case EditorKind::editor:
    case EditorKind::plain: return {13, 1, 1011, 630};
  }
  return {};
}

const FakeDesktop::Window* FakeDesktop::window(WinHandle w) const {
  auto it = windows_.find(w);
  return it == windows_.end() ? nullptr : &it->second;
}

// Handles only rise and the map is walked in their order, so the last match is the newest window.
WinHandle FakeDesktop::find(EditorKind kind) const {
  WinHandle found = 0;
  for (const auto& [h, win] : windows_)
    if (win.kind == kind) found = h;
  return found;
}

void FakeDesktop::resize(WinHandle w, const Rect& client) {
  auto it = windows_.find(w);
  if (it != windows_.end()) it->second.client = client;
}

// Callers check the handle first, because the index operator would create an empty window for an
// unknown one. The callback gets a reference to the stored text, so it must not use it after
// closing the window, and setting the text from inside the callback comes back in here.
void FakeDesktop::changed(WinHandle w) {
  if (on_text_change) on_text_change(w, windows_[w].text);
}

// The first editor gets handle 10 if no dialog was opened before it. The caret starts at 1, and
// on_text_change is not called for the opening text.
WinHandle FakeDesktop::open_editor(EditorKind kind, const std::string& title, const std::string& text,
                                   const std::optional<Rect>& place) {
  WinHandle h = next_++;
  Window win;
  win.kind = kind;
  win.title = title;
  win.text = text;
  win.client = place ? *place : default_place(kind);
  win.placed = place.has_value();
  windows_[h] = win;
  note("open_editor " + std::to_string(h) + " " + kind_name(kind) + " " + title +
       (place ? " at " + rect_text(*place) : ""));
  return h;
}

std::string FakeDesktop::editor_text(WinHandle w) {
  auto it = windows_.find(w);
  return it == windows_.end() ? std::string() : it->second.text;
}

void FakeDesktop::set_editor_text(WinHandle w, const std::string& text) {
  auto it = windows_.find(w);
  if (it == windows_.end()) return;
  it->second.text = text;
  // Positions count from 1 and the last one is just after the text, so abc puts the caret at 4.
  // Appending, by contrast, leaves the caret where it was.
  it->second.caret = static_cast<int>(text.size()) + 1;
  note("set_text " + std::to_string(w));
  changed(w);
}

void FakeDesktop::append_editor_text(WinHandle w, const std::string& text) {
  auto it = windows_.find(w);
  if (it == windows_.end()) return;
  it->second.text += text;
  note("append_text " + std::to_string(w));
  changed(w);
}

int FakeDesktop::caret(WinHandle w) {
  auto it = windows_.find(w);
  return it == windows_.end() ? 0 : it->second.caret;
}

void FakeDesktop::set_caret(WinHandle w, int position) {
  auto it = windows_.find(w);
  if (it == windows_.end()) return;
  int last = static_cast<int>(it->second.text.size()) + 1;
  // With the text abc, 9 becomes 4 and 0 becomes 1; in an empty window the only position is 1.
  it->second.caret = std::clamp(position, 1, last);
}

void FakeDesktop::focus(WinHandle w) { note("focus " + std::to_string(w)); }

void FakeDesktop::close_window(WinHandle w) {
  // Only a window that was there is logged, so closing it twice leaves one line.
  if (windows_.erase(w)) note("close_window " + std::to_string(w));
}

namespace {
const char* action_name(EditAction a) {
  switch (a) {
    case EditAction::undo: return "undo";
    case EditAction::redo: return "redo";
    case EditAction::cut: return "cut";
    case EditAction::copy: return "copy";
    case EditAction::paste: return "paste";
    case EditAction::delete_selection: return "delete";
    case EditAction::search: return "search";
    case EditAction::search_again: return "search_again";
    case EditAction::replace: return "replace";
    case EditAction::goto_line: return "goto_line";
    case EditAction::goto_position: return "goto_position";
  }
  return "?";
}
}  // namespace

// This is what sets the modified mark. Text set or appended by the program leaves the mark alone,
// so it does not by itself make close_by_user hold a window open.
void FakeDesktop::type(WinHandle w, const std::string& text) {
  auto it = windows_.find(w);
  if (it == windows_.end()) return;
  it->second.text = text;
  it->second.modified = true;
  changed(w);
}

void FakeDesktop::edit_action(WinHandle w, EditAction a) {
  note("edit " + std::to_string(w) + " " + action_name(a));
}

void FakeDesktop::set_editor_font(WinHandle w, const std::string& font) {
  auto it = windows_.find(w);
  if (it != windows_.end()) it->second.font = font;
}

// The dialog is logged even when it is cancelled or the window is unknown. The answer is not used
// up, so it serves later calls until the test changes it.
std::optional<std::string> FakeDesktop::choose_editor_font(WinHandle w) {
  note("font_dialog " + std::to_string(w));
  auto it = windows_.find(w);
  if (it == windows_.end() || !font_dialog_answer) return std::nullopt;
  it->second.font = *font_dialog_answer;
  return font_dialog_answer;
}

bool FakeDesktop::close_by_user(WinHandle w) {
  auto it = windows_.find(w);
  if (it == windows_.end()) return false;
  // Both conditions are needed to refuse: an unmodified window closes even with keep_on_close set.
  if (it->second.modified && keep_on_close) return false;
  close_window(w);
  return true;
}

void FakeDesktop::clear_modified(WinHandle w) {
  auto it = windows_.find(w);
  if (it != windows_.end()) it->second.modified = false;
}

void FakeDesktop::put_clipboard(const std::string& text) { clipboard_ = text; }

std::vector<WinHandle> FakeDesktop::open_editors() {
  std::vector<WinHandle> hs;
  for (const auto& [h, win] : windows_) hs.push_back(h);
  return hs;
}

std::optional<Rect> FakeDesktop::outer_rect(WinHandle w) {
  switch (w) {
    case kMain: return state_ == WinState::maximised ? Rect{0, 0, 1024, 768} : normal_outer_;
    case kToolBar: return bars_ ? std::optional<Rect>(Rect{0, 0, 1024, 30}) : std::nullopt;
    case kHelpLine: return bars_ ? std::optional<Rect>(Rect{0, 670, 1024, 690}) : std::nullopt;
    case kMessages: return messages_ ? std::optional<Rect>(Rect{0, 460, 1024, 660}) : std::nullopt;
    default: break;
  }
  // A closed dialog has handle 0, so the second test keeps a query for window 0 from matching it.
  if (w == command_dialog_ && w) return Rect{10, 410, 300, 440};
  if (w == trace_dialog_ && w) return Rect{10, 410, 300, 440};
  if (auto* win = window(w)) {
    Rect c = win->client;
    // The frame adds 4 pixels at the sides and bottom and 24 on top: a record_text window at its
    // default place, (10,35,502,400), has the outer rectangle (6,11,506,404).
    return Rect{c.left - 4, c.top - 24, c.right + 4, c.bottom + 4};
  }
  return std::nullopt;
}

std::optional<Rect> FakeDesktop::client_rect(WinHandle w) {
  if (w == kMain) {
    if (state_ == WinState::maximised) return Rect{0, 0, 1024, 700};
    // The starting rectangle (100,100,708,558) is 608 by 458, which gives a client rectangle of
    // (0,0,600,400).
    return Rect{0, 0, normal_outer_.right - normal_outer_.left - 8, normal_outer_.bottom - normal_outer_.top - 58};
  }
  if (auto* win = window(w)) return win->client;
  auto outer = outer_rect(w);
  if (!outer) return std::nullopt;
  // Bars, the message window and dialogs have no border, so this is the outer rectangle moved to
  // (0,0): the help line gives (0,0,1024,20). Editors were answered above with their stored client
  // rectangle, which keeps its position.
  return Rect{0, 0, outer->right - outer->left, outer->bottom - outer->top};
}

void FakeDesktop::create_bars() {
  bars_ = true;
  note("create_bars");
}

void FakeDesktop::create_message_window() {
  messages_ = true;
  note("create_message_window");
}

void FakeDesktop::set_main_title(const std::string& title) {
  title_ = title;
  note("set_main_title " + title);
}

void FakeDesktop::set_main_state(WinState state) {
  state_ = state;
  note(std::string("set_main_state ") +
       (state == WinState::maximised ? "maximised" : state == WinState::minimised ? "minimised" : "normal"));
}

// Sets the normal rectangle whatever the state is. A maximised window keeps its fixed size, and
// the new place shows once the state changes.
void FakeDesktop::move_main(const Rect& outer) {
  normal_outer_ = outer;
  note("move_main " + rect_text(outer));
}

void FakeDesktop::close_main_window() {
  main_closed_ = true;
  note("close_main_window");
}

// Only disabled titles are kept, so a menu that was not mentioned counts as enabled, and so does
// an unknown title.
void FakeDesktop::enable_menu(const std::string& title, bool on) {
  if (on)
    disabled_menus_.erase(title);
  else
    disabled_menus_.insert(title);
  note(std::string(on ? "enable_menu " : "disable_menu ") + title);
}

void FakeDesktop::check_menu_item(int id, bool on) {
  if (on)
    checked_.insert(id);
  else
    checked_.erase(id);
  note(std::string(on ? "check " : "uncheck ") + std::to_string(id));
}

WinHandle FakeDesktop::open_command_dialog() {
  // A fresh handle for each opening means one kept from a closed dialog does not match the next.
  command_dialog_ = next_++;
  note("open_command_dialog " + std::to_string(command_dialog_));
  return command_dialog_;
}

void FakeDesktop::place_command_dialog() {
  if (command_dialog_) note(std::string("place_command_dialog ") + (state_ == WinState::maximised ? "maximised" : "normal"));
}

void FakeDesktop::close_command_dialog() {
  if (!command_dialog_) return;
  note("close_command_dialog");
  command_dialog_ = 0;
}

WinHandle FakeDesktop::open_trace_dialog() {
  trace_dialog_ = next_++;
  note("open_trace_dialog " + std::to_string(trace_dialog_));
  return trace_dialog_;
}

void FakeDesktop::close_trace_dialog() {
  if (!trace_dialog_) return;
  note("close_trace_dialog");
  trace_dialog_ = 0;
}

void FakeDesktop::wait_for_events() {
  ++waits_;
  if (!actions_.empty()) {
    // The action is taken off the queue before it runs, because it may itself lead to another
    // wait, which must go on to the next action and not repeat this one.
    auto action = std::move(actions_.front());
    actions_.pop_front();
    action();
    return;
  }
  if (!when_idle) throw std::logic_error("FakeDesktop: waiting for the user, and no user action is queued");
  when_idle();
}

void FakeDesktop::show_help(const std::string& path) { note("show_help " + path); }

void FakeDesktop::show_about() { note("show_about"); }

void FakeDesktop::open_graph_window() { note("open_graph_window"); }

}  // namespace lumden::testing
