/*
 * Plays the user from a queue of answers and logs what the program shows. Each question first
 * takes its answer through next(), then records an event with that answer, and only then turns the
 * text into the result its caller expects. The file dialogs that can ask about replacing a file
 * run in two stages, chosen_name and then replaced, so one call may use up two answers.
 * Constructing an object installs it as the program's port and destroying it leaves no port
 * installed, so two of them should not overlap.
 */
#include "support/scripted_ui.h"

#include <filesystem>
#include <stdexcept>

namespace lumden::testing {

ScriptedUi::ScriptedUi() { set_ui(this); }

ScriptedUi::~ScriptedUi() { set_ui(nullptr); }

// Sets the answer even when it returns false, so that the caller's event shows "<cancel>". A
// scripted "<cancel>" is taken from the queue and does not count as unanswered.
bool ScriptedUi::next(std::string& a) {
  if (answers_.empty()) {
    // A question asked again and again until it gets a valid answer would
    // never end once the script is used up.
    if (++unanswered_ >= kMaxUnanswered) throw std::runtime_error("the script ran out of answers");
    a = "<cancel>";
    return false;
  }
  a = answers_.front();
  answers_.pop_front();
  return a != "<cancel>";
}

std::string ScriptedUi::messages() const { return messages_; }

std::string ScriptedUi::transcript() const {
  std::string out;
  for (const UiEvent& e : events_) {
    if (e.kind == "message") {
      out += e.text;
      continue;
    }
    // Message text is copied as it stands and may end in the middle of a line; an event of another
    // kind still starts on a line of its own.
    if (!out.empty() && out.back() != '\n') out += '\n';
    out += "[" + e.kind + "] " + e.title;
    if (!e.text.empty()) out += " | " + e.text;
    if (!e.answer.empty()) out += " -> " + e.answer;
    out += '\n';
  }
  return out;
}

void ScriptedUi::note(const std::string& title, const std::string& text) { events_.push_back({"note", title, text, ""}); }

void ScriptedUi::error(const std::string& title, const std::string& text) {
  events_.push_back({"error", title, text, ""});
}

bool ScriptedUi::yes_no(const std::string& title, const std::string& text) {
  std::string a;
  bool ok = next(a);
  events_.push_back({"yes_no", title, text, a});
  // Any answer other than "yes" counts as no, a misspelt one too.
  return ok && a == "yes";
}

namespace {
// Gives the position an answer stands for, or -1. With three items "#2" gives 2 and "#3" gives -1.
// An answer of "#" and more is never compared with the texts, while a lone "#" is. Of equal texts
// the first wins.
int pick(const std::string& a, const std::vector<std::string>& items) {
  if (a.size() > 1 && a[0] == '#') {
    int k = std::stoi(a.substr(1));
    return k >= 0 && static_cast<std::size_t>(k) < items.size() ? k : -1;
  }
  for (std::size_t k = 0; k < items.size(); ++k)
    if (items[k] == a) return static_cast<int>(k);
  return -1;
}

std::string file_dialog_detail(const std::string& start, const std::vector<FileFilter>& filters) {
  std::string d = start + " |";
  for (const FileFilter& f : filters) d += " " + f.pattern;
  return d;
}
}  // namespace

int ScriptedUi::ask_buttons(const std::string& title, const std::string& text,
                            const std::vector<std::string>& buttons) {
  std::string a;
  bool ok = next(a);
  events_.push_back({"buttons", title, text, a});
  return ok ? pick(a, buttons) : -1;
}

std::optional<std::string> ScriptedUi::ask_string(const std::string& title, const std::string& prompt,
                                                  const std::string& initial) {
  std::string a;
  bool ok = next(a);
  events_.push_back({"ask", title, prompt + (initial.empty() ? "" : " [" + initial + "]"), a});
  if (!ok) return std::nullopt;
  // An empty answer is a string the user entered, unlike the nullopt of a cancelled question.
  return a;
}

std::optional<ListChoice> ScriptedUi::select_from_list(const std::string& title, const std::vector<std::string>& items,
                                                       int preselected) {
  std::string a;
  bool ok = next(a);
  std::string shown;
  for (const std::string& i : items) shown += (shown.empty() ? "" : "; ") + i;
  events_.push_back({"list", title, shown, a, "#" + std::to_string(preselected)});
  if (!ok) return std::nullopt;
  int k = pick(a, items);
  // An answer that fits no entry looks like a cancel to the caller, but the event keeps the
  // answer, which helps to find a mistyped script.
  if (k < 0) return std::nullopt;
  return ListChoice{items[static_cast<std::size_t>(k)], k};
}

std::string ScriptedUi::open_file_name(const std::string& title, const std::vector<FileFilter>& filters,
                                       const std::string& start) {
  std::string a;
  bool ok = next(a);
  events_.push_back({"open", title, "", a, file_dialog_detail(start, filters)});
  return ok ? a : std::string();
}

std::vector<std::string> ScriptedUi::open_file_names(const std::string& title, const std::vector<FileFilter>& filters,
                                                     const std::string& start) {
  std::string a;
  bool ok = next(a);
  events_.push_back({"open_many", title, "", a, file_dialog_detail(start, filters)});
  std::vector<std::string> out;
  if (!ok) return out;
  std::size_t p = 0;
  // "a;b" gives two names, and "a;" gives "a" and an empty one, because p may equal the size. An
  // empty answer gives no names at all.
  while (p <= a.size() && !a.empty()) {
    std::size_t e = a.find(';', p);
    out.push_back(a.substr(p, e == std::string::npos ? std::string::npos : e - p));
    if (e == std::string::npos) break;
    p = e + 1;
  }
  return out;
}

std::string ScriptedUi::save_file_name(const std::string& title, const std::vector<FileFilter>& filters,
                                       const std::string& start) {
  return chosen_name("save", title, filters, start);
}

std::string ScriptedUi::new_file_name(const std::string& title, const std::vector<FileFilter>& filters,
                                      const std::string& start) {
  // The empty RefusedName exempts no name, so an existing file always brings up the question.
  return replaced(title, chosen_name("new", title, filters, start), {});
}

std::string ScriptedUi::save_file_name_refusing(const std::string& title, const std::vector<FileFilter>& filters,
                                                const std::string& start, const RefusedName& refused) {
  return replaced(title, chosen_name("save", title, filters, start), refused);
}

std::string ScriptedUi::new_file_name_refusing(const std::string& title, const std::vector<FileFilter>& filters,
                                               const std::string& start, const RefusedName& refused) {
  return replaced(title, chosen_name("new", title, filters, start), refused);
}

std::string ScriptedUi::chosen_name(const std::string& kind, const std::string& title,
                                    const std::vector<FileFilter>& filters, const std::string& start) {
  std::string a;
  bool ok = next(a);
  if (kind == "new" && ok && !a.empty() && !filters.empty()) {
    const std::string& pattern = filters.front().pattern;
    std::size_t slash = a.find_last_of('/');
    std::size_t dot = a.find_last_of('.');
    // A dot counts only after the last slash: "v1.2/notes" has no extension.
    bool has_ext = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    // Only a plain "*.ext" pattern supplies an extension: with "*.scp" the name "notes" becomes
    // "notes.scp", while "*.*" adds nothing. The event below records the completed name.
    if (!has_ext && pattern.rfind("*.", 0) == 0 && pattern.find_first_of("*?", 2) == std::string::npos)
      a += pattern.substr(1);
  }
  if (kind == "new")
    events_.push_back({kind, title, "", a});
  else
    events_.push_back({kind, title, "", a, file_dialog_detail(start, filters)});
  return ok ? a : std::string();
}

std::string ScriptedUi::replaced(const std::string& title, const std::string& name, const RefusedName& refused) {
  // These names go back without a question and without using an answer; a refused one is left for
  // the caller to deal with.
  if (name.empty() || !std::filesystem::exists(name) || (refused && refused(name))) return name;
  std::string reply;
  bool answered = next(reply);
  events_.push_back({"replace", title, name + " already exists. Replace it?", reply});
  return answered && reply == "yes" ? name : std::string();
}

void ScriptedUi::message(const std::string& text) {
  messages_ += text;
  // Consecutive messages merge into one event, so a test sees the same log however the program
  // splits its text.
  if (!events_.empty() && events_.back().kind == "message")
    events_.back().text += text;
  else
    events_.push_back({"message", "", text, ""});
}

// The message events stay in the log; forget() drops those.
void ScriptedUi::clear_messages() { messages_.clear(); }

void ScriptedUi::beep() { events_.push_back({"beep", "", "", ""}); }

void ScriptedUi::process_events() { ++process_events_calls_; }

UiPort::TimerId ScriptedUi::start_timer(int, std::function<void()> callback) {
  timers_.push_back({next_timer_, std::move(callback)});
  return next_timer_++;
}

void ScriptedUi::stop_timer(TimerId id) {
  std::erase_if(timers_, [&](const Timer& t) { return t.id == id; });
}

void ScriptedUi::fire_timers() {
  // A callback may start or stop timers, which would upset a loop over timers_ itself. With the
  // copy, a timer started here waits for the next call, and one stopped by an earlier callback
  // still fires this time.
  auto copy = timers_;
  for (auto& t : copy) t.callback();
}

}  // namespace lumden::testing
