// The dialogue's steps of a test (shell/dialogue.h): each step a test sets
// takes the place of the program's, the others stay the program's. Installed
// with set_dialogue_steps(&steps), after install_subsystems (which installs
// the program's); FreshShell takes them back. While a step runs, run() is
// the dialogue run it belongs to.
//
// Header only: it names shell functions, and only test programs that link
// the shell include it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "runtime/term.h"
#include "shell/dialogue.h"

namespace lumden::testing {

class TestSteps : public DialogueSteps {
 public:
  std::function<std::optional<Term>(int offset, const std::string& text)> tokl;
  std::function<std::optional<Term>(const Term& tokens)> parse_as;
  std::function<bool(int offset, const std::string& text, const Term& sent)> reaction;
  std::function<bool(const std::string& text)> send_as;

  std::optional<Term> tokens(DialogueRun& run, int offset, const std::string& text) override {
    In in(this, run);
    return tokl ? tokl(offset, text) : program_dialogue_steps().tokens(run, offset, text);
  }
  std::optional<Term> parse(DialogueRun& run, const Term& tokens, const std::string& text) override {
    In in(this, run);
    return parse_as ? parse_as(tokens) : program_dialogue_steps().parse(run, tokens, text);
  }
  bool react(DialogueRun& run, int offset, const std::string& text, const Term& sent) override {
    In in(this, run);
    return reaction ? reaction(offset, text, sent) : program_dialogue_steps().react(run, offset, text, sent);
  }
  bool send(const std::string& text) override {
    return send_as ? send_as(text) : program_dialogue_steps().send(text);
  }

  // The run of the step in progress.
  DialogueRun& run() { return *run_; }

 private:
  struct In {
    In(TestSteps* of, DialogueRun& run) : steps(of), outer(of->run_) { of->run_ = &run; }
    ~In() { steps->run_ = outer; }
    TestSteps* steps;
    DialogueRun* outer;
  };
  DialogueRun* run_ = nullptr;
};

}  // namespace lumden::testing
