// The three small modal dialogs of the word adding: "Unknown word", "Check
// forms" and the one-line input dialog "MyInpLine". They are richer than the
// boxes of the user-interface port, so they have an interface of their own,
// as the desktop has (runtime/desktop.h): the Qt desktop implements it
// (src/shell/gui) and installs it at start. Without one installed, the
// dialogs are asked through the port's boxes (ui_port.h), which is how the
// tests and the transcript driver answer them from their script:
//
//   "Unknown word"  ask_buttons("Unknown word", "", {"&Add word to dictionary",
//                   "&Continue dialogue", "&Help"})
//   "Check forms"   ask_buttons("Check forms", the two static texts and the
//                   list lines, one per line, {"&Yes", "&No", "&Help"})
//   "MyInpLine"     ask_string(title, prompt, initial text); Cancel gives ""
//
// There "&Help" asks again, and a closed box counts as the second button,
// as Escape and the close box do in the Qt dialogs.
//
// Every dialog has the main window as its parent and places itself by the
// remembered "task" rectangle of the main window (the rect fact of
// screen_cfg): its top-left corner at (right / 5, bottom / 10) for "Unknown
// word" and the one-line input, at (right / 80, bottom / 10) for "Check
// forms", halves rounded away from zero; its size does not change.
#pragma once

#include <string>
#include <vector>

namespace lumden {

// The answers: the id of the button that closed the dialog.
inline constexpr int kFirstButton = 1;   // "&Add word to dictionary", "&Yes", "&OK"
inline constexpr int kSecondButton = 2;  // "&Continue dialogue", "&No", "&Cancel"

class WordDialogs {
 public:
  virtual ~WordDialogs() = default;
  // "Unknown word": 1 add the word, 2 continue the dialogue without it.
  virtual int unknown_word() = 0;
  // "Check forms" with these lines in its list box: 1 all forms are
  // correct ("&Yes"), 2 one is wrong ("&No").
  virtual int check_forms(const std::vector<std::string>& lines) = 0;
  // "MyInpLine" titled `title`, the prompt above an edit field holding
  // `initial`: the field's text after "&OK", "" after "&Cancel".
  virtual std::string input_line(const std::string& title, const std::string& prompt,
                                 const std::string& initial) = 0;
};

// The dialogs the program runs with: the Qt ones, or the port's boxes.
WordDialogs& word_dialogs();
void set_word_dialogs(WordDialogs* dialogs);

// The dialogs as the word adding opens them.
int dlg_add_word_Create();
// Lists the chkfrmdlg_data facts (check_forms_lines) and asks.
int dlg_check_forms_Create();
std::string dlg_myinpline_Create(const std::string& title, const std::string& prompt, const std::string& initial);

// The lines of the "Check forms" list box: for each chkfrmdlg_data(word,
// part) fact, in order, "word   part" (the part as term text), then one
// line "number  form  name" (the name as term text) per form that ch_forms
// gives.
std::vector<std::string> check_forms_lines();

// The static texts of "Check forms".
inline constexpr const char* kCheckFormsQuestion = "Are all forms correct?";
inline constexpr const char* kCheckFormsHint = "Check it and remember the number of wrong form.";

}  // namespace lumden
