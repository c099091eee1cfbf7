// Texts read with the shipped dictionary, then written back: the writer reads
// the terms the analyser builds (articles dropped, names in capitals, the
// passive put back, questions in question order, numbers in digits: "three"
// in a determiner is the number 3). One table runs statements
// through the phrase grammar alone, the other whole typed sentences of every
// kind through the tokenizer and the parse entry.
#include "analyser/phrases.h"
#include "analyser/sentences.h"
#include "analyser/tokens.h"
#include "dictionary/word_state.h"
#include "runtime/errors.h"
#include "terms/sentence_types.h"
#include "writer/writer.h"
#include "writer_fixture.h"

namespace lumden::wrtest {
namespace {

class RoundTrip : public WriterTest {};

// The statement, yes/no question or subject question of the text: the
// first reading that reads all of it, the passive normalised.
std::string written(const std::string& text, const char* tag) {
  forget_readings();
  DialogueRun run;
  auto tokens = tokl(run, 0, text);
  if (!tokens) return "no tokens";
  const Terms list = tokens->elements();
  std::string out = "no reading";
  s_stat3(Tokens(list), [&](const Term& s, Tokens rest) {
    if (!rest.empty() || s.arg(1).is(alt::n, 0)) return kNext;
    auto sp = chk_pred_form(0, s.arg(0), s.arg(1));
    if (!sp) return kNext;
    Term subject = std::string(tag) == "sp" ? t::f(alt::f, {t::s("Who")}) : sp->subjp;
    Term type = std::string(tag) == "n" ? t::f(alt::s, {t::s("n")}) : t::f(alt::q, {t::s(tag)});
    out = write_sent(t::f(alt::s, {subject, sp->predp, type})).value_or(kFails);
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
      {"Mary gave three letters to her mother", "n", " MARY gave 3 letters to her mother."},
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
      {"Mary gave three letters to her mother", "g", " did MARY give 3 letters to her mother?"},
      {"the dog will go home quickly", "g", " will dog go home quickly?"},
      {"the book was written by the teacher", "g", " was book written by teacher?"},
      {"John can swim", "g", " can JOHN swim?"},
      {"the boy does not know the answer", "g", kFails},
      {"John swims and sings", "g", kFails},
      {"the man who swims is a teacher", "n", " man who swims is teacher."},
      {"John swims in the river", "n", " JOHN swims in river."},
      {"John likes swimming", "n", " JOHN likes swimming."},
      {"John has three dogs", "n", " JOHN has 3 dogs."},
      {"the house of John is big", "n", " house of JOHN is big."},
      {"John gave the book to Mary and Bob", "n", " JOHN gave book to MARY and BOB."},
      // "must not swim" is read as the modal with a negated infinitive.
      {"John must not swim", "n", " JOHN must not swim."},
      {"the letters were written by Mary", "n", " letters were written by MARY."},
      {"John swims quickly", "g", " does JOHN swim quickly?"},
      {"the letters were written by Mary", "g", " were letters written by MARY?"},
      {"John has three dogs", "g", " does JOHN have 3 dogs?"},
      {"John must not swim", "sp", " who must not swim?"},
      {"John knows that Mary swims", "n", " JOHN knows that MARY swims."},
      {"the big dog sleeps", "n", " big dog sleeps."},
      {"the boy does not know the answer", "sp", " who does not know answer?"},
      {"John can swim", "sp", " who can swim?"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(written(c.text, c.tag), c.written) << c.text << " as " << c.tag;
}

// The whole text through the tokenizer and the parse entry, as a typed
// sentence goes, then the writer: the readings the tokenizer recorded stay in
// place, so a form of "be" is known for one. A rule is written " <Rule>"; its
// head and conditions follow after " |", each written as a sentence of its
// own, so the parts the rule holds are checked too.
std::string typed(const std::string& text) {
  forget_readings();
  DialogueRun run;
  auto tokens = tokl(run, 0, text);
  if (!tokens) return "no tokens";
  try {
    auto s = parse(*tokens);
    if (!s) return "no reading";
    std::string out = write_sent(*s).value_or(kFails);
    if (s->is(alt::c, 2)) {
      out += " |" + write_sent(s->arg(0)).value_or(kFails);
      for (const Term& condition : s->arg(1).elements()) out += write_sent(condition).value_or(kFails);
    }
    return out;
  } catch (const RunError& e) {
    return "error " + std::to_string(e.code());
  }
}

TEST_F(RoundTrip, TypedSentencesOfEveryKindWrittenBack) {
  struct TypedCase {
    const char* text;
    const char* written;
  };
  const TypedCase cases[] = {
      // Statements: "the" and "a" leave no determiner, names come back in
      // capitals, every word with its blank.
      {"John is a teacher.", " JOHN is teacher."},
      {"the cat sleeps.", " cat sleeps."},
      {"Mary gave three letters to her mother.", " MARY gave 3 letters to her mother."},
      {"the children were playing in the large garden.", " children were playing in large garden."},
      {"the dog will go home quickly.", " dog will go home quickly."},
      {"there is a cat in the house.", " cat is in house."},
      // Adjectives side by side: joined by commas, but none after the
      // possessive, demonstrative or number they follow.
      {"the small black cat sleeps.", " small, black cat sleeps."},
      {"my old car is red.", " my old car is red."},
      {"this little dog barks.", " this little dog barks."},
      {"Tom has two big black dogs.", " TOM has 2 big, black dogs."},
      {"the cat likes the milk!", " cat likes milk!"},
      {"give the cat milk.", " give cat milk."},
      // Negations: the "do" of the negated verb, and the article a negated
      // noun keeps.
      {"the boy does not know the answer.", " boy does not know answer."},
      {"the cat does not eat the mouse or the bird.", " cat does not eat mouse or bird."},
      {"John is not a teacher.", " JOHN is not a teacher."},
      {"the cat is not a teacher.", " cat is not a teacher."},
      {"the cat is not black.", " cat is not black."},
      // Modals: the infinitive after them has no particle.
      {"John can swim.", " JOHN can swim."},
      {"Mary may sing a song.", " MARY may sing song."},
      {"John must not swim.", " JOHN must not swim."},
      {"John cannot swim.", " JOHN cannot swim."},
      // Passives: read in active order, written back in passive order with
      // the form of "be" the tense and number give.
      {"the book was written by the teacher.", " book was written by teacher."},
      {"the letters were written by Mary.", " letters were written by MARY."},
      {"the mouse is eaten by the cat.", " mouse is eaten by cat."},
      {"John was seen by Mary.", " JOHN was seen by MARY."},
      // Lists with "and" and "or": the comma without a blank.
      {"the boys, the girls and the teachers sing songs.", " boys, girls and teachers sing songs."},
      {"the cat eats the mouse, the bird and the fish.", " cat eats mouse, bird and fish."},
      {"John swims and sings.", " JOHN swims and sings."},
      {"the boys sing or dance.", " boys sing or dance."},
      {"John or Mary sings.", " JOHN or MARY sings."},
      {"John gave the book to Mary and Bob.", " JOHN gave book to MARY and BOB."},
      // Rules and purpose sentences: " <Rule>", then (the helper's " |") the
      // head and each condition.
      {"John swims if Mary sings.", " <Rule> | JOHN swims. MARY sings."},
      {"the cat eats the mouse if the mouse sleeps; the cat sees the mouse.",
       " <Rule> | cat eats mouse. mouse sleeps. cat sees mouse."},
      {"John swims so as to win.", " <Rule> | win. JOHN swims."},
      // Formulas: no end mark.
      {"X >= 3.5.", " X >= 3.5"},
      {"X = Y + 2.", " X = Y + 2"},
      {"X < Y.", " X < Y"},
      // Yes/no questions: the passive's first word, "will", the modal, the
      // form of "be" or of "do" in front of the subject.
      {"does the cat sleep?", " does cat sleep?"},
      {"did Mary give three letters to her mother?", " did MARY give 3 letters to her mother?"},
      {"did the boys see the film?", " did boys see film?"},
      {"does John like Mary?", " does JOHN like MARY?"},
      {"has John any books?", " does JOHN have books?"},
      {"is John any teacher?", " is JOHN teacher?"},
      {"is John a teacher?", " is JOHN teacher?"},
      {"are dogs animals?", " are dogs animals?"},
      {"is the cat black?", " is cat black?"},
      {"has John a dog?", " does JOHN have dog?"},
      {"is there a cat in the house?", " is cat in house?"},
      {"will the cat eat the mouse?", " will cat eat mouse?"},
      {"can John swim?", " can JOHN swim?"},
      {"must John swim?", " must JOHN swim?"},
      {"was the book written by the teacher?", " was book written by teacher?"},
      {"were the letters written by Mary?", " were letters written by MARY?"},
      // The subject: who, what + noun, how many.
      {"who is a teacher?", " who is teacher?"},
      {"who swims in the river?", " who swims in river?"},
      {"who can swim?", " who can swim?"},
      {"what cat eats the mouse?", " what cat eats mouse?"},
      {"how many cats eat mice?", " how many cats eat mice?"},
      // Read as a question on the subject, "weather" the determiner of "like".
      {"what is the weather like?", " what is weather like?"},
      // The predicate.
      {"what does John do?", " what does JOHN do?"},
      {"what will John do?", " what will JOHN do?"},
      // The direct object: the question word, what + noun, how many; " like"
      // after a form of "be".
      {"what does the cat eat?", " what does cat eat?"},
      {"what will the cat eat?", " what will cat eat?"},
      {"what did the boy write?", " what did boy write?"},
      {"whom did the boy see?", " whom did boy see?"},
      {"what is it like?", " what is it like?"},
      {"what food does the cat eat?", " what food does cat eat?"},
      {"how many mice does the cat eat?", " how many mice does cat eat?"},
      {"how many letters did Mary write?", " how many letters did MARY write?"},
      // The indirect object: its preposition in front, wherever it was typed.
      {"to whom did the boy give the book?", " to whom did boy give book?"},
      {"whom did the boy give the book to?", " to whom did boy give book?"},
      {"with whom does John swim?", " with whom does JOHN swim?"},
      {"in what house does the cat live?", " in what house does cat live?"},
      {"to how many boys did the man give books?", " to how many boys did man give books?"},
      // "by whom" with a passive is read with the asker as the subject and no
      // indirect object, which the indirect-object question needs to be
      // written.
      {"by whom was the book written?", kFails},
      // Manner, time and place.
      {"how does the cat sleep?", " how does cat sleep?"},
      {"when does the cat sleep?", " when does cat sleep?"},
      {"when will the dog go home?", " when will dog go home?"},
      {"where does the cat sleep?", " where does cat sleep?"},
      {"where did John go?", " where did JOHN go?"},
  };
  for (const TypedCase& c : cases) EXPECT_EQ(typed(c.text), c.written) << c.text;
}

}  // namespace
}  // namespace lumden::wrtest
