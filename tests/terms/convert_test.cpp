/*
 * Checks the conversion between typed sentence terms and generic ones, in which a phrase is
 * written c(name,[parts]). Most checks are tables of rows that name a pair of converters; a row is
 * parsed, checked against its type, converted and compared as text. check_both_ways starts from a
 * typed value and returns to it, check_reading starts from a generic term, and FAIL stands for a
 * converter that gives no value. The last test takes its sentences from a corpus file instead.
 * Types must be declared before text is parsed, which conv() does for rows that name a converter.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "runtime/term_text.h"
#include "runtime/types.h"
#include "terms/convert.h"
#include "terms/sentence_types.h"

using namespace lumden;
using namespace lumden::terms;

namespace {

using Fn = std::optional<Term> (*)(const Term&);

// A pair of opposite converters with the types of their two sides. The type names serve both to
// parse the text of a row and to check what a converter returns.
struct Converter {
  const char* typed_type;    // the type of the typed side
  const char* generic_type;  // sterm, or sterml for the token list
  // Both functions give an empty optional when a term has no counterpart on the other side.
  Fn to;
  // Not an exact inverse of `to`: several typed values can share one generic form, and then just
  // one of them comes back.
  Fn from;
};

// Built on first use and kept for the whole run, so the references that conv() returns into it
// stay valid.
const std::map<std::string, Converter>& converters() {
  // The six kinds of list have two pairs each: nounpl_list, for example, takes the whole ml(..)
  // term, and nounpl_list1 the ll chain inside it. sent_list and csent_list share the type sent
  // but accept different sentences.
  static const std::map<std::string, Converter> m = {
      {"sent_list", {"sent", "sterm", to_generic::sent_list, from_generic::sent_list}},
      {"csent_list", {"sent", "sterm", to_generic::csent_list, from_generic::csent_list}},
      {"body_list", {"clal", "sterm", to_generic::body_list, from_generic::body_list}},
      {"senttype_list", {"senttype", "sterm", to_generic::senttype_list, from_generic::senttype_list}},
      {"subjp_list", {"subjp", "sterm", to_generic::subjp_list, from_generic::subjp_list}},
      {"nounp_list", {"nounp", "sterm", to_generic::nounp_list, from_generic::nounp_list}},
      {"nounp1_list", {"nounp1", "sterm", to_generic::nounp1_list, from_generic::nounp1_list}},
      {"prepp_list", {"prepp1", "sterm", to_generic::prepp_list, from_generic::prepp_list}},
      {"subcla_list", {"subcla", "sterm", to_generic::subcla_list, from_generic::subcla_list}},
      {"subcla1_list", {"subcla1", "sterm", to_generic::subcla1_list, from_generic::subcla1_list}},
      {"determ_list", {"determ", "sterm", to_generic::determ_list, from_generic::determ_list}},
      {"relcl_list", {"relcl", "sterm", to_generic::relcl_list, from_generic::relcl_list}},
      {"predp_list", {"predp", "sterm", to_generic::predp_list, from_generic::predp_list}},
      {"verbp_list", {"verbp", "sterm", to_generic::verbp_list, from_generic::verbp_list}},
      {"verbp1_list", {"verbp1", "sterm", to_generic::verbp1_list, from_generic::verbp1_list}},
      {"dirobj_list", {"dirobj", "sterm", to_generic::dirobj_list, from_generic::dirobj_list}},
      {"indirobj_list", {"indirobj", "sterm", to_generic::indirobj_list, from_generic::indirobj_list}},
      {"adv_m_list", {"adv_m", "sterm", to_generic::adv_m_list, from_generic::adv_m_list}},
      {"adv_m1_list", {"adv_m1", "sterm", to_generic::adv_m1_list, from_generic::adv_m1_list}},
      {"am_list", {"a_m", "sterm", to_generic::am_list, from_generic::am_list}},
      {"word_list", {"words1", "sterm", to_generic::word_list, from_generic::word_list}},
      {"logexp_list", {"logexp", "sterm", to_generic::logexp_list, from_generic::logexp_list}},
      {"nounpl_list", {"nounps", "sterm", to_generic::nounpl_list, from_generic::nounpl_list}},
      {"subclal_list", {"subclas", "sterm", to_generic::subclal_list, from_generic::subclal_list}},
      {"preppl_list", {"prepp", "sterm", to_generic::preppl_list, from_generic::preppl_list}},
      {"verbpl_list", {"verbps", "sterm", to_generic::verbpl_list, from_generic::verbpl_list}},
      {"adv_ml_list", {"adv_ms", "sterm", to_generic::adv_ml_list, from_generic::adv_ml_list}},
      {"wordl_list", {"words", "sterm", to_generic::wordl_list, from_generic::wordl_list}},
      {"nounpl_list1", {"llnounps", "sterm", to_generic::nounpl_list1, from_generic::nounpl_list1}},
      {"subclal_list1", {"llsubclas", "sterm", to_generic::subclal_list1, from_generic::subclal_list1}},
      {"preppl_list1", {"llprepp", "sterm", to_generic::preppl_list1, from_generic::preppl_list1}},
      {"verbpl_list1", {"llverbps", "sterm", to_generic::verbpl_list1, from_generic::verbpl_list1}},
      {"adv_ml_list1", {"lladv_ms", "sterm", to_generic::adv_ml_list1, from_generic::adv_ml_list1}},
      {"wordl_list1", {"llwords", "sterm", to_generic::wordl_list1, from_generic::wordl_list1}},
      {"tokl_terml", {"toklist", "sterml", to_generic::tokl_terml, from_generic::tokl_terml}},
      {"tok_term", {"onetok", "sterm", to_generic::tok_term, from_generic::tok_term}},
  };
  return m;
}

// Called first by both checks, since the types have to be declared before their rows are parsed. A
// name that is not in the table makes at() throw, so a misspelt row fails its test instead of
// going unnoticed.
const Converter& conv(const std::string& name) {
  declare_sentence_types();
  return converters().at(name);
}

// The text of a typed value written loosely (bare names for strings), as term_text writes it.
std::string norm(const std::string& text, const char* type) { return term_text(term_from_text(text, type)); }

// Turns a missing result into the word the tables use for it, so that success and failure can be
// compared in one step.
std::string text_or_fail(const std::optional<Term>& t) { return t ? term_text(*t) : "FAIL"; }

// Words and phrases the tables are made of.
const std::string W = R"~(w("teacher","teacher",n([1]),1))~";
// Written form and base differ here, teaches and teach, so a converter that swapped or merged them
// would be noticed.
const std::string V = R"~(w("teaches","teach",v([5]),5))~";
const std::string ADV = R"~(w("quickly","quickly",adv([1]),1))~";
// The mark pro("indef") is what matters. In a noun element without a determiner this word becomes
// the variable SOMEBODY, while an ordinary word is copied.
const std::string IND = R"~(w("somebody","somebody",pro("indef"),1))~";
// An ordinary determiner word, which is copied as it stands.
const std::string THE = R"~(w("the","the",art("def"),1))~";
// A one-noun noun phrase, typed and generic.
const std::string NP = "n(ml(0,ll(\"\",n(n," + W + ",n),n)))";
// The list frame ml(0,ll("",..,n)) is the same on both sides; the element in it changes from n(..)
// to c("np1",[..]), and an empty place from n to a("n"). The string is built from W, and
// initialisers in one file run from top to bottom, so W has to stay above it.
const std::string NPg = R"~(c("np",[ml(0,ll("",c("np1",[a("n"),)~" + W + R"~(,a("n")]),n))]))~";
// A verb with nothing else, and a list of it.
const std::string VP5 = "vp(" + V + ",n,n,n,n)";
// Each of the four empty places becomes a("n"), so vp1 keeps five parts; with four, reading it
// back fails.
const std::string VP5g = R"~(c("vp1",[)~" + V + R"~(,a("n"),a("n"),a("n"),a("n")]))~";
const std::string VL = "ml(0,ll(\"\"," + VP5 + ",n))";
const std::string VLg = "ml(0,ll(\"\"," + VP5g + ",n))";
// A small complete sentence without subject or predicate, for rows that need some sentence inside
// another term.
const std::string IMP = "s(n,n,o)";
// The sentence type o is written a("or"); a("o") does not read back as a sentence type.
const std::string IMPg = R"~(c("s",[a("n"),a("n"),a("or")]))~";

// One round trip. An empty `back` means that the typed value itself has to return, and where
// `generic` is FAIL the field is not used.
struct Case {
  std::string conv;
  std::string typed;    // the typed value (loose text)
  std::string generic;  // its exact generic text, or FAIL
  std::string back;     // what the generic term reads back as, when not the typed value
};

// Takes a row from typed to generic and back. The generic text has to match exactly, while the
// typed texts may be loose because they pass through the parser and norm().
void check_both_ways(const Case& c) {
  const Converter& k = conv(c.conv);
  SCOPED_TRACE(c.conv + " " + c.typed);
  Term typed = term_from_text(c.typed, k.typed_type);
  // Judges the row itself before the converter is judged.
  ASSERT_TRUE(has_type(typed, TypeRef::parse(k.typed_type)));
  std::optional<Term> generic = k.to(typed);
  ASSERT_EQ(text_or_fail(generic), c.generic);
  // Reached without a value only when the row expects FAIL, since the check above has passed;
  // there is then nothing to read back.
  if (!generic) return;
  EXPECT_TRUE(has_type(*generic, TypeRef::parse(k.generic_type)));
  std::optional<Term> back = k.from(*generic);
  ASSERT_TRUE(back.has_value());
  EXPECT_TRUE(has_type(*back, TypeRef::parse(k.typed_type)));
  // Comparing text shows both spellings when a row fails. norm() parses and reprints the loose
  // text, which makes q(g) into q("g").
  EXPECT_EQ(term_text(*back), norm(c.back.empty() ? c.typed : c.back, k.typed_type));
}

}  // namespace

// Every alternative of `sent`, with whole phrases inside, and the sentences
// that have no generic form.
TEST(SentenceConversion, EverySentenceAlternative) {
  // A sentence converts only if its parts do: comm(remember,n) fails because n has no generic
  // form, and comm1 with the token t(go) fails because that token has none. b([..]) is refused by
  // sent_list but accepted by csent_list, which makes a chain of pairs closed by a("true"): two
  // sentences A and B become c(",",[A,c(",",[B,a("true")])]), and an empty b is a("true") alone.
  // body_list does the same for a plain list. A predicate takes its own name as the phrase name,
  // so pred(s,..) with three fitting parts returns as the sentence s(n,n,o), while with two parts
  // it stays a predicate.
  const Case cases[] = {
      {"sent_list", "n", "FAIL", ""},
      {"sent_list", "s(s(" + NP + "),p(vp(" + VL + ")),s(n))",
       R"~(c("s",[c("sp",[)~" + NPg + R"~(]),c("pp",[c("vp",[)~" + VLg + R"~(])]),c("st",[a("n")])]))~", ""},
      {"sent_list", IMP, IMPg, ""},
      {"sent_list", "l(c(\"+\",[i(1),v(X)]))", R"~(c("l",[c("+",[i(1),v("X")])]))~", ""},
      {"sent_list", "c(" + IMP + ",[])", "FAIL", ""},
      {"sent_list", "b([" + IMP + "])", "FAIL", ""},
      {"sent_list", "comm(remember," + IMP + ")", R"~(c("comm",[comm("remember",[)~" + IMPg + "])])", ""},
      {"sent_list", "comm(remember,n)", "FAIL", ""},
      {"sent_list", "comm1(write,[s(x),i(3),r(2.5),v(\"@X\")])",
       R"~(c("comm1",[comm("write",[s("x"),i(3),r(2.5),v("@X")])]))~", ""},
      {"sent_list", "comm1(write,[t(go),i(3)])", "FAIL", ""},
      {"sent_list", "comm2(call,[s(x)])", R"~(c("comm2",[comm("call",[s("x")])]))~", ""},
      {"sent_list", "fun(beep,[i(1)])", R"~(c("fun",[fun("beep",[i(1)])]))~", ""},
      {"sent_list", "pred(likes,[s(a),v(X)])", R"~(c("likes",[s("a"),v("X")]))~", ""},
      // A predicate named like a sentence reads back as that sentence when its arguments fit.
      {"sent_list", "pred(s,[a(n),a(n),a(or)])", IMPg, IMP},
      {"sent_list", "pred(s,[a(n),a(n)])", R"~(c("s",[a("n"),a("n")]))~", ""},
      {"csent_list", "b([" + IMP + ",l(i(1))])", R"~(c(",",[)~" + IMPg + R"~(,c(",",[c("l",[i(1)]),a("true")])]))~",
       ""},
      {"csent_list", "b([])", R"~(a("true"))~", ""},
      {"csent_list", IMP, IMPg, ""},
      {"csent_list", "c(" + IMP + ",[])", "FAIL", ""},
      {"csent_list", "b([comm(x,n)])", "FAIL", ""},
      {"body_list", "[]", R"~(a("true"))~", ""},
      {"body_list", "[" + IMP + ",pred(p,[])]", R"~(c(",",[)~" + IMPg + R"~(,c(",",[c("p",[]),a("true")])]))~", ""},
      {"body_list", "[comm(x,n)]", "FAIL", ""},
      {"senttype_list", "s(n)", R"~(c("st",[a("n")]))~", ""},
      {"senttype_list", "s(e)", R"~(c("st",[a("e")]))~", ""},
      {"senttype_list", "q(g)", R"~(c("q",[a("g")]))~", ""},
      {"senttype_list", "q(amm)", R"~(c("q",[a("amm")]))~", ""},
      {"senttype_list", "q(nokind)", R"~(c("q",[a("nokind")]))~", ""},
      {"senttype_list", "o", R"~(a("or"))~", ""},
  };
  // check_both_ways returns early from a row that fails, and the loop goes on to the rest.
  for (const Case& c : cases) check_both_ways(c);
}

// Subjects, noun phrases, their elements, prepositional phrases, clauses,
// determiners and attributes: every alternative, and the places where the
// two directions are no mirror images.
TEST(SentenceConversion, NounSidePhrases) {
  // Holds W between an empty determiner and an empty attribute; the negated and the named rows put
  // their marks around it.
  const std::string NOUN = "n(n," + W + ",n)";
  const std::string NOUNg = R"~(c("np1",[a("n"),)~" + W + R"~(,a("n")]))~";
  // A determiner is a word list inside d(..), even for one word.
  const std::string DTHE = "d(ml(0,ll(\"\"," + THE + ",n)))";
  const std::string DTHEg = "c(\"d\",[ml(0,ll(\"\"," + THE + ",n))])";
  // An indefinite pronoun in a determiner's place turns the whole determiner into the variable
  // SOME.
  const std::string SOME = R"~(w("some","some",pro("indef"),1))~";
  // Rows with a fourth text are those that do not return unchanged. A bare variable in a noun
  // element's place comes back as a noun whose word is the variable with "@" in front: f(X) gives
  // v("X") and then n(n,v("@X"),n). An indefinite pronoun without determiner loses its attribute
  // on the way. A named noun fn(N,n(..)) is flattened to the name and the three parts of the noun,
  // so a name around a vp or a variable has no generic form. no(not,f(X)) converts for a noun
  // element but fails for a prepositional phrase.
  const Case cases[] = {
      {"subjp_list", "n", R"~(a("n"))~", ""},
      {"subjp_list", "f(Who)", R"~(v("Who"))~", ""},
      {"subjp_list", "fs(Who," + NP + ")", R"~(c("fsp",[s("Who"),)~" + NPg + "])", ""},
      {"subjp_list", "s(" + NP + ")", R"~(c("sp",[)~" + NPg + "])", ""},
      // An indefinite pronoun alone is a variable in upper case, attribute dropped;
      // flag and separator of its list stay.
      {"subjp_list", "s(n(ml(1,ll(or,n(n," + IND + ",p(in," + NP + ")),n))))",
       R"~(c("sp",[c("np",[ml(1,ll("or",v("SOMEBODY"),n))])]))~", "s(n(ml(1,ll(or,n(n,v(\"@SOMEBODY\"),n),n))))"},
      {"nounp_list", "f(X)", R"~(v("X"))~", ""},
      {"nounp_list", "fn(N,ml(0,ll(\"\"," + NOUN + ",n1)))", R"~(c("fnp",[s("N"),ml(0,ll("",)~" + NOUNg + ",n1))])",
       ""},
      {"nounp_list", NP, NPg, ""},
      {"nounp1_list", "f(X)", R"~(v("X"))~", "n(n,v(\"@X\"),n)"},
      {"nounp1_list", NOUN, NOUNg, ""},
      {"nounp1_list", "n(" + DTHE + "," + W + ",p(in," + NP + "))",
       "c(\"np1\",[" + DTHEg + "," + W + R"~(,c("pr",[s("in"),)~" + NPg + "])])", ""},
      {"nounp1_list", "n(n," + IND + ",r(who," + VP5 + "))", R"~(v("SOMEBODY"))~", "n(n,v(\"@SOMEBODY\"),n)"},
      // With a determiner the pronoun is only a word variable, and the attribute stays.
      {"nounp1_list", "n(" + DTHE + "," + IND + ",p(in," + NP + "))",
       "c(\"np1\",[" + DTHEg + R"~(,v("somebody"),c("pr",[s("in"),)~" + NPg + "])])",
       "n(" + DTHE + ",f(somebody),p(in," + NP + "))"},
      {"nounp1_list", VP5, VP5g, ""},
      {"nounp1_list", "cn(sc(that,n,n))", R"~(c("cnp1",[c("sc1",[s("that"),a("n"),a("n")])]))~", ""},
      {"nounp1_list", "fn(N," + NOUN + ")", R"~(c("fnp1",[s("N"),a("n"),)~" + W + R"~(,a("n")]))~", ""},
      {"nounp1_list", "fn(N," + VP5 + ")", "FAIL", ""},
      {"nounp1_list", "fn(N,f(X))", "FAIL", ""},
      {"nounp1_list", "no(not,no(not," + NOUN + "))", R"~(no("not",no("not",)~" + NOUNg + "))", ""},
      {"nounp1_list", "no(not,f(X))", R"~(no("not",v("X")))~", "no(not,n(n,v(\"@X\"),n))"},
      {"prepp_list", "f(P)", R"~(v("P"))~", ""},
      {"prepp_list", "fp(P,p(to," + NP + "))", R"~(c("fpr",[s("P"),c("pr",[s("to"),)~" + NPg + "])])", ""},
      {"prepp_list", "p(to," + NP + ")", R"~(c("pr",[s("to"),)~" + NPg + "])", ""},
      {"prepp_list", "no(not,p(to," + NP + "))", R"~(no("not",c("pr",[s("to"),)~" + NPg + "]))", ""},
      {"prepp_list", "no(not,f(Y))", "FAIL", ""},
      {"subcla_list", "sc(ml(0,ll(and,sc(if,n,n),ll(\"\",sc1(when,n,n),n1))))",
       R"~(c("sc",[ml(0,ll("and",c("sc1",[s("if"),a("n"),a("n")]),ll("",c("sc11",[s("when"),a("n"),a("n")]),n1)))]))~",
       ""},
      {"subcla1_list", "sc(if,s(" + NP + "),p(vp(" + VL + ")))",
       R"~(c("sc1",[s("if"),c("sp",[)~" + NPg + R"~(]),c("pp",[c("vp",[)~" + VLg + "])])])", ""},
      {"subcla1_list", "sc1(if,n,n)", R"~(c("sc11",[s("if"),a("n"),a("n")]))~", ""},
      {"determ_list", "n", R"~(a("n"))~", ""},
      {"determ_list", "f(Determ)", R"~(v("Determ"))~", ""},
      {"determ_list", DTHE, DTHEg, ""},
      {"determ_list", "fd(D,ml(0,ll(\"\"," + THE + ",n)))", "c(\"fd\",[s(\"D\"),ml(0,ll(\"\"," + THE + ",n))])", ""},
      {"determ_list", "d(ml(0,ll(\"\",i(2),n)))", R"~(c("d",[ml(0,ll("",i(2),n))]))~", ""},
      // An indefinite pronoun first: only its variable remains, and it reads back as f(..).
      {"determ_list", "d(ml(0,ll(\"\"," + SOME + ",n)))", R"~(v("SOME"))~", "f(SOME)"},
      {"determ_list", "d(ml(1,ll(or," + SOME + ",ll(\"\"," + THE + ",n))))", R"~(v("SOME"))~", "f(SOME)"},
      {"determ_list", R"~(d(ml(0,ll("",w("Determ","dEtErm",pro("indef"),1),n))))~", R"~(v("Determ"))~",
       "f(Determ)"},
      {"determ_list", "d(ml(0,ll(\"\",n1,n)))", "FAIL", ""},
      {"relcl_list", "n", R"~(a("n"))~", ""},
      {"relcl_list", "cd(sc(ml(0,ll(\"\",sc(that,n,n),n))))",
       R"~(c("c",[c("sc",[ml(0,ll("",c("sc1",[s("that"),a("n"),a("n")]),n))])]))~", ""},
      {"relcl_list", "p(in," + NP + ")", R"~(c("pr",[s("in"),)~" + NPg + "])", ""},
      {"relcl_list", "r(which," + VP5 + ")", R"~(c("re",[s("which"),)~" + VP5g + "])", ""},
  };
  // The clause rows also keep two similar forms apart: sc(..) is written sc1 and sc1(..) is
  // written sc11, and each returns as itself.
  for (const Case& c : cases) check_both_ways(c);
}

// Predicates, verb phrases, objects, modifiers and modifier contents.
TEST(SentenceConversion, PredicateSidePhrases) {
  // Serves as the content of indirect objects, modifiers and negations.
  const std::string PP = "p(to," + NP + ")";
  const std::string PPg = R"~(c("pr",[s("to"),)~" + NPg + "])";
  // A modifier phrase with a single adverb of class m; the class becomes a string, s("m"), in the
  // generic form.
  const std::string AM = "a(ml(0,ll(\"\",a(a(" + ADV + "),m),n)))";
  const std::string AMg = R"~(c("am",[ml(0,ll("",c("a1",[c("ad",[)~" + ADV + R"~(]),s("m")]),n))]))~";
  // The phrase name tells the typed alternative: a named part gets an f in front, as in pp and
  // fpp, do and fdo, io and fio, with the name as a string in first place, while a variable is
  // just v(..). In vp1 the five places keep their order, so the two modifier phrases stay apart,
  // here a full one third and a variable last. A negated verb element or modifier converts around
  // a full phrase but not around a variable. n1 has a form of its own as a direct object, but as
  // the verb word of a vp it makes the whole element fail.
  const Case cases[] = {
      {"predp_list", "n", R"~(a("n"))~", ""},
      {"predp_list", "f(P)", R"~(v("P"))~", ""},
      {"predp_list", "fp(P,vp(" + VL + "))", R"~(c("fpp",[s("P"),c("vp",[)~" + VLg + "])])", ""},
      {"predp_list", "p(vp(" + VL + "))", R"~(c("pp",[c("vp",[)~" + VLg + "])])", ""},
      {"verbp_list", "f(V)", R"~(v("V"))~", ""},
      {"verbp_list", "fvp(V," + VL + ")", R"~(c("fvp",[s("V"),)~" + VLg + "])", ""},
      {"verbp_list", "vp(" + VL + ")", R"~(c("vp",[)~" + VLg + "])", ""},
      {"verbp1_list", "f(X)", R"~(v("X"))~", ""},
      {"verbp1_list", "fvp(V,fvp(W,f(X)))", R"~(c("fvp1",[s("V"),c("fvp1",[s("W"),v("X")])]))~", ""},
      {"verbp1_list", VP5, VP5g, ""},
      {"verbp1_list", "vp(" + V + ",d(" + NP + ")," + AM + ",i(ml(0,ll(\"\"," + PP + ",n))),f(Advm))",
       R"~(c("vp1",[)~" + V + R"~(,c("do",[)~" + NPg + "])," + AMg + R"~(,c("io",[ml(0,ll("",)~" + PPg +
           R"~(,n))]),v("Advm")]))~",
       ""},
      {"verbp1_list", "no(not," + VP5 + ")", R"~(no("not",)~" + VP5g + ")", ""},
      {"verbp1_list", "no(not,f(X))", "FAIL", ""},
      {"verbp1_list", "vp(n1,n,n,n,n)", "FAIL", ""},
      {"dirobj_list", "n", R"~(a("n"))~", ""},
      {"dirobj_list", "n1", R"~(a("n1"))~", ""},
      {"dirobj_list", "f(What)", R"~(v("What"))~", ""},
      {"dirobj_list", "fd(What," + NP + ")", R"~(c("fdo",[s("What"),)~" + NPg + "])", ""},
      {"dirobj_list", "d(" + NP + ")", R"~(c("do",[)~" + NPg + "])", ""},
      {"indirobj_list", "n", R"~(a("n"))~", ""},
      {"indirobj_list", "f(I)", R"~(v("I"))~", ""},
      {"indirobj_list", "fi(I,ml(0,ll(\"\"," + PP + ",n)))", R"~(c("fio",[s("I"),ml(0,ll("",)~" + PPg + ",n))])", ""},
      {"indirobj_list", "i(ml(0,ll(\"\"," + PP + ",n)))", R"~(c("io",[ml(0,ll("",)~" + PPg + ",n))])", ""},
      {"adv_m_list", "n", R"~(a("n"))~", ""},
      {"adv_m_list", "f(Advm)", R"~(v("Advm"))~", ""},
      {"adv_m_list", "fa(Advm,ml(0,ll(\"\",fa(Advm1,f(Advm2),t),n)))",
       R"~(c("fam",[s("Advm"),ml(0,ll("",c("fa1",[s("Advm1"),v("Advm2"),s("t")]),n))]))~", ""},
      {"adv_m_list", AM, AMg, ""},
      {"adv_m1_list", "f(X)", R"~(v("X"))~", ""},
      {"adv_m1_list", "fa(Advm1,f(Advm2),t)", R"~(c("fa1",[s("Advm1"),v("Advm2"),s("t")]))~", ""},
      {"adv_m1_list", "a(" + PP + ",p)", R"~(c("a1",[)~" + PPg + R"~(,s("p")]))~", ""},
      {"adv_m1_list", "no(not,a(a(" + ADV + "),m))", R"~(no("not",c("a1",[c("ad",[)~" + ADV + R"~(]),s("m")])))~", ""},
      {"adv_m1_list", "no(not,f(X))", "FAIL", ""},
      {"am_list", "f(X)", R"~(v("X"))~", ""},
      {"am_list", "p(in," + NP + ")", R"~(c("pr",[s("in"),)~" + NPg + "])", ""},
      {"am_list", VP5, VP5g, ""},
      {"am_list", "ca(sc(when,n,n))", R"~(c("ca",[c("sc1",[s("when"),a("n"),a("n")])]))~", ""},
      {"am_list", "a(" + ADV + ")", R"~(c("ad",[)~" + ADV + "])", ""},
      {"am_list", "ap(" + ADV + ")", R"~(c("adp",[)~" + ADV + "])", ""},
      {"am_list", "a(n)", R"~(c("ad",[a("n")]))~", ""},
      {"am_list", "v(X)", "FAIL", ""},
  };
  // Unlike the noun elements, no row here needs a fourth text: whatever converts comes back as the
  // same typed value.
  for (const Case& c : cases) check_both_ways(c);
}

// Words, formulas, the six lists with their link steps, and tokens.
TEST(SentenceConversion, WordsListsAndTokens) {
  // Three words can end up as a generic variable, f(X), e(v(X)) and v("@X"), and all return as
  // f(..), so the last two rows of that kind name another value to come back. An indefinite
  // pronoun as a bare word gives v("somebody") in its written case, where a noun element would
  // give SOMEBODY. Lists convert their elements one by one and keep flag, separators and end mark,
  // even a flag of 0 beside the separator "or". One element without a generic form, such as n1 in
  // a word list or t(go) in a token list, fails the whole list.
  const Case cases[] = {
      {"word_list", "n", R"~(a("n"))~", ""},
      {"word_list", "n1", "FAIL", ""},
      {"word_list", "f(X)", R"~(v("X"))~", ""},
      {"word_list", W, W, ""},
      {"word_list", "i(3)", "i(3)", ""},
      {"word_list", "r(2.5)", "r(2.5)", ""},
      {"word_list", "s(abc)", R"~(s("abc"))~", ""},
      {"word_list", "e(c(\"+\",[i(1),i(2)]))", R"~(e(c("+",[i(1),i(2)])))~", ""},
      {"word_list", "e(v(X))", R"~(v("X"))~", "f(X)"},
      {"word_list", "p([John,Smith])", R"~(p(["John","Smith"]))~", ""},
      {"word_list", "v(\"@X\")", R"~(v("@X"))~", "f(\"@X\")"},
      // The pronoun's base as written, not upper-cased.
      {"word_list", IND, R"~(v("somebody"))~", "f(somebody)"},
      {"word_list", "fun(f,[])", "FAIL", ""},
      {"word_list", "pred(p,[])", "FAIL", ""},
      {"word_list", "no(not,i(5))", R"~(no("not",i(5)))~", ""},
      {"word_list", "no(not,n1)", "FAIL", ""},
      {"logexp_list", "n", R"~(a("n"))~", ""},
      {"logexp_list", "le(c(\">\",[v(X),i(1)]))", R"~(le(c(">",[v("X"),i(1)])))~", ""},
      // Flags and separators are copied, never recomputed.
      {"wordl_list", "ml(1,ll(or," + THE + ",ll(\"\",i(2),n)))", "ml(1,ll(\"or\"," + THE + ",ll(\"\",i(2),n)))", ""},
      {"wordl_list", "ml(0,ll(or,i(1),n))", R"~(ml(0,ll("or",i(1),n)))~", ""},
      {"wordl_list", "ml(0,n)", "ml(0,n)", ""},
      {"nounpl_list", "ml(0,ll(and,n(n," + W + ",n),n1))",
       R"~(ml(0,ll("and",c("np1",[a("n"),)~" + W + R"~(,a("n")]),n1)))~", ""},
      {"subclal_list", "ml(0,ll(\"\",sc(if,n,n),n1))", R"~(ml(0,ll("",c("sc1",[s("if"),a("n"),a("n")]),n1)))~", ""},
      {"preppl_list", "ml(0,ll(but,p(to," + NP + "),n))", R"~(ml(0,ll("but",c("pr",[s("to"),)~" + NPg + "]),n))",
       ""},
      {"verbpl_list", VL, VLg, ""},
      {"adv_ml_list", "ml(0,ll(\"\",f(X),n))", R"~(ml(0,ll("",v("X"),n)))~", ""},
      {"nounpl_list1", "ll(\"\",f(X),n1)", R"~(ll("",v("X"),n1))~", "ll(\"\",n(n,v(\"@X\"),n),n1)"},
      {"subclal_list1", "n1", "n1", ""},
      {"preppl_list1", "n", "n", ""},
      {"verbpl_list1", "ll(\"\",f(X),n)", R"~(ll("",v("X"),n))~", ""},
      {"adv_ml_list1", "n", "n", ""},
      {"wordl_list1", "ll(\"\",n1,n)", "FAIL", ""},
      {"tokl_terml", "[s(a),i(3),r(1.5),v(\"@X\")]", R"~([s("a"),i(3),r(1.5),v("@X")])~", ""},
      {"tokl_terml", "[]", "[]", ""},
      {"tokl_terml", "[t(go),i(3)]", "FAIL", ""},
      {"tokl_terml", "[s(a),comma]", "FAIL", ""},
      {"tok_term", "s(a)", R"~(s("a"))~", ""},
      {"tok_term", "eol", "FAIL", ""},
      {"tok_term", "p([A])", "FAIL", ""},
      {"tok_term", "f(\"@X\",x)", "FAIL", ""},
  };
  // The list1 rows start inside a list, so a bare n or n1, the end of a chain, is a complete value
  // there and converts to itself.
  for (const Case& c : cases) check_both_ways(c);
}

namespace {

// A reading in one direction, for generic terms that the typed side does not produce or that have
// to be refused.
struct Reading {
  std::string conv;
  std::string generic;  // exact generic text
  std::string typed;    // the typed value it reads as (loose text), or FAIL
};

// Converts a generic term to its typed value and compares the result, or checks that there is
// none. It does not convert back.
void check_reading(const Reading& r) {
  const Converter& k = conv(r.conv);
  SCOPED_TRACE(r.conv + " " + r.generic);
  Term generic = term_from_text(r.generic, k.generic_type);
  // Holds the row to the exact text, so that a term parsed differently from how it is written is
  // noticed.
  ASSERT_EQ(term_text(generic), r.generic);
  std::optional<Term> typed = k.from(generic);
  if (r.typed == "FAIL") {
    // The streamed text is evaluated only when the check fails, that is, when there is a value to
    // print; otherwise *typed is not touched.
    EXPECT_FALSE(typed.has_value()) << term_text(*typed);
    return;
  }
  ASSERT_TRUE(typed.has_value());
  // A reading must give a well-typed value, not merely one that prints as expected.
  EXPECT_TRUE(has_type(*typed, TypeRef::parse(k.typed_type)));
  EXPECT_EQ(term_text(*typed), norm(r.typed, k.typed_type));
}

}  // namespace

// Generic terms that no typed value converts to, and the readings that fail.
TEST(SentenceConversion, ReadingGenericTerms) {
  // A c(..) term whose name fits a sentence but whose parts do not is read as a predicate of that
  // name, so sent_list refuses few terms: v("X") and a("n") fail because they have no name and
  // parts. Other phrases have no such fallback and fail on a wrong count or a wrong kind of part,
  // as with a("to") where the preposition must be a string. A chain of sentences must close with
  // a("true"). A lone word such as i(3) reads as a determiner with a list of one. In a noun's
  // place "@" is added to v("X") but not doubled for v("@X"). The end mark n1 is accepted by noun
  // and clause lists and refused by the four others.
  const Reading cases[] = {
      // The sentence fallback: a name that fits but parts that do not.
      {"sent_list", R"~(c("s",[a("n"),a("n")]))~", "pred(s,[a(n),a(n)])"},
      {"sent_list", R"~(c("s",[a("n"),a("n"),a("x")]))~", "pred(s,[a(n),a(n),a(x)])"},
      {"sent_list", R"~(c("l",[i(1),i(2)]))~", "pred(l,[i(1),i(2)])"},
      {"sent_list", R"~(c("comm",[comm("x",[i(1),i(2)])]))~", "pred(comm,[comm(x,[i(1),i(2)])])"},
      {"sent_list", R"~(c("comm",[comm("x",[c("a",[]),c("b",[])])]))~", "pred(comm,[comm(x,[c(a,[]),c(b,[])])])"},
      {"sent_list", R"~(c("comm",[comm("x",[])]))~", "pred(comm,[comm(x,[])])"},
      {"sent_list", R"~(c("comm",[comm("run",[c("go",[])])]))~", "comm(run,pred(go,[]))"},
      {"sent_list", R"~(c("comm1",[comm("write",[c("x",[])])]))~", "pred(comm1,[comm(write,[c(x,[])])])"},
      {"sent_list", R"~(c("fun",[s("f")]))~", "pred(fun,[s(f)])"},
      {"sent_list", R"~(v("X"))~", "FAIL"},
      {"sent_list", R"~(a("n"))~", "FAIL"},
      {"csent_list", R"~(a("true"))~", "b([])"},
      {"csent_list", R"~(c(",",[c("p",[]),a("true")]))~", "b([pred(p,[])])"},
      {"csent_list", R"~(c(",",[a("n"),)~" + IMPg + "])", "pred(\",\",[a(n)," + IMPg + "])"},
      {"body_list", R"~(a("true"))~", "[]"},
      {"body_list", R"~(c(",",[c("p",[]),c("q",[])]))~", "FAIL"},
      {"body_list", R"~(c(",",[v("X"),a("true")]))~", "FAIL"},
      {"body_list", R"~(a("false"))~", "FAIL"},
      {"senttype_list", R"~(c("q",[a("zz")]))~", "q(zz)"},
      {"senttype_list", R"~(c("st",[s("n")]))~", "FAIL"},
      {"senttype_list", R"~(a("o"))~", "FAIL"},
      {"subjp_list", R"~(c("sp",[]))~", "FAIL"},
      {"subjp_list", R"~(a("x"))~", "FAIL"},
      {"subjp_list", R"~(c("fsp",[a("N"),)~" + NPg + "])", "FAIL"},
      {"nounp_list", R"~(a("n"))~", "FAIL"},
      {"nounp1_list", R"~(v("X"))~", "n(n,v(\"@X\"),n)"},
      {"nounp1_list", R"~(v("@X"))~", "n(n,v(\"@X\"),n)"},
      {"nounp1_list", R"~(v(""))~", "n(n,v(\"@\"),n)"},
      {"nounp1_list", R"~(c("np1",[a("n"),)~" + W + "])", "FAIL"},
      {"nounp1_list", R"~(c("fnp1",[s("N"),a("n"),)~" + W + R"~(,a("n")]))~", "fn(N,n(n," + W + ",n))"},
      {"prepp_list", R"~(no("not",v("Y")))~", "FAIL"},
      {"prepp_list", R"~(c("pr",[a("to"),v("N")]))~", "FAIL"},
      {"subcla_list", R"~(c("sc",[ml(0,n),ml(0,n)]))~", "FAIL"},
      {"subcla1_list", R"~(c("sc1",[a("that"),a("n"),a("n")]))~", "FAIL"},
      {"determ_list", "i(3)", "d(ml(0,ll(\"\",i(3),n)))"},
      {"determ_list", R"~(no("not",i(3)))~", "d(ml(0,ll(\"\",no(not,i(3)),n)))"},
      {"determ_list", R"~(a("x"))~", "FAIL"},
      {"determ_list", R"~(a("n"))~", "n"},
      {"determ_list", R"~(v("SOME"))~", "f(SOME)"},
      {"determ_list", R"~(c("d",[c("x",[])]))~", "FAIL"},
      {"determ_list", R"~(c("fd",[s("D"),ml(0,ll("",)~" + THE + ",n))])", "fd(D,ml(0,ll(\"\"," + THE + ",n)))"},
      {"verbp_list", R"~(a("n"))~", "FAIL"},
      {"verbp1_list", R"~(c("vp1",[)~" + V + R"~(,a("n"),a("n"),a("n")]))~", "FAIL"},
      {"verbp1_list", R"~(no("not",v("X")))~", "FAIL"},
      {"verbp1_list", R"~(no("not",c("fvp1",[s("V"),v("X")])))~", "FAIL"},
      {"verbp1_list", R"~(no("not",no("not",)~" + VP5g + "))", "FAIL"},
      {"verbp1_list", R"~(a("n"))~", "FAIL"},
      {"dirobj_list", R"~(a("n1"))~", "n1"},
      {"indirobj_list", R"~(a("n1"))~", "FAIL"},
      {"adv_m_list", R"~(c("am",[ml(0,n),ml(0,n)]))~", "FAIL"},
      {"adv_m_list", R"~(c("fam",[a("V"),ml(0,n)]))~", "FAIL"},
      {"adv_m1_list", R"~(c("a1",[c("ad",[)~" + ADV + R"~(]),s("when")]))~", "a(a(" + ADV + "),when)"},
      {"adv_m1_list", R"~(c("a1",[c("ad",[)~" + ADV + R"~(]),a("t")]))~", "FAIL"},
      {"adv_m1_list", R"~(a("n"))~", "FAIL"},
      {"am_list", R"~(v("X"))~", "f(X)"},
      {"am_list", R"~(a("n"))~", "FAIL"},
      {"am_list", R"~(c("pr",[s("in"),v("N")]))~", "p(in,f(N))"},
      {"am_list", R"~(c("fpr",[s("P"),c("pr",[s("in"),v("N")])]))~", "FAIL"},
      {"am_list", R"~(c("vp1",[v("V"),a("n"),a("n"),a("n"),a("n")]))~", "vp(f(V),n,n,n,n)"},
      {"relcl_list", R"~(v("X"))~", "FAIL"},
      {"relcl_list", R"~(c("re",[a("which"),)~" + VP5g + "])", "FAIL"},
      {"relcl_list", R"~(c("re",[s("which")]))~", "FAIL"},
      {"relcl_list", R"~(c("c",[ml(0,n),ml(0,n)]))~", "FAIL"},
      {"relcl_list", R"~(no("not",c("pr",[s("in"),v("N")])))~", "FAIL"},
      {"relcl_list", R"~(c("fpr",[s("P"),c("pr",[s("in"),v("N")])]))~", "FAIL"},
      {"word_list", R"~(a("n1"))~", "FAIL"},
      {"word_list", NPg, "FAIL"},
      {"word_list", "ch('x')", "FAIL"},
      {"word_list", "le(i(1))", "FAIL"},
      {"word_list", "n", "FAIL"},
      {"wordl_list", R"~(ml(0,ll("and",i(1),n1)))~", "FAIL"},
      {"wordl_list", R"~(v("L"))~", "FAIL"},
      {"nounpl_list", R"~(ml(0,ll("and",v("X"),n1)))~", "ml(0,ll(and,n(n,v(\"@X\"),n),n1))"},
      {"nounpl_list", R"~(ml(0,ll("",v("X"),v("R"))))~", "FAIL"},
      {"nounpl_list1", "n1", "n1"},
      {"subclal_list1", "n1", "n1"},
      {"preppl_list1", "n1", "FAIL"},
      {"verbpl_list1", "n1", "FAIL"},
      {"adv_ml_list1", "n1", "FAIL"},
      {"wordl_list1", "n1", "FAIL"},
      {"logexp_list", R"~(a("x"))~", "FAIL"},
      {"logexp_list", R"~(le(c("x",[])))~", "le(c(x,[]))"},
      {"tokl_terml", R"~([s("a"),c("x",[])])~", "FAIL"},
      {"tok_term", R"~(a("n"))~", "FAIL"},
  };
  for (const Reading& r : cases) check_reading(r);
}

// A generic term as the sentence part its phrase name stands for.
TEST(SentenceConversion, TermListNamesTheSentencePart) {
  // Pairs a generic term with the sentterm wrapper that it should be given.
  struct Row {
    std::string generic;
    std::string part;  // a sentterm (loose text), or FAIL
  };
  // The expected wrapper follows from the phrase name: s gives stsent, sp gives stsubjp, do gives
  // stdirobj, and a bare word or variable gives stword. The sentence fallback still works behind
  // s, so s with one part becomes stsent(pred(..)). There is no fallback for other names: fnp, l
  // and likes give nothing, and sp or d with unsuitable parts fails.
  const Row rows[] = {
      {IMPg, "stsent(" + IMP + ")"},
      {R"~(c("s",[a("n")]))~", "stsent(pred(s,[a(n)]))"},
      {R"~(c("sp",[)~" + NPg + "])", "stsubjp(s(" + NP + "))"},
      {R"~(c("pp",[c("vp",[)~" + VLg + "])])", "stpredp(p(vp(" + VL + ")))"},
      {R"~(c("do",[)~" + NPg + "])", "stdirobj(d(" + NP + "))"},
      {R"~(c("io",[ml(0,ll("",c("pr",[s("to"),)~" + NPg + "]),n))])", "stindirobj(i(ml(0,ll(\"\",p(to," + NP + "),n))))"},
      {NPg, "stnounp(" + NP + ")"},
      {R"~(c("am",[ml(0,ll("",v("M"),n))]))~", "stadv_m(a(ml(0,ll(\"\",f(M),n))))"},
      {R"~(c("d",[ml(0,ll("",i(2),n))]))~", "stdeterm(d(ml(0,ll(\"\",i(2),n))))"},
      {R"~(v("X"))~", "stword(f(X))"},
      {R"~(a("n"))~", "stword(n)"},
      {R"~(s("abc"))~", "stword(s(abc))"},
      {R"~(c("fnp",[s("N"),ml(0,n)]))~", "FAIL"},
      {R"~(c("sp",[]))~", "FAIL"},
      {R"~(c("d",[c("x",[])]))~", "FAIL"},
      {R"~(c("l",[i(1)]))~", "FAIL"},
      {R"~(c("likes",[s("a")]))~", "FAIL"},
  };
  // This loop does not go through conv(), so the types are declared here.
  declare_sentence_types();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.generic);
    std::optional<Term> part = from_generic::term_list(term_from_text(r.generic, "sterm"));
    // A row that expects no value is finished here; the remaining rows go on to be compared.
    if (r.part == "FAIL") {
      EXPECT_FALSE(part.has_value());
      continue;
    }
    ASSERT_TRUE(part.has_value());
    EXPECT_EQ(term_text(*part), norm(r.part, "sentterm"));
  }
}

// Every reading of the analyser's corpus: its generic head reads back as a
// sentence that converts to the very same head, so that the names the two
// directions give each phrase agree for every shape the grammar makes. A
// phrase variable f(name) in a noun element's place reads back as a noun
// whose word is the variable; such a head is the same from the second
// round on.
TEST(SentenceConversion, CorpusReadingsGoBothWaysUnchanged) {
  // Needed before the converters run, since no row and so no conv() call comes first.
  declare_sentence_types();
  // LUMDEN_SOURCE_DIR has to be defined as a string for this file, so that the corpus is found
  // whatever the current directory is.
  std::ifstream in(std::string(LUMDEN_SOURCE_DIR) + "/tests/analyser/data/corpus.txt");
  ASSERT_TRUE(in) << "the corpus is missing";
  bool some = false;
  for (std::string line; std::getline(in, line);) {
    // A reading is a line that begins with "= "; rfind with position 0 tests just that prefix. "=
    // none" marks a place without a reading, and other lines are passed over.
    if (line.rfind("= ", 0) != 0 || line == "= none") continue;
    SCOPED_TRACE(line);
    // Drops the two characters of the prefix. The reading is parsed without a type, so strings
    // have to be quoted in the file.
    const Term reading = read_term_untyped(line.substr(2));
    const std::optional<Term> head = to_generic::sent_list(reading);
    // Some sentences have no generic form, for example b([..]); they are left out rather than
    // counted as failures.
    if (!head) continue;
    // Remembers that at least one reading was really converted, for the check after the loop.
    some = true;
    const std::optional<Term> sent = from_generic::sent_list(*head);
    ASSERT_TRUE(sent.has_value());
    // A part read wrongly would make the whole a predicate of the same terms.
    EXPECT_EQ(sent->name(), reading.name());
    const std::optional<Term> again = to_generic::sent_list(*sent);
    ASSERT_TRUE(again.has_value());
    // Without a phrase variable in the reading, one round has to give back exactly the same head.
    if (line.find("f(\"") == std::string::npos) {
      EXPECT_EQ(term_text(*again), term_text(*head));
      continue;
    }
    // With one, the first round may change the head: f("X") as a noun element is written v("X"),
    // which reads back as n(n,v("@X"),n), a full noun. So the head of the second round is compared
    // with that of the third.
    const std::optional<Term> sent2 = from_generic::sent_list(*again);
    ASSERT_TRUE(sent2.has_value());
    EXPECT_EQ(text_or_fail(to_generic::sent_list(*sent2)), term_text(*again));
  }
  // Without this the test would pass on a corpus whose readings were all skipped.
  EXPECT_TRUE(some);
}
