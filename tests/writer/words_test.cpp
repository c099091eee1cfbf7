// Words, formulas, function calls, commands, tokens, modifiers by position
// class, and the separators of the lists.
#include "terms/convert.h"
#include "terms/shared_state.h"
#include "writer/writer.h"
#include "writer_fixture.h"

namespace lumden::wrtest {
namespace {

// These helpers wrap one writer each as a closure over its term, to be run later on a text that
// may already have content. Logical formulas and number expressions have separate entries,
// write_logexp and write_exp, because they start at different bracket levels.
Writer word(Term w) { return [w](std::string& t) { return write_word(w, t); }; }
Writer logexp(Term e) { return [e](std::string& t) { return write_logexp(e, t); }; }
Writer exp(Term e) { return [e](std::string& t) { return write_exp(e, t); }; }
Writer sent(Term s) { return [s](std::string& t) { return write_sent(s, t); }; }
// The closure keeps just the pointer, so cls must outlive it; the string literals used below do.
Writer advm(const char* cls, Term a) { return [cls, a](std::string& t) { return write_advm(cls, a, t); }; }
// The phrase is wrapped by io() here, so rows pass the bare prepositional phrase, negated or not.
Writer part_io(Term phrase) { return [phrase](std::string& t) { return write_indirobj(io(phrase), t); }; }
Writer dirobj(Term o) { return [o](std::string& t) { return write_dirobj(0, o, t); }; }

class Words : public WriterTest {};

TEST_F(Words, WordForms) {
  // The form code counts for verbs alone: 10 gives " will go" on a verb but plain " go" on a noun.
  // In a passive the bit 0x8000 is joined with a lower code, so 0x8005 is the bit plus 5 and adds
  // " is". A proper name holds its parts last first, so YORK, NEW is written " NEW YORK".
  check({
      {"future", word(verb("go", "go", 10)), " will go"},
      {"passive with is", word(verb("written", "write", 0x8005)), " is written"},
      {"passive with were", word(verb("written", "write", 0x8009)), " were written"},
      {"passive bit alone: no form of be", word(verb("written", "write", 0x8000)), " written"},
      {"the codes mean nothing on a noun",
       word(t::f(alt::w, {t::s("go"), t::s("go"), t::f(alt::n, {t::l({})}), t::i(10)})), " go"},
      {"gerund and infinitive are the word", word(verb("swimming", "swim", 12)), " swimming"},
      {"negated", word(neg("x", noun("good"))), " not good"},
      {"twice negated", word(neg("x", neg("y", noun("good")))), " not not good"},
      {"a word variable", word(var("X")), " X"},
      {"a string is quoted", word(t::f(alt::s, {t::s("abc")})), " \"abc\""},
      {"an integer", word(gi(42)), " 42"},
      {"a real", word(t::f(alt::r, {t::r(2.5)})), " 2.5"},
      {"a proper name", word(t::f(alt::p, {t::l({t::s("YORK"), t::s("NEW")})})), " NEW YORK"},
      {"the empty words write nothing", word(n1()), ""},
      {"a call fails", word(t::f(alt::fun, {t::s("f"), t::l({})})), kFails},
      {"a negated call fails", word(neg("", t::f(alt::pred, {t::s("f"), t::l({})}))), kFails},
  });
}

TEST_F(Words, FormulasAreBracketedByLevel) {
  const Term one = gi(1), two = gi(2), three = gi(3);
  const Term p = t::f(alt::w, {t::s("p"), t::s("p"), t::f(alt::n, {t::l({})}), t::i(1)});
  // An operand is bracketed when it binds more loosely than its place allows. The left place of
  // "+" is stricter than the right: (1 + 2) + 3 keeps its brackets, while 1 + (2 + 3) is written
  // flat. "and" binds tighter than "or", so only an "or" inside an "and" needs them. The blank
  // after "(" is the one the first number brings.
  check({
      {"left-nested sum", exp(c("+", {c("+", {one, two}), three})), " ( 1 + 2) + 3"},
      {"right-nested sum", exp(c("+", {one, c("+", {two, three})})), " 1 + 2 + 3"},
      {"a sum as a factor", exp(c("*", {c("+", {one, two}), three})), " ( 1 + 2) * 3"},
      {"a product in a sum", exp(c("+", {c("*", {one, two}), three})), " 1 * 2 + 3"},
      {"negative number", exp(c("-", {t::f(alt::i, {t::i(5)})})), " -5"},
      {"negative sum", exp(c("-", {c("+", {one, two})})), " -( 1 + 2)"},
      {"variable", exp(t::f(alt::v, {t::s("X")})), " X"},
      {"string operand", logexp(c("=", {t::f(alt::v, {t::s("X")}), t::f(alt::s, {t::s("abc")})})), " X = \"abc\""},
      {"and inside or", logexp(c("o", {c("a", {c(">", {one, two}), c("<", {one, two})}), c("=", {one, one})})),
       " 1 > 2 and 1 < 2 or 1 = 1"},
      {"or inside and", logexp(c("a", {c("o", {c(">", {one, two}), c("<", {one, two})}), c("=", {one, one})})),
       " ( 1 > 2 or 1 < 2) and 1 = 1"},
      {"or after not", logexp(c("n", {c("o", {c(">", {one, two}), c("<", {one, two})})})), " not ( 1 > 2 or 1 < 2)"},
      {"a function call", exp(t::f(alt::fun, {t::s("abs"), t::l({one})})), " #abs( 1)"},
      {"an embedded statement", logexp(*terms::to_generic::sent_list(stmt(subj(el(p)), n()))), " p."},
      // Nothing writes a sterm list, so its operator cannot be written: the
      // formula fails rather than going round between the levels.
      {"an operand that cannot be written", exp(c("+", {t::l({}), two})), kFails},
      {"and the same inside a factor", exp(c("*", {c("-", {t::l({}), two}), three})), kFails},
      {"a logical operand that cannot be written", logexp(c("o", {t::l({}), c("=", {one, one})})), kFails},
  });
}

TEST_F(Words, CallsAndCommands) {
  const Term args = t::l({gi(1), gi(2)});
  // Calls get "#" and brackets but no end mark; commands get a colon after the name and a closing
  // full stop. The colon is added whatever the name is, so ":=" becomes ":=:". In the token row
  // the first comma is the list separator and the second is the comma token itself.
  check({
      {"function with arguments", sent(t::f(alt::fun, {t::s("x"), args})), " #x( 1, 2)"},
      {"function without", sent(t::f(alt::fun, {t::s("beep"), t::l({})})), " #beep()"},
      {"an argument without text fails",
       sent(t::f(alt::fun, {t::s("x"), t::l({t::f(alt::fun, {t::s("y"), t::l({})})})})), kFails},
      {"assignment", sent(t::f(alt::comm2, {t::s(":="), t::l({t::f(alt::s, {t::s("X")}), gi(3)})})), " :=: \"X\", 3."},
      {"comm2 without arguments", sent(t::f(alt::comm2, {t::s("use"), t::l({})})), " use:."},
      {"comm1 without tokens", sent(t::f(alt::comm1, {t::s("use"), t::l({})})), " use:."},
      {"comm1 tokens", sent(t::f(alt::comm1, {t::s("use"), t::l({t::f(alt::t, {t::s("a")}), t::f(alt::comma)})})),
       " use: a, ,."},
      {"a token without text fails",
       sent(t::f(alt::comm1, {t::s("use"), t::l({t::f(alt::fun, {t::s("y"), t::l({})})})})), kFails},
  });
}

TEST_F(Words, TokenTexts) {
  // tok_str gives the bare text, without the leading blank or quotes of write_word. Name parts are
  // again stored last first, but here they are capitalised: smith, john gives "John Smith". For
  // the f token the second text goes in after the first character of the first: "Abc" with "sp" is
  // "Aspbc".
  const std::vector<std::pair<Term, const char*>> cases = {
      {t::f(alt::t, {t::s("word")}), "word"}, {t::f(alt::ge), ">="},      {t::f(alt::eol), "|"},
      {t::f(alt::s, {t::s("x y")}), "x y"},  {t::f(alt::i, {t::i(-3)}), "-3"}, {t::f(alt::r, {t::r(0.5)}), "0.5"},
      {t::f(alt::p, {t::l({t::s("smith"), t::s("john")})}), "John Smith"}, {t::f(alt::v, {t::s("X")}), "X"},
      {t::f(alt::f, {t::s("Abc"), t::s("sp")}), "Aspbc"}, {t::f(alt::no), "not"}, {t::f(alt::nt), "nt"},
  };
  // value_or turns a refused token into the failure text, so it is reported as a mismatch instead
  // of an empty optional being read.
  for (const auto& [tok, text] : cases) EXPECT_EQ(tok_str(tok).value_or(kFails), text) << text;
  // With an empty first text there is no first character to insert after, so no text is given.
  EXPECT_FALSE(tok_str(t::f(alt::f, {t::s(""), t::s("sp")})));
  EXPECT_FALSE(tok_str(t::f(alt::pred, {t::s("p"), t::l({})})));
}

TEST_F(Words, ModifiersByPositionClass) {
  const Term in_house = mod(pp("in", el(noun("house"))));
  // The empty separator is a comma, and it belongs to "often", the modifier it follows.
  const Term often_in = mods({{"", mod(pre_adv("often"))}, {"", in_house}});
  const Term x_and_y = mods({{"and", mod(pre_adv("x"))}, {"", mod(adv("y"))}});
  // Classes "p" and "n" split one modifier phrase around the verb, so a modifier must appear under
  // one of them and not both: "often," under "p", "in house" under "n". A single variable follows
  // this and is written under "n" alone, but a variable standing for the whole phrase is written
  // under either. A negated pre-verbal adverb appears under "p" and is left out under the empty
  // class.
  check({
      {"p: the adverb before the verb only", advm("p", often_in), " often,"},
      {"n: the rest", advm("n", often_in), " in house"},
      {"empty: both", advm("", often_in), " often, in house"},
      {"p: no separator before a plain adverb", advm("p", x_and_y), " x"},
      {"n: no separator after a pre-verbal adverb", advm("n", x_and_y), " y"},
      {"empty class: everything", advm("", x_and_y), " x and y"},
      {"a variable modifier under p", advm("p", mods({{"", var("X")}})), ""},
      {"under n", advm("n", mods({{"", t::f(alt::fa, {t::s("X"), adv("y"), t::s("m")})}})), " X"},
      {"the whole phrase a variable, any class", advm("p", var("X")), " X"},
      {"a negated pre-verbal adverb under p", advm("p", mods({{"", neg("", mod(pre_adv("often")))}})), " not often"},
      {"and under the empty class", advm("", mods({{"", neg("", mod(pre_adv("often")))}})), ""},
      {"a negated adverb", advm("n", mods({{"", neg("", mod(adv("well")))}})), " not well"},
      {"twice negated", advm("n", mods({{"", neg("", neg("", mod(adv("well"))))}})), " not not well"},
      {"a negated prepositional phrase", part_io(t::f(alt::no, {t::s(""), pp("in", el(noun("house")))})),
       " not in house"},
      {"a modifier variable outside a question fails", advm("n", mods({{"", mod(var("X"))}})), kFails},
      {"a script-variable modifier fails", advm("n", mods({{"", mod(t::f(alt::v, {t::s("X")}))}})), kFails},
      {"a prepositional phrase on a variable fails", advm("n", mods({{"", mod(t::f(alt::p, {t::s("in"), var("X")}))}})),
       kFails},
  });
}

TEST_F(Words, OpenObjectReplacesTheLastCharacter) {
  // The open end overwrites one character whatever it is: " likes" loses its "s" and becomes "
  // like|". In a list that character is the separating comma. An empty text has nothing to
  // overwrite, so the writer fails.
  check({
      {"after likes", dirobj(n1()), " like|", " likes"},
      {"on the empty text", dirobj(n1()), kFails},
  });
}

}  // namespace
}  // namespace lumden::wrtest
