/*
 * Links a fake editor to the shared state by its handle in txt_flag, and works out the answer
 * file's path afresh on each use.
 */
#include "support/answer_window.h"

#include <fstream>

#include "support/temp_dir.h"
#include "terms/shared_state.h"

namespace lumden::testing {
namespace {

// The name is appended with no separator, so work_dir must end in one: "work/" gives
// "work/answer.txt".
std::string answer_path() {
  auto f = app_state().first(fact::work_dir);
  return (f ? f->arg(0).as_str() : std::string()) + "answer.txt";
}

}  // namespace

FakeAnswerWindow::FakeAnswerWindow() {
  set_desktop(&desk);
  window_ = desk.open_editor(EditorKind::answer, "Description", "", std::nullopt);
  app_state().replace_all(t::f(fact::txt_flag, {t::i(window_)}));
}

// The body runs before desk is destroyed, so the installed pointer never dangles.
FakeAnswerWindow::~FakeAnswerWindow() { set_desktop(nullptr); }

std::string FakeAnswerWindow::text() { return desk.editor_text(window_); }
void FakeAnswerWindow::set_text(const std::string& text) { desk.set_editor_text(window_, text); }

void FakeAnswerWindow::close() {
  app_state().retract_all(t::f(fact::txt_flag, {t::i(window_)}));
  desk.close_window(window_);
}

std::string FakeAnswerWindow::answers() const {
  const std::string text = contents(answer_path());
  return text == "<missing>" ? std::string() : text;
}

// The temporary stream truncates the file, or creates it, and closes at once.
void FakeAnswerWindow::clear_answers() const { std::ofstream(answer_path(), std::ios::binary | std::ios::trunc); }

}  // namespace lumden::testing
