// Noun phrases, determiners, relative and subordinate clauses: the readings
// and their order.
#include "phrase_fixture.h"

namespace lumden::antest {
namespace {

// Gives noun-phrase, determiner and clause parsers short texts and compares their readings in the
// order they arrive, each with the tokens it leaves unread. The order matters because a caller
// that stops early keeps the first reading. An element is n(determiners, noun, what follows), and
// lists have the form ml(or-flag, ll(separator, element, rest)), ended by n, or by n1 where a |
// leaves them open. The tests share the words loaded in the set-up, though two of them load a list
// of their own, and the final test confirms that parsing leaves the stored facts as they were.
class NounPhrases : public PhraseTest {
 protected:
  void SetUp() override {
    PhraseTest::SetUp();
    auto w = kCommonWords;
    // Several words are listed twice so that a text has competing readings: walks, swim and iron
    // each have two categories. The order of the entries differs too: iron is a noun first, old an
    // adjective first.
    for (const char* s : {"big big adj([]) 1", "red red adj([]) 1", "apples apple n([]) 2", "pears pear n([]) 2",
                          "plums plum n([]) 2", "go go v([]) 1", "goes go v([]) 5", "running run v([]) 3",
                          "sleeps sleep v([]) 5", R"(who who pro("rel") 1)", R"(how how adv([]) 1)",
                          R"(whether whether c 1)", "iron iron n([]) 1", "iron iron adj([]) 1", "john john n([]) 1",
                          R"(me me pro("pers") 1)", R"(i i pro("pers") 1)", "yesterday yesterday adv([]) 1",
                          "walks walk n([]) 2", "walks walk v([]) 5", "old old adj([]) 1", "old old n([]) 1",
                          "swim swim v([]) 1", "swim swim n([]) 1", "saw saw v([]) 1"})
      w.push_back(s);
    words(w);
  }
};

const char* const kDog = "n(ml(0,ll('',n(n,dog,n),n)))";

// A variable shuts out the ordinary readings: after np:X the word dog stays unread, and an
// unclosed bracket gives no reading instead of falling back to the bare variable. The prefix must
// also fit the role: do1 serves objects, sp1 subjects and np1 both.
TEST_F(NounPhrases, PhraseVariablesCommitToTheirOwnReading) {
  check({
      {"bare variable, the word stays", nounp0, "np:X dog", {"f('X') ~ dog"}, true},
      {"variable with its list", nounp0, "np:X ( dog , cat )",
       {"fn('X',ml(0,ll('',n(n,dog,n),ll('',n(n,cat,n),n)))) ~ "}, true},
      {"list never closed", nounp0, "np:X ( dog , cat", {}, true},
      {"element variable of an object", onenounp0, "do1:E dog", {"f('E') ~ dog"}, true},
      {"np1 serves objects", onenounp0, "np1:E ( dog )", {"fn('E',n(n,dog,n)) ~ "}, true},
      {"sp1 is no object element", onenounp0, "sp1:E", {}, true},
      {"sp1 in a subject", s_onenounp_s, "sp1:E", {"f('E') ~ "}, true},
      {"do1 is no subject element", s_onenounp_s, "do1:E", {}, true},
      {"np1 serves subjects", s_onenounp_s, "np1:E", {"f('E') ~ "}, true},
  });
}

TEST_F(NounPhrases, ListsComeLongestFirstWithSeparatorsAndOrFlag) {
  // The flag belongs to each reading, not to the text: "apples , pears or plums" gives three
  // elements with flag 1, then two with flag 0 and "or plums" unread, then one. A comma is kept as
  // the empty separator. A separator is consumed when an element follows it, so "dog , |" leaves
  // the comma and ends in n, while "dog |" ends in n1.
  check({
      {"open end after two", nounp0, "dog , cat |",
       {"n(ml(0,ll('',n(n,dog,n),ll('',n(n,cat,n),n1)))) ~ ", "n(ml(0,ll('',n(n,dog,n),n))) ~ comma cat eol"}, true},
      {"open end after one", nounp0, "dog |", {"n(ml(0,ll('',n(n,dog,n),n1))) ~ "}, true},
      {"comma before the open end stays", nounp0, "dog , |", {"n(ml(0,ll('',n(n,dog,n),n))) ~ comma eol"}, true},
      {"or anywhere sets the flag", nounp0, "apples , pears or plums",
       {"n(ml(1,ll('',n(n,apples[apple,2],n),ll('or',n(n,pears[pear,2],n),ll('',n(n,plums[plum,2],n),n))))) ~ ",
        "n(ml(0,ll('',n(n,apples[apple,2],n),ll('',n(n,pears[pear,2],n),n)))) ~ or plums",
        "n(ml(0,ll('',n(n,apples[apple,2],n),n))) ~ comma pears or plums"},
       true},
      {"but counts as and", nounp0, "dog but cat", {"n(ml(0,ll('but',n(n,dog,n),ll('',n(n,cat,n),n)))) ~ "}},
      {"and then or", nounp0, "dog and cat or john",
       {"n(ml(1,ll('and',n(n,dog,n),ll('or',n(n,cat,n),ll('',n(n,john,n),n))))) ~ "}},
      {"a separator nothing follows stays", nounp0, "dog and .", {"n(ml(0,ll('',n(n,dog,n),n))) ~ and fullstop"},
       true},
  });
}

TEST_F(NounPhrases, ArticlesNegationAndNounSlot) {
  // "iron dog" gives the bare noun first and "old dog" the determiner reading first, matching the
  // order of their entries in the word list. The article is dropped from "the dog" but kept in
  // no('the',...) after not, which needs one. John with a capital becomes the name p(["JOHN"]),
  // although john is listed as a noun.
  check({
      {"not, article, noun", nounp0, "not the dog", {"n(ml(0,ll('',no('the',n(n,dog,n)),n))) ~ "}, true},
      {"not without an article", nounp0, "not dog", {}, true},
      {"the article leaves no trace", nounp0, "the dog", {std::string(kDog) + " ~ "}, true},
      {"a noun first, the determiner reading after", nounp0, "iron dog",
       {"n(ml(0,ll('',n(n,iron,n),n))) ~ dog", "n(ml(0,ll('',n(d(ml(0,ll('',iron,n))),dog,n),n))) ~ "}},
      {"a word first taken for an adjective is the next noun's first", nounp0, "old dog",
       {"n(ml(0,ll('',n(d(ml(0,ll('',old,n))),dog,n),n))) ~ ", "n(ml(0,ll('',n(n,old,n),n))) ~ dog"}},
      {"object pronoun in an object", nounp0, "me", {"n(ml(0,ll('',n(n,me,n),n))) ~ "}, true},
      {"subject pronoun is no object", nounp0, "i", {}, true},
      {"subject pronoun in a subject", s_nounp_s, "i", {"n(ml(0,ll('',n(n,i,n),n))) ~ "}, true},
      {"a proper name", nounp0, "John", {"n(ml(0,ll('',n(n,p([\"JOHN\"]),n),n))) ~ "}, true},
      {"a number is no noun", nounp0, "3", {}, true},
      {"empty", nounp0, "", {}, true},
  });
}

TEST_F(NounPhrases, GerundsInfinitivesAndClausesAsElements) {
  // The verb number in the tree depends on the use: running is running[run,3] as a determiner but
  // running[run,12] as a gerund, and go, listed with 1, is go[go,0] as an infinitive. "running
  // dog" gives the determiner reading, then the gerund with dog as its object, then the gerund
  // alone with dog unread. An infinitive needs tu in front unless the phrase follows a modal.
  check({
      {"participle before a noun: determiner first, then the gerund", nounp0, "running dog",
       {"n(ml(0,ll('',n(d(ml(0,ll('',running[run,3],n))),dog,n),n))) ~ ",
        "n(ml(0,ll('',vp(running[run,12],d(n(ml(0,ll('',n(n,dog,n),n)))),n,n,n),n))) ~ ",
        "n(ml(0,ll('',vp(running[run,12],n,n,n,n),n))) ~ dog"},
       true},
      {"tu and a base form", nounp0, "tu go", {"n(ml(0,ll('',vp(go[go,0],n,n,n,n),n))) ~ "}, true},
      {"bare base form, no modal", nounp0, "go", {}, true},
      {"bare base form after a modal", nounp_modal, "go", {"n(ml(0,ll('',vp(go[go,0],n,n,n,n),n))) ~ "}, true},
      {"after a modal a word that can be a verb is its infinitive first", nounp_modal, "swim",
       {"n(ml(0,ll('',vp(swim[swim,0],n,n,n,n),n))) ~ ", "n(ml(0,ll('',n(n,swim,n),n))) ~ "}, true},
      {"subjects never take a bare infinitive", s_nounp_s, "go", {}, true},
      {"tu and a form that is no base form", nounp0, "tu goes", {}, true},
      {"not tu go", onenounp0, "not tu go", {"no('',vp(go[go,0],n,n,n,n)) ~ "}, true},
      {"a clause word and a statement", onenounp0, "whether the dog sleeps",
       {"cn(sc('whether',s(n(ml(0,ll('',n(n,dog,n),n)))),p(vp(ml(0,ll('',vp(sleeps[sleep,5],n,n,n,n),n)))))) ~ ",
        "cn(sc('whether',s(n(ml(0,ll('',n(n,dog,n),n)))),n)) ~ sleeps", "cn(sc('whether',n,n)) ~ the dog sleeps"},
       true},
  });
}

TEST_F(NounPhrases, DeterminerLists) {
  // Loads the number words five and two, which the set-up does not add; two is also an adjective,
  // so it could be read in three ways.
  words({R"(the the art("def") 1)", "big big adj([]) 1", "red red adj([]) 1", "dog dog n([]) 1",
         "cat cat n([]) 1", R"(who who pro("rel") 1)", "five five n([]) 1", "two two n([]) 1",
         "two two adj([]) 1"});
  const std::string dog = "dog";
  // A determiner needs something left for the noun slot: "five dog" reads five as i(5), but five
  // alone is the noun. Adjectives side by side get the empty separator, so "big red dog" holds big
  // and red in one list with flag 0. Unlike a noun list, which leaves a dangling "and" unread,
  // "big and ." gives no reading at all.
  check({
      {"article and adjective", onenounp0, "the big dog", {"n(d(ml(0,ll('',big,n))),dog,n) ~ "}, true},
      {"adjectives side by side are a list joined by commas", onenounp0, "big red dog",
       {"n(d(ml(0,ll('',big,ll('',red,n)))),dog,n) ~ "}, true},
      {"a noun after them is no adjective", onenounp0, "big dog red", {"n(d(ml(0,ll('',big,n))),dog,n) ~ red"}, true},
      {"joined by and", onenounp0, "big and red dog", {"n(d(ml(0,ll('and',big,ll('',red,n)))),dog,n) ~ "}, true},
      {"joined by or", onenounp0, "big or red dog", {"n(d(ml(1,ll('or',big,ll('',red,n)))),dog,n) ~ "}, true},
      {"and must be followed by a determiner word", s_determ, "big and .", {}, true},
      {"a number", onenounp0, "3 dog", {"n(d(ml(0,ll('',i(3),n))),dog,n) ~ "}, true},
      {"number, plus: the plus stays", s_determ, "3 + 4 dog", {"d(ml(0,ll('',i(3),n))) ~ plus i(4) dog"}, true},
      {"not and an adjective", onenounp0, "not big dog",
       {"n(d(ml(0,ll('',no('',big),n))),dog,n) ~ "}, true},
      {"a noun before the noun slot is the noun first", s_determ, "dog cat",
       {"n ~ dog cat", "d(ml(0,ll('',dog,n))) ~ cat"}, true},
      {"a number word is the number first, the noun after", s_determ, "five dog",
       {"d(ml(0,ll('',i(5),n))) ~ dog", "n ~ five dog"}, true},
      {"number words as digits", onenounp0, "two or five dog",
       {"n(d(ml(1,ll('or',i(2),ll('',i(5),n)))),dog,n) ~ ", "n(n,two,n) ~ or five dog"}, true},
      {"a number word alone is the noun", onenounp0, "five", {"n(n,five,n) ~ "}, true},
      {"determiner variable with its words", s_determ, "det:D ( big , red ) dog",
       {"fd('D',ml(0,ll('',big,ll('',red,n)))) ~ dog"}, true},
      {"determiner variable not closed", s_determ, "det:D ( big", {}, true},
      {"word variable inside a list", s_determ1, "det1:W and big", {"ml(0,ll('and',f('W'),ll('',big,n))) ~ "}},
      {"no determiner list on an empty list", s_determ, "", {}, true},
  });
}

TEST_F(NounPhrases, ExpressionsAsDeterminersComeFromTheFormulaGrammar) {
  words({"dog dog n([]) 1"});
  // The leading minus yields an expression, e(c('-',[i(3)])), where a plain 3 yields i(3) and
  // leaves a following plus unread.
  check({{"a minus sign and a number", onenounp0, "- 3 dog", {"n(d(ml(0,ll('',e(c('-',[i(3)])),n))),dog,n) ~ "}, true}});
}

TEST_F(NounPhrases, RelativeClausesAndOfAttributes) {
  // The reading n, with nothing consumed, comes last. In "who sleeps and goes" the "and" first
  // joins two predicates inside one clause; the next reading leaves "and goes" unread, since goes
  // opens no relative clause. For "who sleeps |" the | fills the empty object slot with n1, but
  // after yesterday that slot is already passed, so the clause list ends in n1 instead.
  check({
      {"of and a noun phrase, then none", s_relcl, "of the cat",
       {"p('of',n(ml(0,ll('',n(n,cat,n),n)))) ~ ", "n ~ of the cat"}, true},
      {"who and a predicate", s_relcl, "who sleeps",
       {"cd(sc(ml(0,ll('',sc('who',n,p(vp(ml(0,ll('',vp(sleeps[sleep,5],n,n,n,n),n))))),n)))) ~ ",
        "cd(sc(ml(0,ll('',sc('who',n,n),n)))) ~ sleeps", "n ~ who sleeps"},
       true},
      {"two clauses joined by and", s_relcl, "who sleeps and who goes",
       {"cd(sc(ml(0,ll('and',sc('who',n,p(vp(ml(0,ll('',vp(sleeps[sleep,5],n,n,n,n),n))))),ll('',sc('who',n,p(vp(ml("
        "0,ll('',vp(goes[go,5],n,n,n,n),n))))),n))))) ~ "}},
      {"or between clauses", s_relcl, "who sleeps or who goes",
       {"cd(sc(ml(1,ll('or',sc('who',n,p(vp(ml(0,ll('',vp(sleeps[sleep,5],n,n,n,n),n))))),ll('',sc('who',n,p(vp(ml(0,"
        "ll('',vp(goes[go,5],n,n,n,n),n))))),n))))) ~ "}},
      {"and without a relative word stays", s_relcl, "who sleeps and goes",
       {"cd(sc(ml(0,ll('',sc('who',n,p(vp(ml(0,ll('and',vp(sleeps[sleep,5],n,n,n,n),ll('',vp(goes[go,5],n,n,n,n),n)))"
        "))),n)))) ~ ",
        "cd(sc(ml(0,ll('',sc('who',n,p(vp(ml(0,ll('',vp(sleeps[sleep,5],n,n,n,n),n))))),n)))) ~ and goes"}},
      {"an inner object list takes the | first", s_relcl, "who sleeps |",
       {"cd(sc(ml(0,ll('',sc('who',n,p(vp(ml(0,ll('',vp(sleeps[sleep,5],n1,n,n,n),n))))),n)))) ~ "}},
      {"the clause list ends open at |", s_relcl, "who sleeps yesterday |",
       {"cd(sc(ml(0,ll('',sc('who',n,p(vp(ml(0,ll('',vp(sleeps[sleep,5],n,n,n,a(ml(0,ll('',a(a(yesterday),'unknown'),n)"
        "))),n))))),n1)))) ~ "}},
      {"how is no relative clause word", s_relcl, "how sleeps", {"n ~ how sleeps"}, true},
  });
}

TEST_F(NounPhrases, ClausesAfterTheirWord) {
  // A clause is sc(word, subject, predicate) with n for a missing part; brackets give sc1 and must
  // be closed. The word after the opener sets the order: walks can be a verb, so "who walks" tries
  // the predicate before the subject, while "the" cannot, so "that the dog saw" starts with the
  // subject. The reading with both parts empty comes last.
  check({
      {"a clause word with nothing after it", s_onesubcla, "whether", {"sc('whether',n,n) ~ "}, true},
      {"bracketed statement", s_onesubcla, "whether ( the dog sleeps ) .",
       {"sc1('whether',s(n(ml(0,ll('',n(n,dog,n),n)))),p(vp(ml(0,ll('',vp(sleeps[sleep,5],n,n,n,n),n))))) ~ "
        "fullstop"},
       true},
      {"bracket not closed", s_onesubcla, "whether ( the dog sleeps", {}, true},
      {"a statement, then its subject alone, then nothing", s_onesubcla, "whether the dog sleeps",
       {"sc('whether',s(n(ml(0,ll('',n(n,dog,n),n)))),p(vp(ml(0,ll('',vp(sleeps[sleep,5],n,n,n,n),n))))) ~ ",
        "sc('whether',s(n(ml(0,ll('',n(n,dog,n),n)))),n) ~ sleeps", "sc('whether',n,n) ~ the dog sleeps"},
       true},
      {"whether opens no relative clause", s_onesubcla_d, "whether the dog sleeps", {}, true},
      {"who opens both", s_onesubcla_d, "who sleeps", {"sc('who',n,p(vp(ml(0,ll('',vp(sleeps[sleep,5],n,n,n,n),n))))) ~ "}},
      {"a word that can be the verb opens the predicate first", s_onesubcla_d, "who walks",
       {"sc('who',n,p(vp(ml(0,ll('',vp(walks[walk,5],n,n,n,n),n))))) ~ ",
        "sc('who',s(n(ml(0,ll('',n(n,walks[walk,2],n),n)))),n) ~ ", "sc('who',n,n) ~ walks"},
       true},
      {"a word that cannot keeps the subject reading first", s_onesubcla_d, "that the dog saw",
       {"sc('that',s(n(ml(0,ll('',n(n,dog,n),n)))),p(vp(ml(0,ll('',vp(saw,n,n,n,n),n))))) ~ ",
        "sc('that',s(n(ml(0,ll('',n(n,dog,n),n)))),n) ~ saw", "sc('that',n,n) ~ the dog saw"},
       true},
      {"that and a statement", onenounp0, "that the dog sleeps",
       {"cn(sc('that',s(n(ml(0,ll('',n(n,dog,n),n)))),p(vp(ml(0,ll('',vp(sleeps[sleep,5],n,n,n,n),n)))))) ~ "}},
  });
}

}  // namespace
}  // namespace lumden::antest

#include "terms/shared_state.h"

namespace lumden::antest {
namespace {

TEST_F(NounPhrases, ReadingEveryPhraseChangesNoFact) {
  semantics().assertz(t::f(fact::means, {t::s("in"), t::s("place")}));
  // The snapshot follows the assertz above, so the added fact counts as part of the state that
  // must survive.
  const auto before = std::make_pair(sentence_state().all(fact::tw), semantics().all(fact::means));
  const Terms tokens = toks("the big and red dog who sleeps in the garden of john , a cat | not the cat");
  int readings = 0;
  // The callback counts a reading and returns kNext to ask for another, so each parser also goes
  // through its later alternatives, where a leftover change to the facts would show.
  for (auto parse : {nounp0, s_nounp_s, dirobj0, s_predp, s_subjp, s_indirobj, s_adv_m})
    parse(Tokens(tokens), [&](const Term&, Tokens) { return ++readings, kNext; });
  // Keeps the comparison below from passing merely because the parsers gave nothing.
  EXPECT_GT(readings, 5);
  EXPECT_EQ(std::make_pair(sentence_state().all(fact::tw), semantics().all(fact::means)), before);
}

}  // namespace
}  // namespace lumden::antest
