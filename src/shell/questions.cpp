#include "shell/questions.h"

#include <cstdio>

#include "runtime/output.h"
#include "runtime/ui_port.h"
#include "shell/loop_points.h"

namespace lumden::shell {

namespace {

// The answer of a "Choose" list: position plus 1; a cancel is the first entry.
int choose(const std::vector<std::string>& entries, int preselected) {
  auto choice = ui().select_from_list("Choose", entries, preselected - 1);
  return choice ? choice->index + 1 : 1;
}

}  // namespace

bool yes_no_act(int answer) {
  switch (answer) {
    case 0:
    case 1:
    case 2:
      return true;
    case 3:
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

void write_comb(const std::vector<std::string>& items) {
  for (const std::string& item : items) out("\n" + item);
}

bool ync_act(int answer, const std::vector<std::string>& items, double rest) {
  switch (answer) {
    case 1:
      return false;
    case 3: {
      WriteTo to(Stream::ansfil);
      write_comb(items);
      char figure[32];
      std::snprintf(figure, sizeof figure, "%g", rest);
      out(std::string("\n        Rest: ") + figure);
      out("\n******************");
      return false;
    }
    default:  // 2 "No", 0 no entry matched
      return true;
  }
}

bool yes_no_comb(const std::vector<std::string>& items, double rest) {
  return ync_act(choose({"Yes", "No", "Save"}, 1), items, rest);
}

}  // namespace lumden::shell
