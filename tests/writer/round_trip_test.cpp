// Statements read by the phrase grammar from their text with the shipped
// dictionary, then written back: the writer reads the terms the analyser
// builds (articles dropped, names in capitals, the passive put back).
#include "analyser/phrases.h"
#include "analyser/tokens.h"
#include "writer/writer.h"
#include "writer_fixture.h"

namespace lumden::wrtest {
namespace {

class RoundTrip : public WriterTest {};

// The statement, yes/no question or subject question of the text: the
// first reading that reads all of it, the passive normalised.
std::string written(const std::string& text, const char* tag) {
  forget_readings();
  auto tokens = tokl(0, text);
  if (!tokens) return "no tokens";
  const Terms list = tokens->elements();
  std::string out = "no reading";
  s_stat3_plain(Tokens(list), [&](const Term& s, Tokens rest) {
    if (!rest.empty() || s.arg(1).is("n", 0)) return kNext;
    auto sp = chk_pred_form(0, s.arg(0), s.arg(1));
    if (!sp) return kNext;
    Term subject = std::string(tag) == "sp" ? t::f("f", {t::s("Who")}) : sp->subjp;
    Term type = std::string(tag) == "n" ? t::f("s", {t::s("n")}) : t::f("q", {t::s(tag)});
    out = write_sent(t::f("s", {subject, sp->predp, type})).value_or(kFails);
    return kStop;
  });
  return out;
}

TEST_F(RoundTrip, StatementsAndQuestionsReadFromText) {
  struct TextCase {
    const char* text;
    const char* tag;
    const char* written;
  };
  const TextCase cases[] = {
      {"John is a teacher", "n", " JOHN is teacher."},
      {"John swims", "n", " JOHN swims."},
      {"the children were playing in the large garden", "n", " children were playing in large garden."},
      {"Mary gave three letters to her mother", "n", " MARY gave three letters to her mother."},
      {"the boy does not know the answer", "n", " boy does not know answer."},
      {"John is nt a teacher", "n", " JOHN is nt teacher."},
      {"John is not a teacher", "n", " JOHN is not a teacher."},
      {"the dog will go home quickly", "n", " dog will go home quickly."},
      {"the book was written by the teacher", "n", " book was written by teacher."},
      {"the book was written", "n", " book was written."},
      {"John can swim", "n", " JOHN can swim."},
      {"John likes tu swim", "n", " JOHN likes tu swim."},
      {"the boys, the girls and the teachers sing songs", "n", " boys, girls and teachers sing songs."},
      {"John swims and sings", "n", " JOHN swims and sings."},
      {"John is a teacher", "g", " is JOHN teacher?"},
      {"John swims", "g", " does JOHN swim?"},
      {"Mary gave three letters to her mother", "g", " did MARY give three letters to her mother?"},
      {"the dog will go home quickly", "g", " will dog go home quickly?"},
      {"the book was written by the teacher", "g", " was book written by teacher?"},
      {"John can swim", "g", " can JOHN swim?"},
      {"the boy does not know the answer", "g", kFails},
      {"John swims and sings", "g", kFails},
      {"the man who swims is a teacher", "n", " man who swims is teacher."},
      {"John swims in the river", "n", " JOHN swims in river."},
      {"John likes swimming", "n", " JOHN likes swimming."},
      {"John has three dogs", "n", " JOHN has three dogs."},
      {"the house of John is big", "n", " house of JOHN is big."},
      {"John gave the book to Mary and Bob", "n", " JOHN gave book to MARY and BOB."},
      // "must not swim" is read as the modal with a negated infinitive.
      {"John must not swim", "n", " JOHN must not swim."},
      {"the letters were written by Mary", "n", " letters were written by MARY."},
      {"John swims quickly", "g", " does JOHN swim quickly?"},
      {"the letters were written by Mary", "g", " were letters written by MARY?"},
      {"John has three dogs", "g", " does JOHN have three dogs?"},
      {"John must not swim", "sp", " who must not swim?"},
      {"John knows that Mary swims", "n", " JOHN knows that MARY swims."},
      {"the big dog sleeps", "n", " big dog sleeps."},
      {"the boy does not know the answer", "sp", " who does not know answer?"},
      {"John can swim", "sp", " who can swim?"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(written(c.text, c.tag), c.written) << c.text << " as " << c.tag;
}

}  // namespace
}  // namespace lumden::wrtest
