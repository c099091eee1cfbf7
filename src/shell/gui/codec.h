// Text at the desktop boundary: the program keeps single-byte cp1251 text,
// Qt wants UTF-16. Every string that goes into a widget or comes out of one
// passes through these, and so does every position in an editor's text.
//
// cs() gives exactly one byte per character. A character cp1251 has no byte
// for (a Chinese letter; an emoji, two UTF-16 units; a lone surrogate unit)
// becomes kNoByte, the one byte cp1251 leaves unassigned, which qs() shows
// as U+FFFD. Not "?": that would end a sentence the user never ended. The
// position maps count the same way, so a position means the same place in
// the editor and in the program whatever the text holds.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace lumden::gui {

inline constexpr char kNoByte = '\x98';

QString qs(std::string_view cp1251);
std::string cs(const QString& text);
// As cs, but nullopt when a character would become kNoByte: for names that
// must come through unchanged (file names).
std::optional<std::string> cs_exact(const QString& text);
// A program path as Qt's file classes want it: the file system's name
// (runtime/paths.h os_path), so Qt opens the file the core would.
QString qs_path(std::string_view cp1251_path);

// The number of program bytes in front of the first `units` UTF-16 units of
// the text (a unit inside a surrogate pair counts as in front of its character).
int core_offset(const QString& text, int units);
// The number of UTF-16 units in front of the first `bytes` program bytes of
// the text; offsets behind the text give its length.
int editor_offset(const QString& text, int bytes);

}  // namespace lumden::gui
