// The tokenizer: one sentence's text to its token list (`toklist`), with every
// dictionary reading of every word recorded as a tw fact of sentence_state.
//
//   tokl(0, "John is a teacher.")   [p(["JOHN"]), t("is"), t("a"), t("teacher"), fullstop]
//   tokl(0, "a >= 3.5.")            [t("a"), ge, r(3.5), fullstop]
//   tokl(0, "@X := 5.")             [v("@X"), colon, equal, i(5), fullstop]
//   tokl(0, "two hundred cats")     [i(200), t("cats")]
//
// Token reading: white space (blank, tab, line feed, vertical tab, form feed,
// carriage return, byte 26) is skipped; then a number (text.h's number
// token: decimal, "0x" hex, "0o" octal, a real when "." or an exponent and a
// digit follow or the digits are too many for 32 bits; never a hex float), a
// name (a letter or "_", then letters, digits and "_"), or one character.
// Then the token rules, in order: signs and punctuation ("(" ")" "+" "-" "*"
// "/" ">" ">=" "<" "<=" "=" "," "." "?" "!" ";" ":"), "not" -> no, "nt" -> nt,
// "|" -> eol, numbers i/r, a quoted string s, "_name(...)" -> pred, a name
// whose first character upper-casing leaves alone -> p (the capitalised run,
// last name first: "I" and the first word of a sentence are names too),
// "@name" -> v or f, "#name(...)" -> fun, a number spelt in two words or
// more -> i ("twenty-one", "two hundred": terms/number_words.h), and every
// other token a word t(lower case) looked up with ddic; a single number word
// ("five") is a word. "nan" and "inf" are words. A word the
// dictionary lacks is reported (">> Unknown word: " and the word as typed)
// and offered to the user (add_w); when the user adds it, it is read again.
//
// Every failure is reported and stops the run (DialogueRun::halted): an unclosed
// quote, a call that does not scan, "@" without a name, a number out of
// range, an unknown word the user does not add. The tokenizer fails exactly
// when the run is halted at the end of the text; otherwise it gives every
// token of the text. The first report of a sentence moves the run's
// position forward by the running position of the faulty token; later
// reports of the same sentence only write their message.
//
// The running position starts at the caller's offset and grows by each
// token's length and the extra characters its rule consumed (">=", a quoted
// string, "@" and its name, a call, a run of names, the words of a number
// after its first); white space before a token is not counted.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "runtime/term.h"
#include "terms/dialogue_run.h"

namespace lumden {

// A token list the grammar works on, as a view over the tokens.
using Tokens = std::span<const Term>;

// One token text of the token reading and the text after it (white space
// after the token stays there); nullopt when only white space is left.
struct RawToken {
  std::string text;
  std::string_view rest;
};
std::optional<RawToken> read_token(std::string_view text);
// A token text that is a name: a letter or "_" first.
bool is_name(std::string_view token);

// The reports of one sentence. Each writes a line break and its message to
// the current output and halts the run; only the first moves the run's
// position (by the faulty token's running position), so that it points at
// the first error even when one fault gives two reports (an unclosed quote
// inside a call).
class ErrorReport {
 public:
  explicit ErrorReport(DialogueRun& run) : run_(run) {}
  void operator()(const std::string& message, int running_pos);

 private:
  DialogueRun& run_;
  bool pos_moved_ = false;
};

// The quoted-string scanner. Given the text after an opening quote: the
// string with its escapes removed (a backslash makes the next character
// literal), the text after the closing quote, and the number of escapes. A
// quote after a backslash never closes the string.
struct ScannedString {
  std::string value;
  std::string_view rest;
  int escapes = 0;
  std::size_t raw = 0;  // characters after the opening quote, closing quote included
};
std::optional<ScannedString> find_closing_quote(char quote, std::string_view text);
// As find_closing_quote; without a closing quote it reports "   Quotation
// marks not closed." at the running position and fails.
std::optional<ScannedString> scan_str(int running_pos, char quote, std::string_view text, ErrorReport& report);

// The value token of a number token text: i(value) or r(value); nullopt when
// the text is no number (a word, "nan", "inf") or out of range.
std::optional<Term> number_token(std::string_view token);

// The tokens of a sentence's text from the running position `position`;
// nullopt when the run is halted at the end (after the report of what
// failed). A run halted already reads nothing.
std::optional<Term> tokl(DialogueRun& run, int position, std::string_view text);

// Forgets the word readings of the previous sentence (every tw fact).
void forget_readings();

}  // namespace lumden
