// Text at the desktop boundary: the program keeps single-byte cp1251 text,
// Qt wants UTF-16. Every string that goes into a widget or comes out of one
// passes through these two.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace lumden::gui {

QString qs(std::string_view cp1251);
std::string cs(const QString& text);

}  // namespace lumden::gui
