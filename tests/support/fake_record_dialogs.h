// Record dialogs without windows for tests: each view keeps its type field,
// its check box and its place, answers the Form pop-up from a queue, and
// notes when it is told to close. The desk keeps every view it made, the
// closed ones too, in the order they were opened.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/record_dialogs.h"

namespace lumden::testing {

struct FakeRecordDialog {
  RecordDialogKind kind;
  std::string type;
  bool mark = false;
  std::optional<Rect> placed;
  bool closed = false;
  std::optional<std::pair<int, int>> menu_at;  // where the Form pop-up was shown
};

// The views to install with set_record_dialog_views; the desk must outlive
// the views it makes.
class FakeRecordDesk final : public RecordDialogViews {
 public:
  std::unique_ptr<RecordDialogView> make(RecordDialogKind kind, const std::string& type, bool mark) override;
  // The Form pop-up's answers, in order (0 when none is queued).
  void queue_form_item(int id) { form_items_.push_back(id); }
  const std::vector<std::shared_ptr<FakeRecordDialog>>& made() const { return made_; }
  // The newest open dialog of the kind; nullptr when none.
  FakeRecordDialog* open(RecordDialogKind kind) const;

 private:
  std::vector<std::shared_ptr<FakeRecordDialog>> made_;
  std::deque<int> form_items_;
};

}  // namespace lumden::testing
