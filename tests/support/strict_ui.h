// The scripted user interface that refuses to invent answers: a question
// asked when no answer is left throws NoAnswerLeft, so a dialogue that asks
// again and again (the number of a wrong form, Show word forms) ends the
// test instead of hanging it. Everything else is ScriptedUi's.
#pragma once

#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/scripted_ui.h"

namespace lumden::testing {

struct NoAnswerLeft : std::runtime_error {
  explicit NoAnswerLeft(const std::string& what) : std::runtime_error("no answer left for " + what) {}
};

class StrictUi : public ScriptedUi {
 public:
  // Queues the answers in order.
  void answers(std::initializer_list<const char*> list) {
    for (const char* a : list) answer(a);
  }

  bool yes_no(const std::string& title, const std::string& text) override {
    need(title);
    return ScriptedUi::yes_no(title, text);
  }
  int ask_buttons(const std::string& title, const std::string& text, const std::vector<std::string>& b) override {
    need(title);
    return ScriptedUi::ask_buttons(title, text, b);
  }
  std::optional<std::string> ask_string(const std::string& title, const std::string& prompt,
                                        const std::string& initial) override {
    need(title + " " + prompt);
    return ScriptedUi::ask_string(title, prompt, initial);
  }
  std::optional<ListChoice> select_from_list(const std::string& title, const std::vector<std::string>& items,
                                             int preselected) override {
    need(title);
    return ScriptedUi::select_from_list(title, items, preselected);
  }
  std::string open_file_name(const std::string& title, const std::vector<FileFilter>& f,
                             const std::string& d) override {
    need(title);
    return ScriptedUi::open_file_name(title, f, d);
  }
  std::string save_file_name(const std::string& title, const std::vector<FileFilter>& f,
                             const std::string& d) override {
    need(title);
    return ScriptedUi::save_file_name(title, f, d);
  }
  std::string new_file_name(const std::string& title, const std::vector<FileFilter>& f,
                            const std::string& d) override {
    need(title);
    return ScriptedUi::new_file_name(title, f, d);
  }
  std::string save_file_name_refusing(const std::string& title, const std::vector<FileFilter>& f,
                                      const std::string& d, const RefusedName& refused) override {
    need(title);
    return ScriptedUi::save_file_name_refusing(title, f, d, refused);
  }
  std::string new_file_name_refusing(const std::string& title, const std::vector<FileFilter>& f,
                                     const std::string& d, const RefusedName& refused) override {
    need(title);
    return ScriptedUi::new_file_name_refusing(title, f, d, refused);
  }

 private:
  void need(const std::string& what) {
    if (answers_left() == 0) throw NoAnswerLeft(what);
  }
};

}  // namespace lumden::testing
