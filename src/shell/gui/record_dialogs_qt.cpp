/*
 * Builds the modeless record dialogs from fixed tables of layouts and buttons, and turns clicks,
 * focus and close requests into RecordEvent values for record_dialog_event. The factory at the end
 * makes a dialog and gives back a view, through which the core reads and drives it. Closing is a
 * round trip: Escape or the close box just sends an event, and the dialog goes when the view's
 * close() reaches close_by_core. The views hold dialog and main window by QPointer, so either may
 * be destroyed first.
 */
#include "shell/gui/record_dialogs_qt.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <vector>

#include "shell/guard.h"
#include "shell/gui/codec.h"
#include "shell/gui/dialog_units.h"
#include "shell/gui/icons.h"

namespace lumden::gui {

namespace {

constexpr Qt::WindowFlags kRecordDialog =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

QFont record_dialog_font(const QWidget* w) {
  QFont f = w->font();
  f.setFamilies({"Journal", "Times New Roman", "Liberation Serif", "DejaVu Serif", "serif"});
  f.setPointSize(10);
  return f;
}

struct Layout {
  const char* caption;
  int width, height;  // dialog units
  const char* type_label;
  int label_x, label_y, type_x, type_y, type_w;
  bool mark;
};

Layout layout_of(RecordDialogKind kind) {
  switch (kind) {
    case RecordDialogKind::templ: return {"Template", 341, 45, "&Type", 23, 6, 45, 5, 286, false};
    case RecordDialogKind::browse: return {"Browse", 343, 47, "Type", 17, 2, 39, 2, 295, true};
    case RecordDialogKind::add: return {"Add", 341, 49, "Type", 17, 3, 39, 2, 294, true};
  }
  return {"", 0, 0, "", 0, 0, 0, 0, 0, false};
}

// The id becomes the key in the dialog's button map, and the event is what a click sends. Help
// carries E::ok merely to fill the field, as add_button leaves that button unconnected.
struct ButtonSpec {
  int id;
  const char* caption;
  int x, y, w, h;
  RecordEvent event;
};

// The push buttons of each layout: id, caption, place and size in dialog units.
const std::vector<ButtonSpec>& buttons_of(RecordDialogKind kind) {
  using E = RecordEvent;
  static const std::vector<ButtonSpec> templ = {
      {1, "OK", 174, 27, 40, 12, E::ok},       {2, "Cancel", 224, 27, 40, 12, E::cancel},
      {3, "Help", 275, 27, 40, 12, E::ok},     {10052, "Dictionary", 24, 27, 50, 12, E::dictionary}};
  static const std::vector<ButtonSpec> browse = {
      {1, "OK", 241, 24, 30, 12, E::ok},           {2, "Cancel", 274, 24, 30, 12, E::cancel},
      {3, "Help", 306, 24, 30, 12, E::ok},         {10050, "Text", 4, 30, 78, 12, E::text},
      {10052, "Dictionary", 18, 17, 50, 12, E::dictionary}, {10056, "Update", 84, 17, 36, 12, E::update},
      {10057, "Delete", 84, 30, 36, 12, E::del},   {10058, "Up", 167, 17, 28, 12, E::up},
      {10059, "Down", 166, 30, 29, 12, E::down},   {10060, "Mark", 122, 24, 41, 12, E::mark},
      {10061, "Home", 199, 17, 29, 12, E::home},   {10062, "End", 199, 30, 29, 12, E::end}};
  static const std::vector<ButtonSpec> add = {
      {1, "OK", 204, 20, 40, 12, E::ok},          {2, "Cancel", 248, 20, 40, 12, E::cancel},
      {3, "Help", 291, 20, 40, 12, E::ok},        {10050, "Text", 67, 20, 83, 12, E::text},
      {10051, "Add", 161, 20, 40, 12, E::add},    {10052, "Dictionary", 12, 20, 50, 12, E::dictionary},
      {10053, "Form", 12, 34, 50, 12, E::form}};
  return kind == RecordDialogKind::templ ? templ : kind == RecordDialogKind::browse ? browse : add;
}

// The dialog can go before its view, through deleteLater or with its owner. After that the getters
// answer with empty, false or zero values and the other calls do nothing.
class QtRecordView final : public RecordDialogView {
 public:
  explicit QtRecordView(RecordDialog* d) : d_(d) {}
  std::string type_text() override { return d_ ? cs(d_->type_field()->text()) : std::string(); }
  void set_type_text(const std::string& text) override {
    if (d_) d_->type_field()->setText(qs(text));
  }
  bool mark_checked() override { return d_ && d_->mark_box() && d_->mark_box()->isChecked(); }
  void set_mark_checked(bool on) override {
    if (d_ && d_->mark_box()) d_->mark_box()->setChecked(on);
  }
  void place(const Rect& outer) override {
    if (!d_ || !d_->parentWidget()) return;
    // The "screen" rectangle is the maximised main window's: its origin is
    // the screen's, whatever state the main window is in now.
    QPoint corner = d_->parentWidget()->screen()->availableGeometry().topLeft() + QPoint(outer.left, outer.top);
    d_->move(corner);
    // The layout's minimum size wins over a smaller rectangle: left 100 and right 300 ask for 200,
    // but with a minimum width of 500 the dialog becomes 500 wide.
    d_->resize(std::max(outer.right - outer.left, d_->minimumWidth()), std::max(outer.bottom - outer.top, d_->minimumHeight()));
  }
  Rect client_rect() override { return d_ ? Rect{0, 0, d_->width(), d_->height()} : Rect{}; }
  int form_menu(int x, int y) override {
    if (!d_) return 0;
    QMenu menu(d_);
    QAction* load = menu.addAction("Load             ");
    QAction* save = menu.addAction("Save");
    QAction* set = menu.addAction("Set");
    // Takes x and y in the dialog's own coordinates and blocks until the menu closes. Dismissing
    // it without a choice gives a null action, which matches none of the three and ends in 0.
    QAction* chosen = menu.exec(d_->mapToGlobal(QPoint(x, y)));
    if (chosen == load) return kFormLoad;
    if (chosen == save) return kFormSave;
    if (chosen == set) return kFormSet;
    return 0;
  }
  void close() override {
    if (d_) d_->close_by_core();
  }

 private:
  QPointer<RecordDialog> d_;
};

}  // namespace

RecordDialog::RecordDialog(QWidget* owner, RecordDialogKind kind, const std::string& type, bool mark)
    : QDialog(owner, kRecordDialog), kind_(kind) {
  const Layout l = layout_of(kind);
  setWindowTitle(QString::fromLatin1(l.caption));
  setWindowIcon(program_icon());
  setModal(false);
  // The font is set before the child widgets are made, so that they inherit it.
  setFont(record_dialog_font(this));
  auto* label = new QLabel(QString::fromLatin1(l.type_label), this);
  label->setGeometry(units(l.label_x, l.label_y, 19, 12));
  type_ = new QLineEdit(qs(type), this);
  type_->setGeometry(units(l.type_x, l.type_y, l.type_w, 12));
  label->setBuddy(type_);
  type_->installEventFilter(this);
  if (l.mark) {
    mark_ = new QCheckBox(this);
    mark_->setGeometry(units(2, 2, 5, 12).adjusted(0, 0, 14, 0));
    mark_->setChecked(mark);
    // Connected to clicked and not to toggled: setChecked from the core then changes the box
    // without coming back as an event. Only the Browse dialog reports the box; for Add the core
    // reads it through mark_checked.
    if (kind == RecordDialogKind::browse) connect(mark_, &QCheckBox::clicked, this, [this] { send(RecordEvent::mark_check); });
  }
  for (const ButtonSpec& b : buttons_of(kind)) add_button(b.id, b.caption, b.x, b.y, b.w, b.h, b.event);
  // Needs an entry with id 1 in every button table, since indexing a missing id would insert a
  // null pointer and then use it.
  buttons_[1]->setDefault(true);
  QRect size = units(0, 0, l.width, l.height);
  setMinimumSize(size.size());
  resize(size.size());
}

void RecordDialog::add_button(int id, const char* caption, int x, int y, int w, int h, RecordEvent event) {
  auto* b = new QPushButton(QString::fromLatin1(caption), this);
  b->setGeometry(units(x, y, w, h));
  // Buttons inside a QDialog are auto-default unless told otherwise, and a focused one would then
  // take the Enter key from OK.
  b->setAutoDefault(false);
  buttons_[id] = b;
  if (id == 3) return;  // Help has no rule of its own
  connect(b, &QPushButton::clicked, this, [this, event] { send(event); });
}

QPushButton* RecordDialog::button(int id) const {
  auto it = buttons_.find(id);
  return it == buttons_.end() ? nullptr : it->second;
}

QRect RecordDialog::units(int x, int y, int w, int h) const { return dialog_units_rect(this, x, y, w, h); }

// Once closing_ is set, nothing more reaches the core. The lambda captures copies instead of this,
// so it does not depend on the dialog while the core handles the event.
void RecordDialog::send(RecordEvent event) {
  if (closing_) return;
  const RecordDialogKind kind = kind_;
  guarded([kind, event] { record_dialog_event(kind, event); });
}

void RecordDialog::close_by_core() {
  // Set before hide(), because hiding can itself cause events that would otherwise be sent. The
  // deletion is deferred because this call can come from inside a click handler of one of the
  // dialog's own buttons, which must still exist when the handler returns.
  closing_ = true;
  hide();
  deleteLater();
}

void RecordDialog::closeEvent(QCloseEvent* event) {
  // The core closes the dialog when its rules are done.
  event->ignore();
  send(RecordEvent::close_request);
}

// Escape arrives here and takes the same path as the Cancel button. The base version is not
// called, as it would hide the dialog before the core has decided.
void RecordDialog::reject() { send(RecordEvent::cancel); }

// Runs before the field sees the event and passes it on, so the field still gets its focus.
// FocusIn also comes when the window is activated again with the field focused, so type_focus can
// be sent repeatedly.
bool RecordDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == type_ && event->type() == QEvent::FocusIn) send(RecordEvent::type_focus);
  return QDialog::eventFilter(watched, event);
}

namespace {

class QtRecordViews final : public RecordDialogViews {
 public:
  explicit QtRecordViews(QWidget* main_window) : owner_(main_window) {}
  // Returns null once the main window is gone. Otherwise it shows the dialog and returns at once
  // without waiting for the user. The main window owns the dialog, and destroying the returned
  // view does not close it.
  std::unique_ptr<RecordDialogView> make(RecordDialogKind kind, const std::string& type, bool mark) override {
    if (!owner_) return nullptr;
    auto* d = new RecordDialog(owner_, kind, type, mark);
    d->show();
    return std::make_unique<QtRecordView>(d);
  }

 private:
  QPointer<QWidget> owner_;
};

}  // namespace

std::unique_ptr<RecordDialogViews> qt_record_dialogs(QWidget* main_window) {
  return std::make_unique<QtRecordViews>(main_window);
}

}  // namespace lumden::gui
