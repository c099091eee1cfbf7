/*
 * Splits each fake dialog in two: a view that the program owns and a shared record that the desk
 * keeps. What the program does to the view is written into the record, so a test can still read it
 * after the view is destroyed. The pop-up answers form one queue for the whole desk, used up by
 * whichever view asks first.
 */
#include "support/fake_record_dialogs.h"

namespace lumden::testing {

namespace {

class FakeView final : public RecordDialogView {
 public:
  FakeView(std::shared_ptr<FakeRecordDialog> d, std::deque<int>& items) : d_(std::move(d)), items_(items) {}
  std::string type_text() override { return d_->type; }
  void set_type_text(const std::string& text) override { d_->type = text; }
  bool mark_checked() override { return d_->mark; }
  void set_mark_checked(bool on) override { d_->mark = on; }
  void place(const Rect& outer) override { d_->placed = outer; }
  Rect client_rect() override {
    // The client area is the whole outer size moved to (0,0), and 600 by 80 until the dialog is
    // placed.
    Rect r = d_->placed.value_or(Rect{0, 0, 600, 80});
    return {0, 0, r.right - r.left, r.bottom - r.top};
  }
  int form_menu(int x, int y) override {
    d_->menu_at = {x, y};
    if (items_.empty()) return 0;
    int id = items_.front();
    items_.pop_front();
    return id;
  }
  void close() override { d_->closed = true; }

 private:
  std::shared_ptr<FakeRecordDialog> d_;
  std::deque<int>& items_;
};

}  // namespace

std::unique_ptr<RecordDialogView> FakeRecordDesk::make(RecordDialogKind kind, const std::string& type, bool mark) {
  auto d = std::make_shared<FakeRecordDialog>();
  d->kind = kind;
  d->type = type;
  d->mark = mark;
  made_.push_back(d);
  return std::make_unique<FakeView>(d, form_items_);
}

FakeRecordDialog* FakeRecordDesk::open(RecordDialogKind kind) const {
  for (auto it = made_.rbegin(); it != made_.rend(); ++it)
    if ((*it)->kind == kind && !(*it)->closed) return it->get();
  return nullptr;
}

}  // namespace lumden::testing
