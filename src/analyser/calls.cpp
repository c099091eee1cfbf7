/*
 * Reads the text after a call's name, a "(" or a first proper name and turns it into terms.
 * scan_fun and scan_pred look for the "(", lower-case the name and share scan_fun1 for the
 * arguments; when any of this fails they report the syntax error and give nothing. Those three
 * return the unread text and a count, while scan_pr returns only the names and a count.
 */
#include "analyser/calls.h"

#include <utility>

#include "runtime/strings.h"
#include "runtime/text.h"
#include "terms/sentence_types.h"

namespace lumden {

namespace {

int length(std::string_view s) { return static_cast<int>(s.size()); }

bool is_open_paren(const std::optional<RawToken>& t) { return t && t->text == "("; }

// A number item, negated when a "-" stood in front of it.
Term negated(const Term& number) {
  // Expects i(n) or r(x): whatever is not i/1 is read as a real.
  if (number.is(alt::i, 1)) return t::f(alt::i, {t::i(-number.arg(0).as_int())});
  return t::f(alt::r, {t::r(-1.0 * number.arg(0).as_real())});
}

}  // namespace

std::optional<ScannedToken> scan_fun(int position, std::string_view text, ErrorReport& report) {
  if (auto name = read_token(text)) {
    auto paren = read_token(name->rest);
    if (is_open_paren(paren)) {
      const std::string lower = text::to_lower(name->text);
      if (auto args = scan_fun1(position, lower, paren->rest, report))
        return ScannedToken{t::f(alt::fun, {t::s(lower), t::l(std::move(args->args))}), args->rest, args->count};
    }
  }
  report("Syntax error in function: #fun(...)", position);
  return std::nullopt;
}

std::optional<ScannedToken> scan_pred(int position, std::string_view name, std::string_view text,
                                      ErrorReport& report) {
  auto paren = read_token(text);
  if (is_open_paren(paren)) {
    const std::string lower = text::to_lower(name);
    if (auto args = scan_fun1(position, lower, paren->rest, report))
      return ScannedToken{t::f(alt::pred, {t::s(lower), t::l(std::move(args->args))}), args->rest, args->count};
  }
  report("Syntax error in predicate: _pred(...)", position);
  return std::nullopt;
}

std::optional<ScannedArgs> scan_fun1(int position, std::string_view name, std::string_view text,
                                     ErrorReport& report) {
  // #num( leaves its argument to the ordinary tokens that follow.
  if (name == "num") return ScannedArgs{{}, text, 4};
  ScannedArgs r;
  // Starts at 1 for the "("; the name, its "#" or "_" and the closing ")" are added only at the
  // end.
  int count = 1;
  for (;;) {
    strings::Skipped blanks = strings::skipspaces(text);
    count += blanks.count;
    auto token = read_token(blanks.rest);
    if (!token) return std::nullopt;
    const std::string& t = token->text;
    if (t == "@") {
      auto var = read_token(token->rest);
      if (!var || !is_name(var->text)) return std::nullopt;
      // Inside a call the whole name is one variable: "@spWho" becomes v("@SPWHO") here, without
      // the tag that sel_f would split off.
      r.args.push_back(t::f(alt::v, {t::s("@" + text::to_upper(var->text))}));
      count += 1 + length(var->text);
      text = var->rest;
    } else if (t == "\"") {
      auto s = scan_str(position, '"', token->rest, report);
      if (!s) return std::nullopt;
      r.args.push_back(t::f(alt::s, {t::s(s->value)}));
      count += 1 + static_cast<int>(s->raw);
      text = s->rest;
    } else if (auto number = number_token(t)) {
      r.args.push_back(*number);
      count += length(t);
      text = token->rest;
    } else if (t == "-") {
      auto digits = read_token(token->rest);
      auto value = digits ? number_token(digits->text) : std::nullopt;
      if (!value) return std::nullopt;
      r.args.push_back(negated(*value));
      count += 1 + length(digits->text);
      text = digits->rest;
    } else if (t == ",") {
      // A comma adds no argument, so "(,1,,2)" gives just the two arguments 1 and 2.
      count += 1;
      text = token->rest;
    } else if (t == ")") {
      r.rest = token->rest;
      // For "#f(1 2)" count is 4 by now, and 1 + 1 + 4 + 1 = 7 is the length of the whole call.
      r.count = length(name) + 1 + count + 1;
      return r;
    } else {
      return std::nullopt;
    }
  }
}

Term sel_f(std::string_view name) {
  if (name.empty() || name[0] < 'a' || name[0] > 'z')
    return t::f(alt::v, {t::s("@" + text::to_upper(name))});
  // "spWho" stops at k = 2 and gives f("@WHO", "sp"); a name like "who" is all tag and gives
  // f("@", "who").
  std::size_t k = 0;
  while (k < name.size() && ((name[k] >= 'a' && name[k] <= 'z') || text::is_digit(name[k]))) ++k;
  return t::f(alt::f, {t::s("@" + text::to_upper(name.substr(k))), t::s(name.substr(0, k))});
}

ProperNames scan_pr(std::string_view text, Terms names, int count) {
  std::string_view rest = text;
  for (;;) {
    auto token = read_token(rest);
    if (!token || !is_name(token->text) || text::to_upper(token->text[0]) != token->text[0]) break;
    names.insert(names.begin(), t::s(text::to_upper(token->text)));
    rest = token->rest;
  }
  // What was consumed is the difference of the two lengths: " Smith Jones said" adds 12. With no
  // name taken, rest is still text and the count comes back as given.
  return {std::move(names), count + length(text) - length(rest)};
}

}  // namespace lumden
