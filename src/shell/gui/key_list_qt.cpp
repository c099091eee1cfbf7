/*
 * Shows a key list held by a paging model as a modal dialog. Arrow steps, thumb releases and row
 * picks go to the model through run(), which then refills the rows, scroll bar and edit line from
 * it. Typed text reaches the model when OK is clicked; Cancel leaves it unwritten, though moves
 * made before it have already changed the model.
 */
#include "shell/gui/key_list_qt.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>

#include "shell/guard.h"
#include "shell/gui/codec.h"
#include "shell/gui/dialog_units.h"

namespace lumden::gui {

namespace {

constexpr Qt::WindowFlags kKeyListDialog =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

}  // namespace

KeyListDialog::KeyListDialog(QWidget* parent, records::KeyList& list) : QDialog(parent, kKeyListDialog), model_(list) {
  setWindowTitle("Dictionary");
  // Positions are in dialog units. The edit line (4 + 226), the scroll bar (221 + 9) and the Help
  // button (190 + 40) share the right edge 230.
  auto units = [this](int x, int y, int w, int h) { return dialog_units_rect(this, x, y, w, h); };
  edit_ = new QLineEdit(this);
  edit_->setGeometry(units(4, 5, 226, 12));
  rows_ = new QListWidget(this);
  rows_->setGeometry(units(4, 28, 210, 73));
  // The list holds just the model's current page, so scrolling goes through bar_ and the model,
  // not the list's own bar.
  rows_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  rows_->setSelectionMode(QAbstractItemView::SingleSelection);
  bar_ = new QScrollBar(Qt::Vertical, this);
  bar_->setGeometry(units(221, 28, 9, 73));
  bar_->setRange(0, records::KeyList::kRange);
  bar_->setPageStep(0);
  ok_ = new QPushButton("OK", this);
  ok_->setGeometry(units(106, 119, 40, 12));
  ok_->setDefault(true);
  cancel_ = new QPushButton("Cancel", this);
  cancel_->setGeometry(units(148, 119, 40, 12));
  help_ = new QPushButton("Help", this);
  help_->setGeometry(units(190, 119, 40, 12));
  help_->setAutoDefault(false);
  resize(units(0, 0, 239, 139).size());

  connect(ok_, &QPushButton::clicked, this, [this] {
    model_.set_edit_text(cs(edit_->text()));
    accept();
  });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(bar_, &QScrollBar::actionTriggered, this, [this](int action) {
    if (action == QAbstractSlider::SliderSingleStepAdd) run([this] { model_.line_down(); });
    if (action == QAbstractSlider::SliderSingleStepSub) run([this] { model_.line_up(); });
    // The thumb shows the model's position, not the arrow's step.
    bar_->setSliderPosition(model_.thumb());
  });
  connect(bar_, &QScrollBar::sliderReleased, this,
          [this] { run([this] { model_.thumb_released(bar_->sliderPosition()); }); });
  // clear() reports row -1 and setCurrentRow() reports the model's row. Without both tests a
  // refill would call select_row() and start another refill from inside itself.
  connect(rows_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!showing_ && row >= 0) run([this, row] { model_.select_row(row); });
  });
  show_model();
}

void KeyListDialog::run(const std::function<void()>& step) {
  guarded([&] { step(); });
  show_model();
}

void KeyListDialog::show_model() {
  // Selections made here do not come back as the user's.
  showing_ = true;
  rows_->clear();
  for (const std::string& r : model_.rows()) rows_->addItem(qs(r));
  rows_->setCurrentRow(model_.selected_row());
  bar_->blockSignals(true);
  bar_->setValue(model_.thumb());
  bar_->blockSignals(false);
  edit_->setText(qs(model_.edit_text()));
  showing_ = false;
}

namespace {

class QtKeyListView final : public records::KeyListView {
 public:
  bool show(records::KeyList& list) override {
    QWidget* parent = QApplication::activeWindow();
    // With no active window the parent is null and the dialog is a top-level window of its own.
    KeyListDialog dialog(parent, list);
    return dialog.exec() == QDialog::Accepted;
  }
};

}  // namespace

records::KeyListView& qt_key_list_view() {
  static QtKeyListView view;
  return view;
}

}  // namespace lumden::gui
