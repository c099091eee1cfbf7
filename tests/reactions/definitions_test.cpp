// Word definitions: which sentences define a word, and the fact each gives.
#include <string>
#include <vector>

#include "reaction_fixture.h"
#include "reactions/definitions.h"

namespace lumden::reactions::testing {
namespace {

using Definitions = ReactionTest;

TEST_F(Definitions, ADefinitionGivesItsOneFactAndNoStatement) {
  struct Case {
    const char* text;
    const char* kind;
    const char* a;
    const char* b;
  } cases[] = {
      {"dogs are animals!", "is0", "dog", "animal"},          // the base forms
      {"cats and dogs are animals!", "is0", "cat", "animal"},  // the first pair ends it
      {"cars mean automobiles!", "means", "cars", "automobiles"},  // as written
      {"car equals automobile!", "eq0", "car", "automobile"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    semantics().clear_all();
    EXPECT_EQ(say(c.text), "\nSemantics accepted.");
    // Typed again: the same reply, still one fact.
    EXPECT_EQ(say(c.text), "\nSemantics accepted.");
    EXPECT_EQ(semantics().save_text(), std::string(c.kind) + "(\"" + c.a + "\",\"" + c.b + "\")\n");
  }
  EXPECT_TRUE(chain("general").empty());
}

TEST_F(Definitions, OtherStatementsAreStoredAsStatements) {
  for (const char* text : {"dogs are animals.", "the dogs run fast!", "John is not a teacher!", "dogs are 3 animals!"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(select_sem(read(text)));
    EXPECT_EQ(say(text), "\nAccepted.");
  }
  EXPECT_EQ(semantics().save_text(), "");
  EXPECT_EQ(chain("general").size(), 4u);
}

TEST_F(Definitions, MeanKeepsTheWholeWrittenPhrase) {
  EXPECT_EQ(say("dogs mean 3 animals!"), "\nSemantics accepted.");
  EXPECT_EQ(semantics().save_text(), "means(\"dogs\",\"3 animals\")\n");
}

}  // namespace
}  // namespace lumden::reactions::testing
