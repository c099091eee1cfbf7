/*
 * Puts the core's questions, messages, file choices, progress and timers before the user with Qt
 * widgets. Text goes out through qs() and comes back through cs(), while chosen file names take
 * the stricter cs_exact(), which can refuse a name. Messages that arrive before there is a view
 * collect in pending_ and are written when set_message_view() brings one. The boxes and file
 * dialogs block until answered, whereas progress() and the timers return at once and work through
 * the event loop.
 */
#include "shell/gui/qt_ui.h"

#include <algorithm>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

#include "shell/gui/codec.h"
#include "shell/guard.h"
#include "terms/shared_state.h"

namespace lumden::gui {

namespace {

QStringList name_filters(const std::vector<FileFilter>& filters) {
  QStringList out;
  // A label "Data" with the pattern "*.dba" becomes "Data (*.dba)"; Qt reads the mask from the
  // brackets. The filter the user selected is later found again by this same text, so its form
  // must be the same in both places.
  for (const FileFilter& f : filters) out << qs(f.label) + " (" + qs(f.pattern) + ")";
  return out;
}

// "*.dba" -> "dba"; "" for "*.*", "*" and patterns with several masks.
QString extension_of_pattern(const std::string& pattern) {
  QString p = qs(pattern);
  // The last dot counts: "*.tar.gz" gives "gz".
  int dot = p.lastIndexOf('.');
  if (dot < 0 || p.contains(';') || p.contains(' ')) return {};
  QString ext = p.mid(dot + 1);
  if (ext.isEmpty() || ext.contains('*') || ext.contains('?')) return {};
  return ext;
}

// A chosen file name in cp1251; a name with a character cp1251 has no byte
// for would name another file, so it is refused with a box and taken as
// cancelled.
std::optional<std::string> program_name(QWidget* parent, const QString& chosen) {
  if (auto name = cs_exact(chosen)) return name;
  QMessageBox::critical(parent, "Error",
                        "The file name has characters the program can not hold:\n" + chosen);
  return std::nullopt;
}

QString add_default_extension(const QString& chosen, const QString& selected_filter,
                              const std::vector<FileFilter>& filters) {
  QString name = chosen;
  // Only a name without a suffix is completed; one the user typed stays, even if it does not fit
  // the filter.
  if (QFileInfo(name).suffix().isEmpty()) {
    QStringList all = name_filters(filters);
    int i = static_cast<int>(all.indexOf(selected_filter));
    // If the selected filter is not in the list, the first one decides. Without filters the index
    // stays -1 and the name is returned as it came.
    if (i < 0 && !filters.empty()) i = 0;
    if (i >= 0) {
      QString ext = extension_of_pattern(filters[static_cast<std::size_t>(i)].pattern);
      if (!ext.isEmpty()) {
        // Both "report" and "report." have an empty suffix and become "report.dba" for the filter
        // "*.dba".
        if (!name.endsWith('.')) name += '.';
        name += ext;
      }
    }
  }
  return name;
}

// Room in a title bar beside its caption: the icon and the window buttons.
constexpr int kTitleBarRoom = 120;

// The width a window needs for its whole caption in its title bar (drawn by
// the window manager, often in a larger font than the window's own).
int caption_width(const QWidget& w) {
  // A quarter is added for the larger font: a caption 200 pixels wide gives 370. Multiplying
  // before dividing keeps the whole-number division from losing the quarter.
  return w.fontMetrics().horizontalAdvance(w.windowTitle()) * 5 / 4 + kTitleBarRoom;
}

// A message box sizes itself from its grid: a row as wide as the caption
// needs holds it open.
void fit_caption(QMessageBox& box) {
  // The grid is the message box's own layout. If it is of another type the cast gives null and the
  // box simply keeps its natural width.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
    grid->addItem(new QSpacerItem(caption_width(box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(),
                  0, 1, grid->columnCount());
}

// A box shows its whole text, however short its caption or its text: a box
// with no text of its own shows its caption as its text, and the box is wide
// enough for its caption, which a narrow frame would cut to "...".
QMessageBox::StandardButton show_box(QWidget* parent, QMessageBox::Icon icon, const std::string& title,
                                     const std::string& text, QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton preset = QMessageBox::NoButton) {
  QMessageBox box(icon, qs(title), qs(text.empty() ? title : text), buttons, parent);
  if (preset != QMessageBox::NoButton) box.setDefaultButton(preset);
  fit_caption(box);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

QtUi::QtUi() = default;

QtUi::~QtUi() {
  for (auto& [id, timer] : timers_) delete timer;
  // Override cursors are stacked in the application and not in this object, so one still set would
  // stay after it is gone.
  if (wait_cursor_) QApplication::restoreOverrideCursor();
}

// Without a parent window set, or once it is gone, boxes open over whichever window is active.
QWidget* QtUi::parent() const { return parent_ ? parent_.data() : QApplication::activeWindow(); }

void QtUi::set_message_view(QPlainTextEdit* view) {
  messages_ = view;
  // Writes the text held back so far, once: pending_ is emptied, so attaching another view later
  // does not repeat it.
  if (view && !pending_.isEmpty()) {
    QString text = pending_;
    pending_.clear();
    view->moveCursor(QTextCursor::End);
    view->insertPlainText(text);
  }
}

void QtUi::note(const std::string& title, const std::string& text) {
  show_box(parent(), QMessageBox::Information, title, text, QMessageBox::Ok);
}

void QtUi::error(const std::string& title, const std::string& text) {
  show_box(parent(), QMessageBox::Critical, title, text, QMessageBox::Ok);
}

bool QtUi::yes_no(const std::string& title, const std::string& text) {
  // Yes is the default button. Escape counts as No, so leaving the box without a choice gives
  // false.
  return show_box(parent(), QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                  QMessageBox::Yes) == QMessageBox::Yes;
}

int QtUi::ask_buttons(const std::string& title, const std::string& text, const std::vector<std::string>& buttons) {
  QMessageBox box(QMessageBox::Question, qs(title), qs(text.empty() ? title : text), QMessageBox::NoButton, parent());
  std::vector<QPushButton*> pushed;
  for (const std::string& b : buttons) pushed.push_back(box.addButton(qs(b), QMessageBox::ActionRole));
  if (!pushed.empty()) box.setDefaultButton(pushed.front());
  fit_caption(box);
  box.exec();
  // Buttons are compared by pointer, so two with the same label still give different numbers,
  // counted from 0.
  for (std::size_t i = 0; i < pushed.size(); ++i)
    if (box.clickedButton() == pushed[i]) return static_cast<int>(i);
  // Reached when none of the listed buttons ended the box, as with an empty list, for which Qt
  // adds an OK button of its own.
  return -1;
}

std::optional<std::string> QtUi::ask_string(const std::string& title, const std::string& prompt,
                                            const std::string& initial) {
  bool ok = false;
  QString s = QInputDialog::getText(parent(), qs(title), qs(prompt), QLineEdit::Normal, qs(initial), &ok);
  // A cancel gives no value, which keeps it apart from an empty string that the user confirmed.
  if (!ok) return std::nullopt;
  return cs(s);
}

std::optional<ListChoice> QtUi::select_from_list(const std::string& title, const std::vector<std::string>& items,
                                                 int preselected) {
  QDialog dlg(parent());
  dlg.setWindowTitle(qs(title));
  auto* layout = new QVBoxLayout(&dlg);
  auto* list = new QListWidget(&dlg);
  for (const std::string& s : items) list->addItem(qs(s));
  // A preselection outside the list falls back to the first row, so a list with items opens with a
  // row chosen.
  if (preselected >= 0 && preselected < list->count()) list->setCurrentRow(preselected);
  else if (list->count() > 0) list->setCurrentRow(0);
  layout->addWidget(list);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dlg, &QDialog::accept);
  // With no items the current row is -1, and even OK then counts as a cancel; this also keeps the
  // index below within range.
  if (dlg.exec() != QDialog::Accepted || list->currentRow() < 0) return std::nullopt;
  int row = list->currentRow();
  return ListChoice{items[static_cast<std::size_t>(row)], row};
}

std::string QtUi::open_file_name(const std::string& title, const std::vector<FileFilter>& filters,
                                 const std::string& start_dir) {
  QFileDialog dlg(parent(), qs(title), qs_path(start_dir));
  dlg.setAcceptMode(QFileDialog::AcceptOpen);
  dlg.setFileMode(QFileDialog::AnyFile);  // the file need not exist yet
  dlg.setNameFilters(name_filters(filters));
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
  QString name = add_default_extension(dlg.selectedFiles().front(), dlg.selectedNameFilter(), filters);
  // A refused name comes back as an empty string, the same answer as a cancel.
  return program_name(parent(), name).value_or("");
}

std::vector<std::string> QtUi::open_file_names(const std::string& title, const std::vector<FileFilter>& filters,
                                               const std::string& start_dir) {
  QFileDialog dlg(parent(), qs(title), qs_path(start_dir));
  dlg.setAcceptMode(QFileDialog::AcceptOpen);
  dlg.setFileMode(QFileDialog::ExistingFiles);
  dlg.setNameFilters(name_filters(filters));
  std::vector<std::string> out;
  if (dlg.exec() != QDialog::Accepted) return out;
  for (const QString& f : dlg.selectedFiles()) {
    auto name = program_name(parent(), f);
    // One name that can not be held drops the whole choice, including the names already converted,
    // so the caller does not go to work on part of it.
    if (!name) return {};
    out.push_back(*name);
  }
  return out;
}

std::string QtUi::save_file_name(const std::string& title, const std::vector<FileFilter>& filters,
                                 const std::string& start_dir) {
  return file_to_write(title, filters, start_dir, false, {});  // as typed: no extension added
}

std::string QtUi::new_file_name(const std::string& title, const std::vector<FileFilter>& filters,
                                const std::string& start_dir) {
  return file_to_write(title, filters, start_dir, true, {});
}

std::string QtUi::save_file_name_refusing(const std::string& title, const std::vector<FileFilter>& filters,
                                          const std::string& start_dir, const RefusedName& refused) {
  return file_to_write(title, filters, start_dir, false, refused);
}

std::string QtUi::new_file_name_refusing(const std::string& title, const std::vector<FileFilter>& filters,
                                         const std::string& start_dir, const RefusedName& refused) {
  return file_to_write(title, filters, start_dir, true, refused);
}

// Serves the four save functions: they differ in whether an extension is added and in whether some
// names are refused. An empty result means that the user cancelled or the name could not be held.
std::string QtUi::file_to_write(const std::string& title, const std::vector<FileFilter>& filters,
                                const std::string& start_dir, bool add_extension, const RefusedName& refused) {
  QFileDialog dlg(parent(), qs(title), qs_path(start_dir));
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  dlg.setFileMode(QFileDialog::AnyFile);
  // Asked below, once the name is known not to be refused.
  dlg.setOption(QFileDialog::DontConfirmOverwrite);
  dlg.setNameFilters(name_filters(filters));
  if (add_extension) {
    if (!filters.empty()) dlg.setDefaultSuffix(extension_of_pattern(filters.front().pattern));
    // Keeps the suffix in step when the user changes the filter. The lambda refers to dlg and
    // filters, which both last as long as this call.
    QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, [&dlg, &filters](const QString& selected) {
      int i = static_cast<int>(name_filters(filters).indexOf(selected));
      if (i >= 0) dlg.setDefaultSuffix(extension_of_pattern(filters[static_cast<std::size_t>(i)].pattern));
    });
  }
  for (;;) {
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    QString name = dlg.selectedFiles().front();
    // Done before the test for an existing file, so that the question is about the name that will
    // really be returned.
    if (add_extension) name = add_default_extension(name, dlg.selectedNameFilter(), filters);
    auto chosen = program_name(parent(), name);
    if (!chosen) return {};
    // A refused name is returned without the question about replacing, since the caller turns it
    // down itself. An empty refused function means that no name is refused. A name with no file
    // behind it needs no question either.
    if ((refused && refused(*chosen)) || !QFileInfo::exists(name)) return *chosen;
    // No: the dialog again, as it was left.
    if (show_box(&dlg, QMessageBox::Warning, title, cs(QFileInfo(name).fileName()) + " already exists.\nReplace it?",
                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes)
      return *chosen;
  }
}

void QtUi::message(const std::string& text) {
  QString t = qs(text);
  // Carriage returns go before the text is shown or held back: "a\r\nb" becomes "a\nb" either way.
  t.remove('\r');
  if (!messages_) {
    pending_ += t;
    return;
  }
  // A separate cursor adds the text, so the view's own cursor is not sent to the end when the user
  // has placed it elsewhere.
  QTextCursor c(messages_->document());
  c.movePosition(QTextCursor::End);
  c.insertText(t);
  // Scrolls to the bottom to keep the newest text in sight.
  messages_->verticalScrollBar()->setValue(messages_->verticalScrollBar()->maximum());
}

void QtUi::clear_messages() {
  // Text still held back must go too, or cleared messages would turn up when a view is attached.
  pending_.clear();
  if (messages_) messages_->clear();
}

void QtUi::beep() { QApplication::beep(); }

void QtUi::process_events() { QApplication::processEvents(QEventLoop::AllEvents); }

void QtUi::set_wait_cursor(bool on) {
  // Calls do not nest: two with true set one override cursor, and a single false takes it off.
  // This keeps Qt's cursor stack balanced.
  if (on == wait_cursor_) return;
  wait_cursor_ = on;
  if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
  else QApplication::restoreOverrideCursor();
  // Lets the new cursor appear now, while clicks and keys stay queued and can not start another
  // command from inside this call.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtUi::progress(const std::string& title, std::int64_t done, std::int64_t total) {
  // An empty title ends the progress display. The dialog is deleted later because this may run
  // inside one of its own signals, and the null pointer makes the next call build a new one.
  if (title.empty()) {
    if (progress_) progress_->deleteLater();
    progress_ = nullptr;
    return;
  }
  if (!progress_) {
    progress_ = new QProgressDialog(parent());
    // Read only when the dialog is made, so progress_can_break() has no effect on one already
    // open.
    if (progress_break_) {
      progress_->setCancelButtonText(qs("&Break"));
      // The button does not stop the work itself: it only puts the break_flag fact into the
      // dialogue state.
      connect(progress_, &QProgressDialog::canceled, this,
              [] { guarded([] { dialogue_state().replace_all(t::f(fact::break_flag)); }); });
    } else {
      progress_->setCancelButton(nullptr);
    }
    progress_->setMinimumDuration(500);
    // Otherwise Qt would reset and hide the dialog when the value reaches the total; here only an
    // empty title ends it.
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
  }
  progress_->setWindowTitle(qs(title));
  progress_->setLabelText(qs(title));
  progress_->setMinimumWidth(caption_width(*progress_));
  // QProgressDialog counts in int; scale large totals down.
  std::int64_t scale = 1;
  while (total / scale > 1000000) scale *= 10;
  // A total of 25000000 is scaled by 100 to a range of 250000, and 5000000 done then shows as
  // 50000.
  progress_->setRange(0, static_cast<int>(total / scale));  // 0..0: a busy indicator
  // The amount done is held at the total, and without a total the value stays 0.
  progress_->setValue(static_cast<int>((total > 0 ? std::min(done, total) : 0) / scale));
  // Repaints without taking user input; a press on the button waits until events are next
  // processed in full.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtUi::progress_can_break(bool on) { progress_break_ = on; }

UiPort::TimerId QtUi::start_timer(int milliseconds, std::function<void()> callback) {
  // Numbers only go up, so a stopped timer's id is not handed to a later one.
  TimerId id = next_timer_++;
  auto* timer = new QTimer(this);
  timer->setInterval(milliseconds);
  // The callback is moved into the connection and lives as long as the timer. It repeats at each
  // interval until stop_timer() is called.
  connect(timer, &QTimer::timeout, this, [cb = std::move(callback)] { guarded(cb); });
  timers_[id] = timer;
  timer->start();
  return id;
}

void QtUi::stop_timer(TimerId id) {
  auto it = timers_.find(id);
  // An unknown or already stopped id is ignored, so stopping twice does no harm.
  if (it == timers_.end()) return;
  it->second->stop();
  // A callback may stop its own timer; deleting at once would destroy the timer and the running
  // callback under its feet.
  it->second->deleteLater();
  timers_.erase(it);
}

}  // namespace lumden::gui
