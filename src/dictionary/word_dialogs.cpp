/*
 * Puts the word-adding dialogs behind one replaceable interface. The dlg_ functions call whatever
 * object word_dialogs gives, by default one that asks through the port's boxes. For the forms
 * question the list is built first, from the check_forms_data facts and ch_forms, so those facts
 * must be stored before dlg_check_forms_Create is called.
 */
#include "dictionary/word_dialogs.h"

#include "dictionary/forms_check.h"
#include "dictionary/morphology.h"
#include "dictionary/word_state.h"
#include "runtime/term_text.h"
#include "runtime/ui_port.h"
#include "terms/shared_state.h"

namespace lumden {

namespace {

// The dialogs asked through the port's boxes.
class PortWordDialogs final : public WordDialogs {
 public:
  int unknown_word() override {
    return ask("Unknown word", "", {"&Add word to dictionary", "&Continue dialogue", "&Help"});
  }

  int check_forms(const std::vector<std::string>& lines) override {
    std::string text = std::string(kCheckFormsQuestion) + "\n" + kCheckFormsHint;
    for (const std::string& line : lines) text += "\n" + line;
    return ask("Check forms", text, {"&Yes", "&No", "&Help"});
  }

  std::string input_line(const std::string& title, const std::string& prompt, const std::string& initial) override {
    return ui().ask_string(title, prompt, initial).value_or(std::string());
  }

 private:
  // The third button is Help, which answers nothing; a closed box is the second button.
  static int ask(const std::string& title, const std::string& text, const std::vector<std::string>& buttons) {
    // Button indices count from 0 while answers count from 1: index 0 gives 1, index 2 asks again,
    // and 1 or anything else, such as a closed box, gives 2.
    for (;;) {
      const int pressed = ui().ask_buttons(title, text, buttons);
      if (pressed == 0) return kFirstButton;
      if (pressed != 2) return kSecondButton;
    }
  }
};

PortWordDialogs port_dialogs;
// Not owned: an installed object must outlive its use here, and null brings the port's boxes back.
WordDialogs* current = nullptr;

}  // namespace

WordDialogs& word_dialogs() { return current ? *current : port_dialogs; }
void set_word_dialogs(WordDialogs* dialogs) { current = dialogs; }

int dlg_add_word_Create() { return word_dialogs().unknown_word(); }

int dlg_check_forms_Create() { return word_dialogs().check_forms(check_forms_lines()); }

std::string dlg_myinpline_Create(const std::string& title, const std::string& prompt, const std::string& initial) {
  return word_dialogs().input_line(title, prompt, initial);
}

std::vector<std::string> check_forms_lines() {
  std::vector<std::string> lines;
  for (const Term& f : check_forms_data().all(check_forms_data_fact::chkfrmdlg_data)) {
    const std::string& word = f.arg(0).as_str();
    const Term& part = f.arg(1);
    lines.push_back(word + "   " + term_text(part));
    ch_forms(word, part, [&](const std::string& form, int number) {
      // A form without a name from form_line is left out, and kNext asks for the following one.
      if (auto line = form_line(part, number, form, word)) lines.push_back(std::move(*line));
      return kNext;
    });
  }
  return lines;
}

}  // namespace lumden
