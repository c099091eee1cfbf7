#include "analyser/tokens.h"

#include <utility>
#include <vector>

#include "analyser/calls.h"
#include "dictionary/add_word.h"
#include "dictionary/lookup.h"
#include "runtime/output.h"
#include "runtime/text.h"
#include "terms/number_words.h"
#include "terms/shared_state.h"

namespace lumden {

namespace {

constexpr char kQuote = '"';

int length(std::string_view s) { return static_cast<int>(s.size()); }

// The signs and punctuation that are a token alternative of their own.
std::optional<Term> sign_token(std::string_view t) {
  static const std::pair<std::string_view, const FixedName*> kSigns[] = {
      {"(", &alt::lpar},       {")", &alt::rpar},           {"+", &alt::plus},    {"-", &alt::minus},
      {"*", &alt::mult},       {"/", &alt::div},            {"=", &alt::equal},   {",", &alt::comma},
      {".", &alt::fullstop},   {"?", &alt::questionmark},   {"!", &alt::exclmmark}, {";", &alt::semicolon},
      {":", &alt::colon},      {"not", &alt::no},           {"nt", &alt::nt},     {"|", &alt::eol}};
  for (const auto& [text, functor] : kSigns)
    if (t == text) return t::f(*functor);
  return std::nullopt;
}

// ">" and "<", with an "=" right behind them (no white space between) taken along.
ScannedToken comparison(char sign, std::string_view rest) {
  const bool with_equal = !rest.empty() && rest.front() == '=';
  const FixedName& functor = sign == '>' ? (with_equal ? alt::ge : alt::greater) : (with_equal ? alt::le : alt::less);
  return with_equal ? ScannedToken{t::f(functor), rest.substr(1), 1} : ScannedToken{t::f(functor), rest, 0};
}

// A call token was read: the sentence counts as having words for the end rule.
void mark_call() {
  clear_formflag();
  set_formflag();
}

// The word token of T, its readings recorded; the unknown word is offered to
// the user until it is found or the user gives up.
std::optional<ScannedToken> word_token(const std::string& t, std::string_view rest) {
  const std::string word = text::to_lower(t);
  for (;;) {
    ddic(word, [&](const Reading& r) {
      sentence_state().assertz(t::f(fact::tw, {t::s(word), t::s(r.base), r.part, t::i(r.form)}));
      return kNext;
    });
    if (formflag()) return ScannedToken{t::f(alt::t, {t::s(word)}), rest, 0};
    out("\n>> Unknown word: " + t);
    if (!add_w(t)) return std::nullopt;  // the run stops: the word stays unknown
  }
}

// The token rules for the token text T at the running position, given the
// text after T: the token, the text after all it consumed, the extra count.
// A rule that fails has reported why.
std::optional<ScannedToken> check(int position, const std::string& t, std::string_view rest, ErrorReport& report) {
  if (t == ">" || t == "<") return comparison(t[0], rest);
  if (auto sign = sign_token(t)) return ScannedToken{*sign, rest, 0};
  if (auto number = number_token(t)) return ScannedToken{*number, rest, 0};
  if (text::is_digit(t[0])) {
    report("Number out of range: " + t, position);
    return std::nullopt;
  }
  if (t.size() == 1 && t[0] == kQuote) {
    auto s = scan_str(position, kQuote, rest, report);
    if (!s) return std::nullopt;
    return ScannedToken{t::f(alt::s, {t::s(s->value)}), s->rest, static_cast<int>(s->raw)};
  }
  if (t[0] == '_') {
    // A predicate call that does not scan has been reported; its name
    // goes on as a proper name and the sentence fails at its end.
    if (auto call = scan_pred(position, std::string_view(t).substr(1), rest, report)) {
      mark_call();
      return call;
    }
  }
  if (is_name(t) && text::to_upper(t[0]) == t[0]) {
    ProperNames names = scan_pr(rest, {t::s(text::to_upper(t))}, 0);
    return ScannedToken{t::f(alt::p, {t::l(std::move(names.names))}),
                        rest.substr(static_cast<std::size_t>(names.count)), names.count};
  }
  if (t == "@") {
    auto name = read_token(rest);
    if (!name || !is_name(name->text)) {
      report("Syntax error in variable: @Name", position);
      return std::nullopt;
    }
    return ScannedToken{sel_f(name->text), name->rest, length(name->text) + 1};
  }
  if (t == "#") {
    auto call = scan_fun(position, rest, report);
    if (call) mark_call();
    return call;
  }
  // A number spelt in two words or more is the number, as its digits are.
  if (auto number = number_compound(t, rest))
    return ScannedToken{t::f(alt::i, {t::i(number->value)}), number->rest, length(rest) - length(number->rest)};
  return word_token(t, rest);
}

// The words a contraction stands for, in the case of the word before the
// apostrophe ("Doesn" and "t" give "Does not"); nothing when the suffix
// makes no contraction of it.
std::optional<std::string> contraction_words(std::string_view word, std::string_view suffix) {
  const std::string low = text::to_lower(word);
  const std::string tail = text::to_lower(suffix);
  // A word written out keeps the case of the letters it shares with the word typed.
  auto cased = [&](std::string w) {
    for (std::size_t i = 0; i < word.size() && i < w.size(); ++i)
      if (w[i] == low[i]) w[i] = word[i];
    return w;
  };
  if (tail == "t") {
    if (low.size() < 2 || low.back() != 'n') return std::nullopt;
    // The few whose first part is no word of its own.
    static const std::pair<std::string_view, std::string_view> kIrregular[] = {
        {"can", "can"}, {"won", "will"}, {"shan", "shall"}, {"ain", "is"}};
    std::string verb = low.substr(0, low.size() - 1);
    for (const auto& [short_form, full] : kIrregular)
      if (low == short_form) verb = full;
    return cased(verb) + " not";
  }
  if (tail == "s") return low == "let" ? cased("let") + " us" : cased(low) + " is\" or \"" + cased(low) + " has";
  if (tail == "d") return cased(low) + " would\" or \"" + cased(low) + " had";
  static const std::pair<std::string_view, std::string_view> kSuffixes[] = {
      {"re", " are"}, {"ve", " have"}, {"ll", " will"}, {"m", " am"}};
  for (const auto& [short_form, full] : kSuffixes)
    if (tail == short_form) return cased(low) + std::string(full);
  return std::nullopt;
}

// The first contraction of the text outside quoted strings ("doesn't",
// "John's", "we're"): its message and running position. The grammar reads
// only the words written out, so the sentence is not read and the user is
// told what to write instead, before any word of it is looked up.
std::optional<std::pair<std::string, int>> find_contraction(int position, std::string_view text) {
  for (auto raw = read_token(text); raw; raw = read_token(text)) {
    text = raw->rest;
    if (raw->text.size() == 1 && raw->text[0] == kQuote) {
      auto str = find_closing_quote(kQuote, text);
      if (!str) return std::nullopt;  // the tokenizer reports it
      position += 1 + static_cast<int>(str->raw);
      text = str->rest;
      continue;
    }
    if (is_name(raw->text) && !text.empty() && text.front() == '\'') {
      auto suffix = read_token(text.substr(1));
      if (suffix && is_name(suffix->text) && text.size() > 1 && !text::is_blank(text[1])) {
        if (auto full = contraction_words(raw->text, suffix->text)) {
          const std::string typed = raw->text + "'" + suffix->text;
          return std::make_pair("Write \"" + *full + "\" for \"" + typed + "\".", position);
        }
      }
    }
    position += length(raw->text);
  }
  return std::nullopt;
}

}  // namespace

std::optional<RawToken> read_token(std::string_view s) {
  s = text::skip_blanks(s);
  if (s.empty()) return std::nullopt;
  if (s[0] != '_') {
    auto token = text::front_token(s);
    return RawToken{std::move(token->first), token->second};
  }
  // The run-time's front token starts no name with "_"; a name here may.
  std::size_t end = 1;
  while (end < s.size() && (text::is_letter(s[end]) || text::is_digit(s[end]) || s[end] == '_')) ++end;
  return RawToken{std::string(s.substr(0, end)), s.substr(end)};
}

bool is_name(std::string_view token) {
  return !token.empty() && (text::is_letter(token[0]) || token[0] == '_');
}

void ErrorReport::operator()(const std::string& message, int running_pos) {
  out("\n" + message);
  if (!pos_moved_) {
    run_.pos += running_pos;
    pos_moved_ = true;
  }
  run_.halted = true;
}

std::optional<ScannedString> find_closing_quote(char quote, std::string_view text) {
  std::size_t q = text.find(quote);
  while (q != std::string_view::npos && q > 0 && text[q - 1] == '\\') q = text.find(quote, q + 1);
  if (q == std::string_view::npos) return std::nullopt;
  ScannedString r;
  std::string_view raw = text.substr(0, q);
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\\' && i + 1 < raw.size()) {
      ++r.escapes;
      ++i;
    }
    r.value += raw[i];
  }
  r.rest = text.substr(q + 1);
  r.raw = q + 1;
  return r;
}

std::optional<ScannedString> scan_str(int running_pos, char quote, std::string_view text, ErrorReport& report) {
  auto r = find_closing_quote(quote, text);
  if (!r) report("   Quotation marks not closed.", running_pos);
  return r;
}

std::optional<Term> number_token(std::string_view token) {
  if (token.empty() || !text::is_digit(token[0])) return std::nullopt;
  if (auto i = text::str_to_int(token)) return t::f(alt::i, {t::i(*i)});
  if (auto r = text::str_to_real(token)) return t::f(alt::r, {t::r(*r)});
  return std::nullopt;
}

std::optional<Term> tokl(DialogueRun& run, int position, std::string_view text) {
  ErrorReport report(run);
  if (auto contraction = find_contraction(position, text)) {
    report(contraction->first, contraction->second);
    return std::nullopt;
  }
  Terms tokens;
  // Once the stop is asked for, the sentence fails whatever follows: the
  // rest is not read, so nothing more is reported or asked of the user.
  while (!run.halted) {
    auto raw = read_token(text);
    if (!raw) break;
    auto token = check(position, raw->text, raw->rest, report);
    if (!token) {
      run.halted = true;  // every failing rule has reported and asked for it already
      break;
    }
    tokens.push_back(std::move(token->token));
    position += length(raw->text) + token->count;
    text = token->rest;
  }
  if (run.halted) return std::nullopt;
  return t::l(std::move(tokens));
}

void forget_readings() { sentence_state().clear(fact::tw); }

}  // namespace lumden
