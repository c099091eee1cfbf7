#include "shell/gui/codec.h"

#include "runtime/paths.h"
#include "runtime/text.h"

namespace lumden::gui {

namespace {

// A surrogate pair at i: the character takes two units.
bool pair_at(const QString& text, qsizetype i) {
  return i + 1 < text.size() && text[i].isHighSurrogate() && text[i + 1].isLowSurrogate();
}

// The text in UTF-8 with every lone surrogate as U+FFFD, one character each.
std::string utf8_of(const QString& text) {
  QString clean;
  clean.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (pair_at(text, i)) {
      clean += text[i];
      clean += text[++i];
    } else if (text[i].isSurrogate()) {
      clean += QChar(QChar::ReplacementCharacter);
    } else {
      clean += text[i];
    }
  }
  return clean.toStdString();
}

}  // namespace

QString qs(std::string_view cp1251) {
  return QString::fromStdString(text::cp1251_to_utf8(cp1251)).replace(QChar(0x98), QChar::ReplacementCharacter);
}

std::string cs(const QString& text) { return text::utf8_to_cp1251(utf8_of(text), kNoByte); }

std::optional<std::string> cs_exact(const QString& text) { return text::utf8_to_cp1251_exact(utf8_of(text)); }

QString qs_path(std::string_view cp1251_path) { return QString::fromStdString(os_path(cp1251_path)); }

int core_offset(const QString& text, int units) {
  int bytes = 0;
  for (qsizetype i = 0; i < units && i < text.size(); ++i, ++bytes) {
    if (!pair_at(text, i)) continue;
    if (i + 1 >= units) break;  // between the two units of one character
    ++i;
  }
  return bytes;
}

int editor_offset(const QString& text, int bytes) {
  qsizetype i = 0;
  for (int b = 0; b < bytes && i < text.size(); ++b) i += pair_at(text, i) ? 2 : 1;
  return static_cast<int>(i);
}

}  // namespace lumden::gui
