// transcript: runs a notebook text through the real start-up and the
// dialogue, with the scripted user interface and the fake desktop, in a
// temporary program and work directory, and prints what the user would have
// seen, in order. The format of the fixture files and of the transcript is
// described in docs/development.md (Testing with transcripts).
//
//   transcript FILE             prints the transcript of FILE's input
//   transcript --check PATH...  compares each fixture (a file, or every *.txt
//                               of a directory) with its expected part
//   transcript --update PATH... rewrites each fixture's expected part
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "inference/answer_output.h"
#include "inference/trace_dialog.h"
#include "records/record_file.h"
#include "records/storage.h"
#include "runtime/error_messages.h"
#include "runtime/errors.h"
#include "runtime/extdb.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "runtime/term_text.h"
#include "shell/command.h"
#include "shell/menu.h"
#include "shell/record_dialogs.h"
#include "shell/startup.h"
#include "shell/subsystems.h"
#include "shell/windows.h"
#include "support/fake_desktop.h"
#include "support/fake_desktop.h"
#include "support/fake_record_dialogs.h"
#include "support/program_state.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"
#include "terms/shared_state.h"

namespace fs = std::filesystem;
using namespace lumden;

namespace {

// Compared with the whole line, so a line that only begins with this text does not start the
// expected part.
constexpr const char* kExpectedMark = "=== expected";

// What parse_fixture() makes of one fixture file. run() reads all of it but head and the expected
// part, which main() uses to compare or rewrite the file.
struct Fixture {
  std::string head;  // everything before the expected part, verbatim
  std::string input;
  std::vector<std::string> answers;
  std::vector<std::string> trace_actions;
  std::vector<std::pair<std::string, std::string>> facts;  // table, fact text
  // Run in order before the notebook opens: a menu command, a record added
  // from the form, a file shown, a hand-written file, a restart.
  struct Step {
    std::string kind;  // "menu", "add", "show", "write", "restart", "dialog", "type", "describe", "form"
    // The meaning depends on the kind: a path for "show" and "write", the written record for
    // "add", a dialog name and an event for "dialog", a dialog name and the new text for "type",
    // and the editor's text for "describe".
    std::string arg;
    std::string text;  // the file's content for "write"
    // The command id of a "menu" step; other kinds leave it 0.
    int id = 0;
  };
  std::vector<Step> steps;
  std::vector<std::string> shown_after;  // files shown once the notebook has run
  int caret = 1;
  // 0 means that Break is not pressed.
  int break_at = 0;  // the event pass of the notebook's run at which Break is pressed
  // Keeps a fixture without an expected part apart from one whose expected part is empty: --check
  // fails the first whatever it prints.
  bool has_expected = false;
  std::string expected;
};

// A string shorter than the prefix compares unequal, so no length check is needed first.
bool starts_with(const std::string& s, std::string_view p) { return s.compare(0, p.size(), p) == 0; }

// Gives at least one element, and a text that ends in a line feed gives an empty last one: "a\n"
// becomes "a" and "", and "" becomes a single "".
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    std::size_t lf = text.find('\n', start);
    if (lf == std::string::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, lf - start));
    start = lf + 1;
  }
}

// Every line before the mark goes into head as it stands and is also sorted into answers,
// directives or notebook input. Faults in a directive are thrown with the fixture's name in front.
Fixture parse_fixture(const std::string& bytes, const std::string& name) {
  Fixture f;
  std::vector<std::string> lines = split_lines(bytes);
  // Only one empty element goes, so blank lines that really end the file are kept.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();  // the file's last line feed
  std::vector<std::string> input;
  std::size_t i = 0;
  for (; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // Tested before the mark and the other prefixes: the lines of the written file are taken
    // whole, so they may begin with "> ", "@ " or even be the mark itself.
    if (starts_with(line, "@ write ")) {
      // The lines up to "@ end" are the file, each ended by CR LF.
      Fixture::Step step{"write", line.substr(8), "", 0};
      f.head += line + "\n";
      // The loop stops with i on "@ end", and the outer loop's own step then moves past it.
      for (++i; i < lines.size() && lines[i] != "@ end"; ++i) {
        f.head += lines[i] + "\n";
        step.text += lines[i] + "\r\n";
      }
      if (i == lines.size()) throw std::runtime_error(name + ": @ write without @ end");
      f.head += lines[i] + "\n";
      f.steps.push_back(step);
      continue;
    }
    if (line == kExpectedMark) {
      f.has_expected = true;
      // The break skips the loop's own step, so i must be moved here to the first expected line.
      ++i;
      break;
    }
    f.head += line + "\n";
    if (starts_with(line, "> ")) {
      f.answers.push_back(line.substr(2));
    } else if (line == ">") {
      // A lone ">" is an empty answer, not a missing one: it still uses up one question.
      f.answers.push_back("");
    } else if (starts_with(line, "@ ")) {
      std::istringstream words(line.substr(2));
      std::string word;
      words >> word;
      // A remark. It has already gone into head, so --update keeps it.
      if (word == "#") continue;
      if (word == "caret") {
        words >> f.caret;
      } else if (word == "break") {
        // Counts start at 1 because 0 already stands for no break.
        if (!(words >> f.break_at) || f.break_at < 1)
          throw std::runtime_error(name + ": @ break needs a count from 1: " + line);
      } else if (word == "trace") {
        std::string action;
        words >> action;
        // The word is not checked here: run() knows "continue" and "break" and takes any other as
        // closing the trace dialog.
        f.trace_actions.push_back(action);
      } else if (word == "menu") {
        int id = 0;
        if (!(words >> id)) throw std::runtime_error(name + ": @ menu needs a command id: " + line);
        f.steps.push_back({"menu", "", "", id});
      } else if (word == "add" || word == "show") {
        std::string rest;
        std::getline(words, rest);
        // getline leaves the space after the directive word in front of the rest, so one character
        // is dropped. The test for empty is needed because substr(1) of an empty string throws.
        f.steps.push_back({word, rest.empty() ? rest : rest.substr(1), "", 0});
      } else if (word == "restart") {
        f.steps.push_back({"restart", "", "", 0});
      } else if (word == "after") {
        std::string show, rest;
        words >> show;
        std::getline(words, rest);
        // The rest still begins with the separating space, so a size below 2 means that no file
        // name follows.
        if (show != "show" || rest.size() < 2) throw std::runtime_error(name + ": @ after needs show FILE: " + line);
        f.shown_after.push_back(rest.substr(1));
      } else if (word == "dialog" || word == "type" || word == "describe") {
        std::string rest;
        std::getline(words, rest);
        f.steps.push_back({word, rest.empty() ? rest : rest.substr(1), "", 0});
      } else if (word == "form") {
        f.steps.push_back({"form", "", "", 0});
      } else if (word == "fact") {
        std::string table;
        words >> table;
        std::string rest;
        std::getline(words, rest);
        f.facts.emplace_back(table, rest);
      } else {
        // A misspelled directive stops the fixture instead of slipping into the notebook's input.
        throw std::runtime_error(name + ": unknown directive: " + line);
      }
    } else if (starts_with(line, "\\")) {
      // A leading backslash marks plain input, for a line that would otherwise be read as an
      // answer, a directive or the mark: "\> x" gives "> x". An input line that itself begins with
      // a backslash needs two.
      input.push_back(line.substr(1));
    } else {
      input.push_back(line);
    }
  }
  // Line feeds stand only between the lines: "a" and "b" give "a\nb", with none at the end.
  for (std::size_t k = 0; k < input.size(); ++k) f.input += (k ? "\n" : "") + input[k];
  // Here every line gets its line feed, as in the text that run() gives, so the two can be
  // compared byte for byte.
  for (; i < lines.size(); ++i) f.expected += lines[i] + "\n";
  return f;
}

// The scripted port, keeping one timeline with the answer window's changes.
class TranscriptUi : public testing::ScriptedUi {
 public:
  struct Item {
    std::string kind, title, text, answer;
  };
  // What render() prints, in this order. The answer window's changes come from the fake desktop
  // and not from a ScriptedUi call, so they are merged with the dialog events here.
  std::vector<Item> timeline;

  // The text is the window's whole content, so a change that directly follows another replaces it.
  // A dialog or message in between starts a new entry, which shows what the user had on screen at
  // that moment.
  void answer_window_changed(const std::string& text) {
    if (!timeline.empty() && timeline.back().kind == "answer window")
      timeline.back().text = text;
    else
      timeline.push_back({"answer window", "", text, ""});
  }

  // Messages arrive in pieces, so neighbouring ones are joined, where the answer window's text is
  // replaced.
  void message(const std::string& text) override {
    ScriptedUi::message(text);
    if (!timeline.empty() && timeline.back().kind == "message")
      timeline.back().text += text;
    else
      timeline.push_back({"message", "", text, ""});
  }
  void note(const std::string& title, const std::string& text) override {
    // The base class must run first: copy_last() takes the event which that call has just
    // recorded.
    ScriptedUi::note(title, text);
    copy_last();
  }
  void error(const std::string& title, const std::string& text) override {
    ScriptedUi::error(title, text);
    copy_last();
  }
  // Break pressed at the break_at-th time the notebook's run lets events
  // through (counted from GO), as a user clicks it while a run goes on.
  int break_at = 0;
  // The number of event passes made before GO, or -1 while no break is wanted.
  int passes_before_go = -1;
  void process_events() override {
    ScriptedUi::process_events();
    // The equality makes Break fire at a single pass: with 12 passes before GO and break_at 3, it
    // is pressed at the 15th call. The base call stands above so that the present pass is already
    // counted.
    if (passes_before_go >= 0 && process_events_calls() - passes_before_go == break_at) command_break();
  }

  bool yes_no(const std::string& title, const std::string& text) override {
    // The answer is held in a local so that the event, which carries the answer, can be copied
    // before returning.
    bool r = ScriptedUi::yes_no(title, text);
    copy_last();
    return r;
  }
  int ask_buttons(const std::string& title, const std::string& text, const std::vector<std::string>& b) override {
    int r = ScriptedUi::ask_buttons(title, text, b);
    copy_last();
    return r;
  }
  std::optional<std::string> ask_string(const std::string& title, const std::string& prompt,
                                        const std::string& initial) override {
    auto r = ScriptedUi::ask_string(title, prompt, initial);
    copy_last();
    return r;
  }
  std::optional<ListChoice> select_from_list(const std::string& title, const std::vector<std::string>& items,
                                             int pre) override {
    auto r = ScriptedUi::select_from_list(title, items, pre);
    copy_last();
    return r;
  }
  std::string open_file_name(const std::string& title, const std::vector<FileFilter>& f,
                             const std::string& d) override {
    auto r = ScriptedUi::open_file_name(title, f, d);
    copy_last();
    return r;
  }
  std::vector<std::string> open_file_names(const std::string& title, const std::vector<FileFilter>& f,
                                           const std::string& d) override {
    auto r = ScriptedUi::open_file_names(title, f, d);
    copy_last();
    return r;
  }
  std::string save_file_name(const std::string& title, const std::vector<FileFilter>& f,
                             const std::string& d) override {
    auto r = ScriptedUi::save_file_name(title, f, d);
    copy_last();
    return r;
  }
  std::string new_file_name(const std::string& title, const std::vector<FileFilter>& f,
                            const std::string& d) override {
    // This dialog may record several events in one call, so the count beforehand tells where its
    // own begin; copy_last() would lose all but the last.
    std::size_t before = events().size();
    auto r = ScriptedUi::new_file_name(title, f, d);
    copy_from(before);
    return r;
  }
  std::string save_file_name_refusing(const std::string& title, const std::vector<FileFilter>& f,
                                      const std::string& d, const RefusedName& refused) override {
    std::size_t before = events().size();
    auto r = ScriptedUi::save_file_name_refusing(title, f, d, refused);
    copy_from(before);
    return r;
  }
  std::string new_file_name_refusing(const std::string& title, const std::vector<FileFilter>& f,
                                     const std::string& d, const RefusedName& refused) override {
    std::size_t before = events().size();
    auto r = ScriptedUi::new_file_name_refusing(title, f, d, refused);
    copy_from(before);
    return r;
  }
  void beep() override {
    ScriptedUi::beep();
    copy_last();
  }

 private:
  void copy_last() {
    // Needs at least one recorded event, so it may only follow a base call that records one.
    const testing::UiEvent& e = events().back();
    timeline.push_back({e.kind, e.title, e.text, e.answer});
  }
  // The events since `before`: a dialog that asks a question of its own.
  void copy_from(std::size_t before) {
    for (std::size_t i = before; i < events().size(); ++i) {
      const testing::UiEvent& e = events()[i];
      timeline.push_back({e.kind, e.title, e.text, e.answer});
    }
  }
};

// The "|" before each line keeps shown text apart from the "--- " headers, even if the text itself
// begins with dashes. An empty text still prints one bare "|", so callers pass with_text false to
// have the header alone.
void block(std::string& out, const std::string& header, const std::string& text, bool with_text = true) {
  out += "--- " + header + "\n";
  if (!with_text) return;
  for (const std::string& line : split_lines(text)) out += "|" + line + "\n";
}

// The record dialogs by the names the fixtures use.
RecordDialogKind dialog_kind(const std::string& name) {
  if (name == "template") return RecordDialogKind::templ;
  if (name == "browse") return RecordDialogKind::browse;
  if (name == "add") return RecordDialogKind::add;
  // Within a step this ends the script, and the message appears in the transcript as a driver
  // error.
  throw std::runtime_error("unknown record dialog " + name);
}

RecordEvent dialog_event(const std::string& name) {
  // "mark" and "check" are different events: "check" is the click on the check box, for which
  // run() first turns the box over.
  static const std::vector<std::pair<std::string, RecordEvent>> events = {
      {"ok", RecordEvent::ok},         {"cancel", RecordEvent::cancel}, {"close", RecordEvent::close_request},
      {"update", RecordEvent::update}, {"delete", RecordEvent::del},    {"up", RecordEvent::up},
      {"down", RecordEvent::down},     {"home", RecordEvent::home},     {"end", RecordEvent::end},
      {"mark", RecordEvent::mark},     {"check", RecordEvent::mark_check}, {"text", RecordEvent::text},
      {"add", RecordEvent::add},       {"form", RecordEvent::form}};
  for (const auto& [n, e] : events)
    if (n == name) return e;
  throw std::runtime_error("unknown record dialog event " + name);
}

// The open record dialogs with their type field and check box, and the
// description editor's text.
std::string record_form_text(testing::FakeDesktop& desk) {
  std::string text;
  // The order is fixed, so the text does not depend on which dialog was opened first.
  for (const char* name : {"template", "browse", "add"}) {
    RecordDialogView* v = record_dialog_view(dialog_kind(name));
    if (!v) continue;
    text += std::string(name) + ": type \"" + v->type_text() + "\"";
    // The template dialog's line has no check mark. For the others a line reads like: browse: type
    // "car" [x]
    if (dialog_kind(name) != RecordDialogKind::templ) text += v->mark_checked() ? " [x]" : " [ ]";
    text += "\n";
  }
  if (WinHandle w = inference::answer_window()) text += desk.editor_text(w);
  // block() would print an extra "|" line for a final line feed.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

std::string render(const TranscriptUi& ui) {
  std::string out;
  for (const auto& item : ui.timeline) {
    if (item.kind == "message") {
      block(out, "messages", item.text);
    } else if (item.kind == "answer window") {
      block(out, "answer window", item.text);
    } else if (item.kind == "beep") {
      block(out, "beep", "", false);
    } else if (item.kind == "restart") {
      block(out, "restart", "", false);
    } else if (item.kind == "title") {
      block(out, "title: " + item.title, "", false);
    } else if (item.kind == "file") {
      std::string text = item.text;
      if (!text.empty() && text.back() == '\n') text.pop_back();
      block(out, "file: " + item.title, text);
    } else if (item.kind == "run error") {
      block(out, "run error", item.text);
    } else if (item.kind == "form") {
      // With no dialog or editor text to show, only the header is printed.
      block(out, "record dialogs", item.text, !item.text.empty());
    } else {
      // The dialogs end up here, for example "yes_no: Title -> answer", where the kind is the one
      // the scripted interface recorded. The arrow is left out when there is no answer.
      std::string header = item.kind + ": " + item.title;
      if (!item.answer.empty()) header += " -> " + item.answer;
      block(out, header, item.text, !item.text.empty());
    }
  }
  return out;
}

fs::path data_dir() {
  // The environment variable wins over the source tree's own data directory.
  if (const char* d = std::getenv("LUMDEN_DATA")) return d;
  return fs::path(LUMDEN_SOURCE_DIR) / "data";
}

// A byte the fixture cannot hold as it is, as \xNN; a carriage return as \r.
std::string visible(std::string_view bytes) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string out;
  // The bytes are read as unsigned: as negative values, those from 0x80 up would pass the test for
  // control characters and be escaped too.
  for (unsigned char c : bytes) {
    if (c == '\r') {
      out += "\\r";
    } else if (c < 32 && c != '\n') {
      out += "\\x";
      // The high half of the byte comes first: 0x1F gives 1 and 15, written \x1F. A tab becomes
      // \x09, and a line feed stays as it is.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// The chains and trees of a record file, in their order, with every term
// and key.
std::string dump_record_file(const std::string& path) {
  // Checked before the open, so a missing file gives a plain note in the transcript.
  if (!fs::exists(path)) return "(no file)\n";
  std::string out;
  extdb::open(DbSelector::tmp, path, Place::in_file);
  for (const std::string& chain : extdb::chain_names(DbSelector::tmp)) {
    out += "chain " + chain + "\n";
    // Terms are read back by type, and the chain's name decides which: the three known chains have
    // their own types and any other chain is read as integers.
    const char* type = chain == records::kGeneral         ? "rec"
                       : chain == records::kTemplatesChain ? "prnams"
                       : chain == records::kRefnums        ? "refnum"
                                                          : "integer";
    extdb::chain_terms(DbSelector::tmp, chain, TypeRef::parse(type), [&](const Term& term, Ref ref) {
      out += "  " + ref_text(ref) + " " + visible(term_text(term)) + "\n";
      return false;
    });
  }
  for (const std::string& tree : extdb::bt_names(DbSelector::tmp)) {
    BtSelector bt = extdb::bt_open(DbSelector::tmp, tree);
    out += "tree " + tree + " (" + std::to_string(extdb::bt_keylen(DbSelector::tmp, bt)) + ")\n";
    records::bt_keys(DbSelector::tmp, bt, [&](const std::string& key, Ref ref) {
      out += "  \"" + visible(key) + "\" " + ref_text(ref) + "\n";
      return false;
    });
    extdb::bt_close(DbSelector::tmp, bt);
  }
  // The tmp selector is used again for the next file shown, so the file is closed before
  // returning.
  extdb::close(DbSelector::tmp);
  return out;
}

// What a file of the program directory holds: a record file by its chains
// and trees, any other file as its text.
std::string show_file(const fs::path& dir, const std::string& name) {
  std::string path = (dir / name).string();
  // Only the extension decides which form is tried first.
  if (fs::path(name).extension() == ".dba") {
    try {
      return dump_record_file(path);
    } catch (const RunError&) {
      // Not a database: shown as its text.
    }
  }
  std::string text;
  // The same words as for a missing record file, so a fixture can show that a file of either kind
  // was not made.
  if (!read_file(path, text)) return "(no file)\n";
  return visible(text);
}

// The Add dialog's OK for a record written "TYPE | name=value | ...": the
// values go on the form and the record is added with the file open.
void add_record(const std::string& written) {
  // The form is shared state: values left from an earlier record would otherwise be added with
  // this one.
  rec_form().clear_all();
  std::vector<std::string> parts;
  for (std::size_t p = 0;;) {
    std::size_t e = written.find(" | ", p);
    parts.push_back(written.substr(p, e == std::string::npos ? std::string::npos : e - p));
    if (e == std::string::npos) break;
    // Steps over the three characters of " | ". The text "car | colour=red | year=1990" gives
    // "car", "colour=red" and "year=1990"; the first part is the type.
    p = e + 3;
  }
  rec_form().assertz(t::f(fact::type, {t::s(parts.front())}));
  for (std::size_t k = 1; k < parts.size(); ++k) {
    // Only the first "=" divides, so a value may contain others: "note=a=b" gives the name "note"
    // and the value "a=b".
    std::size_t eq = parts[k].find('=');
    rec_form().assertz(t::f(fact::value, {t::s(parts[k].substr(0, eq)), t::s(parts[k].substr(eq + 1))}));
  }
  // The record file must be open while add_rec() runs. A RunError from here is caught by run(),
  // which notes it and goes on with the next step.
  records::OpenRecordFile file;
  records::add_rec();
  file.close();
}

// Runs the fixture in a fresh program directory and gives its transcript.
std::string run(const Fixture& f) {
  testing::TempDir tmp;
  const fs::path dir = tmp.path();
  // The data files as shipped, the semantics among them: a fixture reads its
  // sentences as the user's program does (one that needs other semantics
  // writes its own "sem.kbo" and restarts).
  for (const char* data : {"sarvel.err", "import.cfg", "sem.kbo"}) fs::copy_file(data_dir() / data, dir / data);
  // The dictionary the build generated beside the program.
  for (const char* dic : {"fdic.prt", "fdic.dic", "alphab.dic"}) fs::copy_file(testing::program_file(dic), dir / dic);
  // Declared after tmp and so destroyed before it: the process leaves the directory before the
  // TempDir object goes.
  testing::InDirectory in_dir(tmp.path());

  std::string out;
  {
    TranscriptUi ui;
    testing::FakeDesktop desk;
    // The fakes are set before the reset and start-up, which may already use them. They are locals
    // of this block, so both pointers are set back to null before it ends.
    set_desktop(&desk);
    testing::FakeRecordDesk record_desk;
    set_record_dialog_views(&record_desk);
    testing::reset_program();
    install_subsystems();
    // Answers name files in the temporary directory as <dir>/.
    for (std::string a : f.answers) {
      // The six characters of "<dir>/" give way to the directory's path, slash included. The
      // reverse is done on the finished transcript, so fixtures do not depend on the directory's
      // name.
      for (std::size_t at; (at = a.find("<dir>/")) != std::string::npos;) a.replace(at, 6, tmp.path());
      ui.answer(a);
    }
    for (const std::string& action : f.trace_actions) {
      // The actions are queued before the program starts, in the order of the fixture.
      if (action == "continue")
        desk.queue_user_action(inference::trace_continue);
      else if (action == "break")
        desk.queue_user_action(inference::trace_break);
      else
        desk.queue_user_action([&desk] {
          desk.close_trace_dialog();
          inference::trace_dialog_closed();
        });
    }
    // The same closing as the last kind of queued action, run whenever the fake desktop calls
    // when_idle.
    desk.when_idle = [&desk] {
      desk.close_trace_dialog();
      inference::trace_dialog_closed();
    };

    start_up();
    for (const auto& [table, fact] : f.facts) {
      // Only these four tables can be filled from a fixture. The facts go in after start_up(), so
      // they add to what it has loaded.
      FactDb* db = table == "dialogue_state" ? &dialogue_state()
                   : table == "app_state"    ? &app_state()
                   : table == "screen_cfg"   ? &screen_cfg()
                   : table == "semantics"    ? &semantics()
                                             : nullptr;
      if (!db) throw std::runtime_error("unknown table " + table);
      ConsultResult r = db->consult_text(fact, "@ fact");
      // The first problem ends the run. This is outside the try below, so it leaves run()
      // altogether and only the error text is printed, without a transcript.
      for (const auto& p : r.problems) throw std::runtime_error(p.text());
    }
    // A fixture of steps alone does not open the notebook.
    const bool notebook = f.steps.empty() || !f.input.empty();
    WinHandle cw = 0;
    std::string failure;  // what stopped the script, shown after what it recorded
    // The title from start-up is the starting point, so only changes made by the steps are
    // recorded.
    std::string title = desk.main_title();
    try {
      for (const Fixture::Step& step : f.steps) {
        if (step.kind == "menu") {
          menu_command(step.id);
        } else if (step.kind == "add") {
          try {
            add_record(step.arg);
          } catch (const RunError& e) {
            // A run error while adding is an outcome that a fixture may expect, so the script goes
            // on. Other exceptions go to the outer handler and end it.
            ui.timeline.push_back({"run error", "", error_text(e), ""});
          }
        } else if (step.kind == "show") {
          ui.timeline.push_back({"file", step.arg, show_file(dir, step.arg), ""});
        } else if (step.kind == "write") {
          fs::create_directories((dir / step.arg).parent_path());
          // The stream is a temporary, closed at the end of the statement, so the next step finds
          // the file complete. Binary mode keeps the CR LF line ends as parsed.
          std::ofstream(dir / step.arg, std::ios::binary) << step.text;
        } else if (step.kind == "dialog") {
          std::istringstream words(step.arg);
          std::string kind, event;
          words >> kind >> event;
          // A click on the check box ticks it before the dialog hears of it.
          RecordDialogView* v = record_dialog_view(dialog_kind(kind));
          // Only "check" turns the box over, and only while the dialog is open; the event itself
          // is sent in either case.
          if (v && dialog_event(event) == RecordEvent::mark_check) v->set_mark_checked(!v->mark_checked());
          record_dialog_event(dialog_kind(kind), dialog_event(event));
        } else if (step.kind == "type") {
          std::istringstream words(step.arg);
          std::string kind;
          words >> kind;
          RecordDialogView* v = record_dialog_view(dialog_kind(kind));
          if (!v) throw std::runtime_error("no open " + kind + " dialog");
          std::string rest;
          std::getline(words, rest);
          v->set_type_text(rest.empty() ? rest : rest.substr(1));
        } else if (step.kind == "describe") {
          WinHandle w = inference::answer_window();
          if (!w) throw std::runtime_error("no description editor");
          std::string text = step.arg;
          // A step is a single line, so a line feed is written as a backslash and an n: "a\nb" in
          // the fixture becomes two lines in the editor.
          for (std::size_t at; (at = text.find("\\n")) != std::string::npos;) text.replace(at, 2, "\n");
          desk.set_editor_text(w, text);
        } else if (step.kind == "form") {
          ui.timeline.push_back({"form", "", record_form_text(desk), ""});
        } else if (step.kind == "restart") {
          // The old program is closed and its state emptied before the subsystems are installed
          // and started again. The directory is kept, so files from earlier "write" steps are read
          // by the new start-up.
          close_record_dialogs();
          shut_down();
          reset_all_state();
          install_subsystems();
          start_up();
          ui.timeline.push_back({"restart", "", "", ""});
        }
        // Looked at after every step, so a title entry follows directly after the step that caused
        // it.
        if (desk.main_title() != title) {
          title = desk.main_title();
          ui.timeline.push_back({"title", title, "", ""});
        }
      }
    } catch (const std::exception& e) {
      // The remaining steps and the notebook are skipped, but what was recorded so far is still
      // printed, with this message after it.
      failure = e.what();
    }
    if (notebook && failure.empty()) {
      run_notebook();
      WinHandle answer = inference::answer_window();
      // The fake desktop reports every window, and only the answer window belongs in the
      // transcript; the input put into the command window below is left out. The handle is taken
      // after run_notebook(), once the windows are open.
      desk.on_text_change = [&ui, answer](WinHandle w, const std::string& text) {
        if (w == answer) ui.answer_window_changed(text);
      };
      cw = command_window();
      desk.set_editor_text(cw, f.input);
      desk.set_caret(cw, f.caret);
      ui.break_at = f.break_at;
      // Taken just before GO, so the event passes of start-up and of the steps do not count
      // towards the break.
      ui.passes_before_go = f.break_at > 0 ? ui.process_events_calls() : -1;
      try {
        command_go();
      } catch (const std::exception& e) {
        // A failed run does not end the fixture: the files asked for with "@ after show" are still
        // shown.
        failure = e.what();
      }
      for (const std::string& name : f.shown_after) ui.timeline.push_back({"file", name, show_file(dir, name), ""});
    }

    out = render(ui);
    if (!failure.empty()) out += "--- driver error: " + failure + "\n";
    // The temporary directory differs from run to run: show it as <dir>/.
    for (std::size_t at; (at = out.find(tmp.path())) != std::string::npos;) out.replace(at, tmp.path().size(), "<dir>/");
    if (notebook) out += "--- caret " + std::to_string(desk.caret(cw)) + "\n";
    std::string answers;
    if (read_file((dir / "answer.txt").string(), answers)) block(out, "answer.txt", answers);
    // Printed only when not zero. A question without an answer, or an answer no question used,
    // thus changes the transcript and fails the comparison.
    if (ui.unanswered() > 0) out += "--- unanswered " + std::to_string(ui.unanswered()) + "\n";
    if (ui.answers_left() > 0) out += "--- answers left " + std::to_string(ui.answers_left()) + "\n";
    io().close_all();
    if (notebook) command_dialog_closed();
    close_record_dialogs();
    // After the shut-down nothing more should reach the fakes, so the pointers to them are cleared
    // last.
    shut_down();
    set_record_dialog_views(nullptr);
    set_desktop(nullptr);
  }
  return out;
}

// Runs the fixture in a child process, so that nothing one fixture leaves
// behind in the program's state reaches the next.
std::string run_isolated(const Fixture& f) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("cannot make a pipe");
  // Output still in the buffers would be copied into the child by fork() and could be written
  // twice.
  std::fflush(nullptr);
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("cannot fork");
  if (child == 0) {
    close(fds[0]);
    int status = 0;
    std::string text;
    try {
      text = run(f);
    } catch (const std::exception& e) {
      // The parent does not look at the exit code, only at whether the child exited normally, so
      // the error must travel as text.
      text = std::string("--- driver error: ") + e.what() + "\n";
      status = 2;
    }
    std::size_t done = 0;
    // One write may take only part of the text, so it is repeated from where the last one stopped.
    while (done < text.size()) {
      ssize_t n = ::write(fds[1], text.data() + done, text.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    close(fds[1]);
    // Leaves without running the exit handlers and static destructors copied from the parent, or
    // flushing its buffers again.
    _exit(status);
  }
  // The parent's own copy of the writing end must go first: while it is open, read() would never
  // report the end and the loop below would hang.
  close(fds[1]);
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  // Waiting comes after reading: a transcript larger than the pipe holds would block the child's
  // write, and waiting first would then never end.
  waitpid(child, &status, 0);
  // Reached when a signal ended the child. Whatever text it had sent before that is kept.
  if (!WIFEXITED(status)) text += "--- driver crashed\n";
  return text;
}

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<fs::path> fixtures(const std::vector<std::string>& args) {
  std::vector<fs::path> files;
  for (const std::string& a : args) {
    if (fs::is_directory(a)) {
      std::vector<fs::path> in_dir;
      for (const auto& e : fs::directory_iterator(a))
        if (e.path().extension() == ".txt") in_dir.push_back(e.path());
      // A directory is listed in no fixed order, so its fixtures are sorted. Paths given one by
      // one keep the order of the command line and need no .txt extension.
      std::sort(in_dir.begin(), in_dir.end());
      files.insert(files.end(), in_dir.begin(), in_dir.end());
    } else {
      files.emplace_back(a);
    }
  }
  return files;
}

int usage() {
  std::cerr << "usage: transcript FILE | --check PATH... | --update PATH...\n";
  return 2;
}

}  // namespace

// Exit codes: 0 when all went well, 1 when a fixture differs from its expected part, and 2 for
// wrong usage or an error outside the fixture's own run, such as a file that cannot be read or
// parsed.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return usage();
  try {
    if (args[0] != "--check" && args[0] != "--update") {
      if (args.size() != 1) return usage();
      std::cout << run_isolated(parse_fixture(read_all(args[0]), args[0]));
      return 0;
    }
    bool update = args[0] == "--update";
    std::vector<fs::path> files = fixtures({args.begin() + 1, args.end()});
    if (files.empty()) return usage();
    int failed = 0;
    for (const fs::path& file : files) {
      Fixture f = parse_fixture(read_all(file), file.string());
      std::string got = run_isolated(f);
      if (update) {
        // The file was read completely before it is opened for writing. Each line of head ends in
        // a line feed, so the mark begins a line of its own and the new file parses to the same
        // fixture.
        std::ofstream(file, std::ios::binary) << f.head << kExpectedMark << "\n" << got;
        continue;
      }
      if (f.has_expected && got == f.expected) {
        std::cout << "ok      " << file.filename().string() << "\n";
        continue;
      }
      // A difference does not stop the loop, so one call reports on every fixture; a parse error,
      // in contrast, ends it at once.
      ++failed;
      std::cout << "FAILED  " << file.filename().string() << "\n--- expected:\n"
                << f.expected << "--- got:\n"
                << got;
    }
    return failed ? 1 : 0;
  } catch (const std::exception& e) {
    std::cerr << "transcript: " << e.what() << "\n";
    return 2;
  }
}
