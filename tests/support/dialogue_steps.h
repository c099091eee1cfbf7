// The dialogue's steps of a test (shell/dialogue.h): each step a test sets
// takes the place of the program's, the others stay the program's. Installed
// with set_dialogue_steps(&steps); FreshShell puts the program's back.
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

  std::optional<Term> tokens(int offset, const std::string& text) override {
    return tokl ? tokl(offset, text) : DialogueSteps::tokens(offset, text);
  }
  std::optional<Term> parse(const Term& tokens, const std::string& text) override {
    return parse_as ? parse_as(tokens) : DialogueSteps::parse(tokens, text);
  }
  bool react(int offset, const std::string& text, const Term& sent) override {
    return reaction ? reaction(offset, text, sent) : DialogueSteps::react(offset, text, sent);
  }
  bool send(const std::string& text) override { return send_as ? send_as(text) : DialogueSteps::send(text); }
};

}  // namespace lumden::testing
