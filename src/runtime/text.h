// cp1251 text services, independent of the process locale: byte classes,
// case mapping, the front token of a text, number reading, and the
// conversion to and from UTF-8 that the desktop boundary and the import of
// UTF-8 files need.
//
// Case mapping moves "A".."Z" and the Cyrillic capitals 0xC0..0xDF by 0x20
// to their small letters, and back; no other byte changes case (so 0xA8 and
// 0xB8, the pair outside that block, stay as they are).
//
// The front token of a text skips the blanks (space, tab, line feed,
// vertical tab, form feed, carriage return, byte 26) and gives
//   a number:  decimal digits, "0x" and hex digits, or "0o" and octal digits;
//              decimal digits followed by "." or "e"/"E" and a digit, or by
//              "e-"/"E-" and a digit, make a real instead: digits, an optional
//              "." and digits, an optional "e"/"E", sign and digits
//              ("3.5e+2", but "3e+2" is "3" followed by "e", "+", "2"); decimal
//              digits too many for 32 bits read the same way;
//   a word:    a letter, then letters, digits and underscores;
//   or else the next byte on its own.
// Letters are "A".."Z", "a".."z" and the cp1251 letters: the bytes 192..255
// and the pair 168, 184 outside that block; every other byte above 127 (the
// dashes, quotation marks and other signs of the code page) is a token of
// its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace lumden::text {

// The case mapping of one character (up_low and low_up of the string
// helpers) and of a text. Inline: searches fold every byte they compare.
inline char to_lower(char c) {
  const auto b = static_cast<unsigned char>(c);
  if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDF)) return static_cast<char>(b + 0x20);
  return c;
}
char to_upper(char c);
std::string to_lower(std::string_view s);
std::string to_upper(std::string_view s);

// A letter by the front-token rule (see above).
bool is_letter(char c);
bool is_digit(char c);  // "0".."9"
// Space, tab, line feed, vertical tab, form feed, carriage return, byte 26.
bool is_blank(char c);
// The characters of a name in term text and in type and fact declarations:
// it starts with an ASCII letter or "_" and goes on with ASCII letters,
// digits and "_". (Words of sentences are the front token's, above.)
bool is_name_start(char c);
bool is_name_char(char c);
// The white space between the parts of term text and of declarations:
// space, tab, line feed, carriage return. Narrower than is_blank, whose
// vertical tab, form feed and byte 26 are characters of a term's text.
bool is_term_space(char c);

// The text without its leading blanks.
std::string_view skip_blanks(std::string_view s);
// The text without blanks at either end.
std::string_view trim_blanks(std::string_view s);

// The front token and the text behind it (blanks after the token stay in the
// rest); nullopt for a text of blanks only.
std::optional<std::pair<std::string, std::string_view>> front_token(std::string_view s);

// An integer: an optional sign, then decimal digits, "0x" and hex digits or
// "0o" and octal digits, with blanks allowed around. Fails on anything else
// and on values outside the 32-bit range.
std::optional<std::int32_t> str_to_int(std::string_view s);
// A real: an optional sign, digits, an optional "." and digits, an optional
// exponent ("e" or "E", an optional sign, digits), with blanks allowed around.
// An integer text reads as its real. Fails on anything else and on a value
// too large or too small for a double.
std::optional<double> str_to_real(std::string_view s);

// cp1251 <-> UTF-8, where text comes in from outside or goes out: the
// desktop boundary, and the import of a file written in UTF-8. The
// unassigned byte 0x98 maps to U+0098 so that every byte survives the round
// trip. Text that is not valid UTF-8, and characters cp1251 has no byte
// for, become "?".
std::string cp1251_to_utf8(std::string_view s);
std::string utf8_to_cp1251(std::string_view s);
// As utf8_to_cp1251 with another byte than "?" for what has none.
std::string utf8_to_cp1251(std::string_view s, char missing);
// As utf8_to_cp1251, but nullopt instead of any "?" put in: for names that
// must come through unchanged (file names from the file system).
std::optional<std::string> utf8_to_cp1251_exact(std::string_view s);
// As utf8_to_cp1251, and how many "?" were put in (for characters cp1251
// has no byte for and for bytes that are no UTF-8).
std::string utf8_to_cp1251_counted(std::string_view s, std::size_t& replaced);

// UTF-8 that a file may begin with, the byte-order mark.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
// Whether bytes read from a file are UTF-8 rather than cp1251: every byte
// belongs to a valid UTF-8 sequence and at least one sequence is of several
// bytes. Text in cp1251 with letters beyond ASCII is hardly ever that (its
// small Cyrillic letters, 0xE0..0xFF, would each have to lead a sequence
// of three or four bytes); ASCII text is both, and is read alike.
bool is_utf8_text(std::string_view s);

}  // namespace lumden::text
