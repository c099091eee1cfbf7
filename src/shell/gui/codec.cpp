#include "shell/gui/codec.h"

#include "runtime/text.h"

namespace lumden::gui {

QString qs(std::string_view cp1251) { return QString::fromStdString(text::cp1251_to_utf8(cp1251)); }

std::string cs(const QString& text) { return text::utf8_to_cp1251(text.toStdString()); }

}  // namespace lumden::gui
