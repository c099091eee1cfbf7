// Words, word lists, formulas, function calls, commands and their tokens.
#include <cstdio>

#include "dictionary/lookup.h"
#include "terms/convert.h"
#include "terms/sentence_types.h"
#include "terms/word_tests.h"
#include "terms/word_values.h"
#include "writer/write_util.h"
#include "writer/writer.h"

namespace lumden {

using namespace writer;

namespace {

// The dictionary's form of "be" with this number, "be" stored with the part
// of all nine forms; nothing when it has none.
std::optional<std::string> be_form(int number) {
  static const Term be_part = t::f(alt::v, {t::l({t::i(0x102), t::i(0x103), t::i(0x104), t::i(0x105), t::i(0x106),
                                               t::i(0x107), t::i(0x108), t::i(0x109)})});
  std::optional<std::string> found;
  // The search goes on past forms with other numbers and stops at the first match, which is copied
  // out of the callback.
  ddic("be", be_part, [&](const std::string& form, int n) {
    if (n != number) return kNext;
    found = form;
    return kStop;
  });
  return found;
}

// The integer test comes last and lets write_word call as_int on the form number without a further
// check.
bool is_verb_word(const Term& w) { return w.is(alt::w, 4) && w.arg(2).is(alt::v, 1) && w.arg(3).is_int(); }

}  // namespace

// The empty words n and n1 succeed without adding anything. The questions rely on this when they
// blank the verb slot after moving the verb to the front.
bool write_word1(const Term& word, std::string& text) {
  if (auto s = wform_str(word)) {
    put(text, *s);
    return true;
  }
  return word.is(alt::n, 0) || word.is(alt::n1, 0);
}

bool write_word(const Term& word, std::string& text) {
  Nest nest;
  if (is_verb_word(word) && word.arg(3).as_int() == 10) {
    text += " will";
    // This goes to write_word1, not back to write_word: the form number is still 10, and the same
    // branch would be taken again.
    return write_word1(word, text);
  }
  if (chk_pred_form1(word)) {
    // Bit 0x8000 is masked off before the lookup, so a number 0x8003 asks for form 3 of "be". If
    // there is no such form, the word is written by itself below.
    if (auto be = be_form(word.arg(3).as_int() & ~0x8000)) {
      put(text, *be);
      put(text, word.arg(0).as_str());
      return true;
    }
  }
  if (write_word1(word, text)) return true;
  if (word.is(alt::no, 2)) {
    text += " not";
    return write_word(word.arg(1), text);
  }
  return false;
}

// The list must end in n; an open end n1 makes it fail.
bool write_wordllist(const Term& words, std::string& text) {
  return write_plain_list(words, ChainEnd::closed, text,
                          [](const Term& e, std::string& t) { return write_word(e, t); });
}

// ---- Expressions -------------------------------------------------------------

namespace {

bool write_exp1(const Term& e, std::string& text);

// c(op, [A, B]) for this operator: its two operands.
const Terms* operands(const Term& e, std::string_view op) {
  if (!e.is(alt::c, 2) || !e.arg(0).is_str() || e.arg(0).as_str() != op || !e.arg(1).is_list()) return nullptr;
  const Terms& args = e.arg(1).elements();
  return args.size() == 2 ? &args : nullptr;
}

// The operand count tells two uses of one operator apart: c("-", [A]) is a sign and c("-", [A, B])
// a subtraction.
const Terms* unary(const Term& e, std::string_view op) {
  if (!e.is(alt::c, 2) || !e.arg(0).is_str() || e.arg(0).as_str() != op || !e.arg(1).is_list()) return nullptr;
  const Terms& args = e.arg(1).elements();
  return args.size() == 1 ? &args : nullptr;
}

// One level of the left-nested ladders: the left operand a level up, the
// right one at this level. An operator whose operand cannot be written
// fails at once: falling on to the factor level would bring the same term
// back here without end.
template <class Left, class Right>
bool level(const Term& e, std::initializer_list<std::string_view> ops, std::string& text, Left left, Right right,
           bool& done) {
  for (std::string_view op : ops)
    if (const Terms* ab = operands(e, op)) {
      // Setting done before the operands are tried lets the caller tell "operator found, operand
      // failed" from "no such operator here"; only the second may go on to the next level.
      done = true;
      if (!left((*ab)[0], text)) return false;
      put(text, op);
      return right((*ab)[1], text);
    }
  done = false;
  return false;
}

bool write_exp3(const Term& e, std::string& text);

// A sum met here matches neither operator and goes on to write_exp3, which brackets it. So c("*",
// [c("+", [A, B]), C]) becomes " ( A + B) * C".
bool write_exp2(const Term& e, std::string& text) {
  Nest nest;
  bool done;
  bool ok = level(e, {"*", "/"}, text, write_exp3, write_exp2, done);
  return done ? ok : write_exp3(e, text);
}

// A right operand of the same level needs no brackets, a left one gets them: c("-", [A, c("-", [B,
// C])]) is written " A - B - C", and c("-", [c("-", [A, B]), C]) is written " ( A - B) - C".
bool write_exp1(const Term& e, std::string& text) {
  Nest nest;
  bool done;
  bool ok = level(e, {"+", "-"}, text, write_exp2, write_exp1, done);
  return done ? ok : write_exp2(e, text);
}

bool write_exp3(const Term& e, std::string& text) {
  Nest nest;
  if (e.is(alt::v, 1)) {
    put(text, e.arg(0).as_str());
    return true;
  }
  if (const Terms* a = unary(e, "-")) {
    // The sign stands directly before its operand.
    std::string operand;
    // The operand is written apart so that its leading blank can be dropped: " x" becomes " -x".
    // The empty test is needed because append from position 1 throws on an empty string.
    if (!write_exp3((*a)[0], operand) || operand.empty()) return false;
    text += " -";
    text.append(operand, 1);
    return true;
  }
  if (auto word = terms::from_generic::word_list(e))
    if (auto s = wform_str(*word)) {
      put(text, *s);
      return true;
    }
  if (e.is(alt::fun, 2)) return write_fun(e.arg(0).as_str(), e.arg(1), text);
  // An operator term arrives here as a left operand, under a sign or from a level that does not
  // know it. Passing the same term to write_exp1 ends, since one of the two levels there matches
  // each of these four operators.
  for (std::string_view op : {"+", "-", "*", "/"})
    if (operands(e, op)) {
      text += " (";
      if (!write_exp1(e, text)) return false;
      text += ')';
      return true;
    }
  return false;
}

bool write_logexp3(const Term& e, std::string& text);

// One level of the logical ladder: c(op, [A, B]) as A one level up, the
// word, B at this level; any other term one level up.
bool logical(const Term& e, std::string_view op, const char* word, std::string& text,
             bool (*up)(const Term&, std::string&), bool (*same)(const Term&, std::string&)) {
  // The right operand is written by the same level again, so a long chain of one operator uses up
  // one level of nesting per link.
  Nest nest;
  const Terms* ab = operands(e, op);
  if (!ab) return up(e, text);
  if (!up((*ab)[0], text)) return false;
  text += word;
  return same((*ab)[1], text);
}

// "and" binds tighter than "or": c("o", [c("a", [A, B]), C]) needs no brackets, while c("a",
// [c("o", [A, B]), C]) has its left side bracketed by write_logexp3.
bool write_logexp2(const Term& e, std::string& text) { return logical(e, "a", " and", text, write_logexp3, write_logexp2); }
bool write_logexp1(const Term& e, std::string& text) { return logical(e, "o", " or", text, write_logexp2, write_logexp1); }

bool write_logexp3(const Term& e, std::string& text) {
  Nest nest;
  // The operand stays at this level, so a negated "and" or "or" is bracketed and the "not" covers
  // the whole of it.
  if (const Terms* a = unary(e, "n")) {
    text += " not";
    return write_logexp3((*a)[0], text);
  }
  // Both sides go through write_exp, which lets a plain string stand quoted on either side of the
  // comparison.
  if (e.is(alt::c, 2) && e.arg(0).is_str() && is_compar(e.arg(0).as_str()))
    if (const Terms* ab = operands(e, e.arg(0).as_str())) {
      if (!write_exp((*ab)[0], text)) return false;
      put(text, e.arg(0).as_str());
      return write_exp((*ab)[1], text);
    }
  // As with the arithmetic brackets, write_logexp1 matches the operator itself and does not send
  // the same term back here.
  if (operands(e, "o") || operands(e, "a")) {
    text += " (";
    if (!write_logexp1(e, text)) return false;
    text += ')';
    return true;
  }
  // Whatever is no operator must convert to a sentence. This closes a circle, as write_sent can
  // lead back to write_logexp; the Nest objects on the way bound it.
  auto sent = terms::from_generic::sent_list(e);
  return sent && write_sent(*sent, text);
}

}  // namespace

bool write_exp(const Term& e, std::string& text) {
  // Only a string that is a whole side is caught here; operands inside arithmetic go straight to
  // the levels below and miss this case.
  if (e.is(alt::s, 1) && e.arg(0).is_str()) {
    text += " \"";
    text += e.arg(0).as_str();
    text += '"';
    return true;
  }
  return write_exp1(e, text);
}

bool write_logexp(const Term& e, std::string& text) { return write_logexp1(e, text); }

// ---- Calls and commands ------------------------------------------------------------

namespace {

// The items of a list, the first after `first_sep`, every later one after
// ", "; fails at the first item without a text.
template <class ItemText>
bool write_items(std::string_view first_sep, const Term& items, std::string& text, ItemText item_text) {
  // An empty list succeeds and writes nothing, not even first_sep. Items already written stay in
  // the text when a later one fails.
  if (!items.is_list()) return false;
  std::string_view sep = first_sep;
  for (const Term& item : items.elements()) {
    auto s = item_text(item);
    if (!s) return false;
    text += sep;
    text += *s;
    sep = ", ";
  }
  return true;
}

}  // namespace

// Every argument must convert to a word that has a written form; nested calls and operators are
// not tried here.
bool write_fun_args(std::string_view first_sep, const Term& args, std::string& text) {
  return write_items(first_sep, args, text, [](const Term& a) -> std::optional<std::string> {
    auto word = terms::from_generic::word_list(a);
    return word ? wform_str(*word) : std::nullopt;
  });
}

std::optional<std::string> tok_str(const Term& tok) {
  if (!tok.is_compound()) return std::nullopt;
  static const std::pair<const FixedName*, const char*> kMarks[] = {
      {&alt::comma, ","},     {&alt::semicolon, ";"}, {&alt::colon, ":"},   {&alt::fullstop, "."},
      {&alt::questionmark, "?"}, {&alt::exclmmark, "!"}, {&alt::lpar, "("},  {&alt::rpar, ")"},
      {&alt::plus, "+"},      {&alt::minus, "-"},     {&alt::mult, "*"},    {&alt::div, "/"},
      {&alt::greater, ">"},   {&alt::ge, ">="},       {&alt::less, "<"},    {&alt::le, "<="},
      {&alt::equal, "="},     {&alt::no, "not"},      {&alt::nt, "nt"},     {&alt::eol, "|"}};
  // The marks are matched only for names without arguments, so a no(...) holding a word is not
  // taken for the token "not".
  if (tok.arity() == 0) {
    for (const auto& [name, mark] : kMarks)
      if (tok.name() == *name) return std::string(mark);
    return std::nullopt;
  }
  if (tok.is(alt::t, 1) || tok.is(alt::s, 1) || tok.is(alt::v, 1)) return tok.arg(0).as_str();
  if (tok.is(alt::i, 1) || tok.is(alt::r, 1)) return wform_str(tok);
  if (tok.is(alt::p, 1)) return prop_str(tok.arg(0));
  // The second string goes in after the first character of the first one: f("()", "x") gives
  // "(x)". An empty first string is turned away because substr(1) would throw on it; with one
  // character the tail is just empty.
  if (tok.is(alt::f, 2)) {
    const std::string& a = tok.arg(0).as_str();
    if (a.empty()) return std::nullopt;
    return a.substr(0, 1) + tok.arg(1).as_str() + a.substr(1);
  }
  return std::nullopt;  // fun, pred
}

bool write_tokl(std::string_view first_sep, const Term& toks, std::string& text) {
  return write_items(first_sep, toks, text, tok_str);
}

// The arguments are collected apart, so a call that cannot be written leaves the text untouched.
// Name f with the words a and b gives " #f( a, b)".
bool write_fun(std::string_view name, const Term& args, std::string& text) {
  std::string inside;
  if (!write_fun_args(" ", args, inside)) return false;
  text += " #";
  text += name;
  text += '(';
  text += inside;
  text += ')';
  return true;
}

namespace {

void command_head(std::string_view name, std::string& text) {
  put(text, name);
  text += ':';
}

}  // namespace

// No end mark is added, since the sentence brings its own. With n for the sentence the command is
// just its head, " name:".
bool write_comm(std::string_view name, const Term& sent, std::string& text) {
  command_head(name, text);
  return sent.is(alt::n, 0) || write_sent(sent, text);
}

// The items are tokens, so marks and raw text are spelled by tok_str, still with ", " between
// them. Unlike write_fun, a failure leaves the command head in the text.
bool write_comm1(std::string_view name, const Term& toks, std::string& text) {
  command_head(name, text);
  if (!write_tokl(" ", toks, text)) return false;
  text += '.';
  return true;
}

// This differs from write_comm1 in its items: they go through the word conversion of
// write_fun_args, so a punctuation token has no special spelling here.
bool write_comm2(std::string_view name, const Term& args, std::string& text) {
  command_head(name, text);
  if (!write_fun_args(" ", args, text)) return false;
  text += '.';
  return true;
}

}  // namespace lumden
