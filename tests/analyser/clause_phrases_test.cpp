// Subject, predicate, direct and indirect object phrases.
#include "phrase_fixture.h"
#include "terms/shared_state.h"

namespace lumden::antest {
namespace {

// Runs the subject, predicate, direct-object and indirect-object readers over token lines and
// compares their readings, each written as the term, " ~ " and the tokens left over. SetUp gives
// the words their readings without a dictionary file, and np shortens the expected noun phrases.
// The tests go from the empty phrase through variables and lists to the phrases that an indirect
// object must leave to the modifiers.
class ClausePhrases : public PhraseTest {
 protected:
  void SetUp() override {
    PhraseTest::SetUp();
    // A copy, so the words added here stay out of the shared list. Each line is "word base part
    // form"; "sleeps sleep v([]) 5" comes back in the expected text as sleeps[sleep,5].
    auto w = kCommonWords;
    for (const char* s : {"ann ann n([]) 1", "bob bob n([]) 1", "cy cy n([]) 1", "garden garden n([]) 1",
                          "time time n([]) 1", "at at pre 1", "sleeps sleep v([]) 5", "running run v([]) 3"})
      w.push_back(s);
    words(w);
  }
};

// The expected text of a list holding one plain noun. "the" leaves no trace in it, so "the dog" is
// compared with np("dog") just as "ann" is with np("ann").
std::string np(const char* noun) { return std::string("n(ml(0,ll('',n(n,") + noun + ",n),n)))"; }

// The empty phrase n takes no token: after it "the dog" is still whole, and with no tokens it is
// the only reading.
TEST_F(ClausePhrases, EveryPhraseEndsWithTheEmptyPhrase) {
  check({
      {"subject", s_subjp, "", {"n ~ "}, true},
      {"predicate", s_predp, "", {"n ~ "}, true},
      {"direct object", dirobj0, "", {"n ~ "}, true},
      {"indirect object", s_indirobj, "", {"n ~ "}, true},
      {"subject before the empty one", s_subjp, "the dog", {"s(" + np("dog") + ") ~ ", "n ~ the dog"}, true},
  });
}

// A variable gets a content list only when its bracket is closed. For "sp:S ( the dog" the subject
// reader gives just the empty phrase with every token left, whereas "pp:P ( sleeps" keeps the bare
// variable and leaves the bracket unread. An io variable names the whole list (fi), an io1
// variable one phrase inside it (fp).
TEST_F(ClausePhrases, OpenObjectAndVariables) {
  check({
      {"| is the open object and commits", dirobj0, "| dog", {"n1 ~ dog"}, true},
      {"subject variable with its content", s_subjp, "sp:S ( the dog ) sleeps",
       {"s(fn('S',ml(0,ll('',n(n,dog,n),n)))) ~ sleeps"}, true},
      {"subject variable never closed: a noun phrase or nothing", s_subjp, "sp:S ( the dog", {"n ~ f('S','sp') lpar the dog"},
       true},
      {"bare subject variable", s_subjp, "sp:S sleeps", {"s(f('S')) ~ sleeps"}, true},
      {"predicate variable never closed: the ( stays", s_predp, "pp:P ( sleeps", {"p(f('P')) ~ lpar sleeps"}, true},
      {"predicate variable with its list", s_predp, "pp:P ( sleeps )",
       {"p(fvp('P',ml(0,ll('',vp(sleeps[sleep,5],n,n,n,n),n)))) ~ "}, true},
      {"object variable", dirobj0, "do:D dog", {"d(f('D')) ~ dog"}, true},
      {"object variable with its list", dirobj0, "do:D ( dog )", {"d(fn('D',ml(0,ll('',n(n,dog,n),n)))) ~ "}, true},
      {"indirect-object variable", s_indirobj, "io:I to ann", {"f('I') ~ to ann"}, true},
      {"indirect-object variable with its list", s_indirobj, "io:I ( to ann )",
       {"fi('I',ml(0,ll('',p('to'," + np("ann") + "),n))) ~ "}, true},
      {"one-phrase variable", s_indirobj, "io1:P ( to ann )", {"i(ml(0,ll('',fp('P',p('to'," + np("ann") + ")),n))) ~ "}},
  });
}

// A conjunction is stored in the node of the phrase before it, and a comma leaves '' there. An
// "and" with no phrase after it is not taken but stays among the tokens left.
TEST_F(ClausePhrases, IndirectObjectLists) {
  check({
      {"comma and or", s_indirobj, "to ann , to bob or to cy",
       {"i(ml(1,ll('',p('to'," + np("ann") + "),ll('or',p('to'," + np("bob") + "),ll('',p('to'," + np("cy") +
        "),n))))) ~ "}},
      {"but", s_indirobj, "to ann but to bob",
       {"i(ml(0,ll('but',p('to'," + np("ann") + "),ll('',p('to'," + np("bob") + "),n)))) ~ "}},
      {"and at the end stays", s_indirobj, "to ann and", {"i(ml(0,ll('',p('to'," + np("ann") + "),n))) ~ and"}},
      {"not to ann", s_indirobj, "not to ann", {"i(ml(0,ll('',no('',p('to'," + np("ann") + ")),n))) ~ "}},
      {"a noun-phrase variable is an indirect object", s_indirobj, "to np:X", {"i(ml(0,ll('',p('to',f('X')),n))) ~ "}},
      {"a gerund is never one", s_indirobj, "to running", {"n ~ to running"}, true},
  });
}

TEST_F(ClausePhrases, TimeAndPlaceArePhrasesOfModifiersNotObjects) {
  check({{"in the garden without semantics", s_indirobj, "in the garden",
          {"i(ml(0,ll('',p('in'," + np("garden") + "),n))) ~ ", "n ~ in the garden"}, true},
         {"at time is a time word", s_indirobj, "at time", {"n ~ at time"}, true}});
  // Added between the two checks because the first needs the fact absent: without it "in the
  // garden" reads as an object and then as empty, with it only as empty.
  semantics().assertz(t::f(fact::means, {t::s("in"), t::s("place")}));
  check({{"in the garden with means(in, place)", s_indirobj, "in the garden", {"n ~ in the garden"}, true}});
}

}  // namespace
}  // namespace lumden::antest
