#include "shell/questions.h"

#include "runtime/output.h"
#include "runtime/ui_port.h"
#include "shell/loop_points.h"

namespace lumden::shell {

namespace {

// The answers: the chosen entry's position plus 1, or no entry matched.
constexpr int kNoEntry = 0, kYes = 1, kNo = 2, kHelp = 3;

// The answer of a "Choose" list: position plus 1; a cancel is the first entry.
int choose(const std::vector<std::string>& entries, int preselected) {
  auto choice = ui().select_from_list("Choose", entries, preselected - 1);
  return choice ? choice->index + 1 : kYes;
}

}  // namespace

bool yes_no_act(int answer) {
  switch (answer) {
    case kNoEntry:
    case kYes:
    case kNo:
      return true;
    case kHelp:
      out_mess("  Help file is not available.");
      return false;
    default:
      return false;
  }
}

int yes_no(int help, int preselected) {
  if (help == 0) return choose({"Yes", "No"}, preselected);
  int answer = 0;
  repeat([&] {
    answer = choose({"Yes", "No", "Help"}, preselected);
    return yes_no_act(answer) ? kStop : kNext;
  });
  return answer;
}

}  // namespace lumden::shell
