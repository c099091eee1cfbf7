// Terms nested deeper than the writer walks end in the depth error, never
// in a stack overflow; terms just inside the bound are written in full.
#include "runtime/errors.h"
#include "terms/shared_state.h"
#include "writer/writer.h"
#include "writer_fixture.h"

namespace lumden::wrtest {
namespace {

class Limits : public WriterTest {};

// The error code of writing the sentence, or -1 when it ends without one.
int error_of(const Term& sent) {
  try {
    (void)write_sent(sent);
  } catch (const RunError& e) {
    return e.code();
  }
  return -1;
}

// A word negated `depth` times.
Term negated_word(int depth) {
  Term w = noun("good");
  for (int i = 0; i < depth; ++i) w = neg("", w);
  return w;
}

// A noun element whose attribute is a clause with a subject of the same kind, `depth` times.
Term nested_clauses(int depth) {
  Term e = el(noun("end"));
  for (int i = 0; i < depth; ++i) e = t::f(alt::cn, {t::f(alt::sc, {t::s("that"), subj(e), n()})});
  return e;
}

TEST_F(Limits, DeepNegationsAndClausesEndInTheDepthError) {
  const Term swims = vp(verb("swims", "swim", 5));
  EXPECT_EQ(error_of(stmt(subj(el(noun("end"), det(negated_word(20000)))), pred(swims))), err::kTermDepth);
  EXPECT_EQ(error_of(stmt(subj(nested_clauses(20000)), pred(swims))), err::kTermDepth);
  Term sum = gi(1);
  for (int i = 0; i < 20000; ++i) sum = c("+", {sum, gi(1)});
  EXPECT_EQ(error_of(t::f(alt::l, {c("=", {sum, gi(1)})})), err::kTermDepth);
  // A special question that ends in the error leaves no write_q_flag behind.
  EXPECT_EQ(error_of(question(var("Who"), pred(vp(verb("swims", "swim", 5), dobj(nested_clauses(20000)))), "sp")),
            err::kTermDepth);
  EXPECT_FALSE(dialogue_state().exists(fact::write_q_flag));
}

TEST_F(Limits, TermsInsideTheBoundAreWritten) {
  std::string nots;
  for (int i = 0; i < 1000; ++i) nots += " not";
  const auto text = write_sent(stmt(subj(el(noun("end"), det(negated_word(1000)))), pred(vp(verb("swims", "swim", 5)))));
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, nots + " good end swims.");
  std::string thats;
  for (int i = 0; i < 300; ++i) thats += " that";
  EXPECT_EQ(write_sent(stmt(subj(nested_clauses(300)), n())).value_or(kFails), thats + " end.");
}

}  // namespace
}  // namespace lumden::wrtest
