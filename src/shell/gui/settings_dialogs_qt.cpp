/*
 * Creates a widget for each control the controller lists, fits the template's layout to the
 * current font and passes input back to the controller. The constructor walks the list to create,
 * to measure and to place, finding each widget again by its id, so the ids must be distinct and
 * stay the same between calls. After a click on a check box the state is read back through
 * refresh(), which makes the controller the one source of what is checked and enabled.
 */
#include "shell/gui/settings_dialogs_qt.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "shell/guard.h"
#include "shell/gui/codec.h"

namespace lumden::gui {

namespace {

using Kind = import::DialogControl::Kind;

constexpr Qt::WindowFlags kSettingsDialog =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// Dialog units: a quarter of the average character width across, an eighth
// of the character height down.
QRect dialog_rect(const QWidget* w, int x, int y, int width, int height) {
  QFontMetrics m(w->font());
  // Adding half the divisor rounds to the nearest pixel: 10 units at an average width of 7 give
  // (70 + 2) / 4 = 18, and 12 units down at a height of 16 give (192 + 4) / 8 = 24.
  auto across = [&](int u) { return (u * m.averageCharWidth() + 2) / 4; };
  auto down = [&](int u) { return (u * m.height() + 4) / 8; };
  return QRect(across(x), down(y), across(width), down(height));
}

}  // namespace

// Keeps a reference to the controller, which must therefore outlive the dialog.
SettingsDialogQt::SettingsDialogQt(QWidget* parent, import::SettingsDialog& dialog)
    : QDialog(parent, kSettingsDialog), dialog_(dialog) {
  setWindowTitle(qs(dialog.caption()));
  for (const import::DialogControl& c : dialog.controls()) {
    const QString text = qs(c.text);
    QWidget* w = nullptr;
    switch (c.kind) {
      case Kind::button: {
        auto* b = new QPushButton(text, this);
        b->setAutoDefault(false);
        if (c.id == import::ctl::kOk) {
          b->setDefault(true);
          connect(b, &QPushButton::clicked, this, &QDialog::accept);
        } else if (c.id == import::ctl::kCancel) {
          connect(b, &QPushButton::clicked, this, &QDialog::reject);
        }
        w = b;
        break;
      }
      case Kind::check: {
        auto* box = new QCheckBox(text, this);
        const int id = c.id;
        // The controller toggles; the box shows what it holds.
        connect(box, &QCheckBox::clicked, this, [this, id] {
          guarded([this, id] { dialog_.click(id); });
          refresh();
        });
        w = box;
        break;
      }
      case Kind::edit: {
        // The text is filled in before the signal is connected, so the initial value is not
        // reported as an edit.
        auto* e = new QLineEdit(qs(dialog.text(c.id)), this);
        const int id = c.id;
        connect(e, &QLineEdit::textChanged, this,
                [this, id](const QString& t) { guarded([this, id, &t] { dialog_.set_text(id, cs(t)); }); });
        w = e;
        break;
      }
      case Kind::label: {
        auto* l = new QLabel(text, this);
        l->setTextFormat(Qt::PlainText);
        w = l;
        break;
      }
      case Kind::group:
        w = new QGroupBox(text, this);
        // Puts the frame beneath its sibling controls, so that it does not cover those lying
        // inside it or take their clicks.
        w->lower();
        break;
    }
    controls_[c.id] = w;
  }
  // The template was made for a narrower font: the whole layout is widened
  // (and heightened) until every text fits its control.
  double sx = 1.0, sy = 1.0;
  for (const import::DialogControl& c : dialog.controls()) {
    QWidget* w = controls_.at(c.id);
    const QRect r = dialog_rect(this, c.x, c.y, c.w, c.h);
    QSize need = w->sizeHint();
    // An edit field can scroll, so room for three average characters is enough and its wide size
    // hint does not stretch the layout.
    if (c.kind == Kind::edit) need.setWidth(w->fontMetrics().averageCharWidth() * 3);
    if (c.kind == Kind::group) need = QSize(w->fontMetrics().horizontalAdvance(qs(c.text)) + 16, r.height());
    // The largest ratio wins and never falls below 1.0: a text needing 50 pixels in a control of
    // 40 gives 1.25, which then widens the whole dialog. Group boxes count for the width only.
    if (r.width() > 0) sx = std::max(sx, static_cast<double>(need.width()) / r.width());
    if (r.height() > 0 && c.kind != Kind::group) sy = std::max(sy, static_cast<double>(need.height()) / r.height());
  }
  // Positions are cut down and sizes rounded: at 1.25, an x of 30 becomes 37 and a width of 30
  // becomes 38.
  auto scaled = [&](const QRect& r) {
    return QRect(static_cast<int>(r.x() * sx), static_cast<int>(r.y() * sy), static_cast<int>(r.width() * sx + 0.5),
                 static_cast<int>(r.height() * sy + 0.5));
  };
  for (const import::DialogControl& c : dialog.controls())
    controls_.at(c.id)->setGeometry(scaled(dialog_rect(this, c.x, c.y, c.w, c.h)));
  setFixedSize(scaled(dialog_rect(this, 0, 0, dialog.width(), dialog.height())).size());
  refresh();
}

void SettingsDialogQt::refresh() {
  for (const import::DialogControl& c : dialog_.controls()) {
    QWidget* w = controls_.at(c.id);
    if (c.kind == Kind::check) static_cast<QCheckBox*>(w)->setChecked(dialog_.checked(c.id));
    w->setEnabled(dialog_.enabled(c.id));
  }
}

QWidget* SettingsDialogQt::control(int id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}
QCheckBox* SettingsDialogQt::check_box(int id) const { return qobject_cast<QCheckBox*>(control(id)); }
QLineEdit* SettingsDialogQt::edit(int id) const { return qobject_cast<QLineEdit*>(control(id)); }
QPushButton* SettingsDialogQt::button(int id) const { return qobject_cast<QPushButton*>(control(id)); }

// Blocks until the dialog closes. Clicks and edits reach the controller as they happen, so it
// already holds them when this returns false.
bool show_settings_dialog(QWidget* parent, import::SettingsDialog& dialog) {
  SettingsDialogQt d(parent, dialog);
  return d.exec() == QDialog::Accepted;
}

}  // namespace lumden::gui
