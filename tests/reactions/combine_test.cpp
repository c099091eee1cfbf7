// The combination search: every affordable way to buy one of each item,
// depth first, each shown with its rest and followed by the user's choice.
#include <string>
#include <vector>

#include "reaction_fixture.h"
#include "reactions/combine.h"
#include "runtime/output.h"
#include "support/temp_dir.h"

namespace lumden::reactions::testing {
namespace {

// Drives the combination search with typed offers and scripted answers, then reads back the
// messages and the log of dialogue events. Offers are stored first through say, answers are queued
// next, and only then does search run, since the search asks its question while it works. The
// later tests call the question, its action and the writer directly, with the answer file opened
// beforehand where saving is tested.
class Combine : public ReactionTest {
 protected:
  std::string search(const std::string& text) {
    ui_.clear_messages();
    EXPECT_EQ(find_comb(read(text)), "OK.");
    return ui_.messages();
  }
  // The "Choose" lists asked, as "entries #preselected -> answer".
  std::vector<std::string> choices() const {
    std::vector<std::string> out;
    for (const auto& e : ui_.events())
      if (e.kind == "list") out.push_back(e.title + ": " + e.text + " " + e.detail + " -> " + e.answer);
    return out;
  }
  // The "Choose" lists the search asked after its combinations.
  int asked() {
    // Counts over the whole event log, so a test that searches twice calls forget in between to
    // start again from zero.
    int n = 0;
    for (const auto& e : ui_.events()) n += e.kind == "list" && e.title == "Choose";
    return n;
  }
};

TEST_F(Combine, GetPriceTakesTheFirstForDollarsPhrase) {
  EXPECT_EQ(get_price(read("Shop sells bread for 2 dollars.")), 2.0);
  EXPECT_EQ(get_price(read("Shop sells bread for 7.5 dollars.")), 7.5);
  // A price in another unit gives no value at all, not a converted one.
  EXPECT_EQ(get_price(read("Shop sells bread for 2 cents.")), std::nullopt);
  EXPECT_EQ(get_price(read("Shop sells bread.")), std::nullopt);
}

TEST_F(Combine, CombinationsComeDepthFirstWithTheLastItemsOfferFirst) {
  for (const char* offer : {"Shop sells bread for 2 dollars.", "Market sells bread for 3 dollars.",
                            "Shop sells milk for 4 dollars.", "Shop sells eggs for 4 dollars.",
                            "Market sells eggs for 6 dollars."})
    EXPECT_EQ(say(offer), "\nAccepted.");
  ui_.answer("Yes");
  ui_.answer("Yes");
  // The budget may be spent to the last dollar: 4 + 4 + 2 leaves 1 and 4 + 4 + 3 leaves 0. The
  // market's eggs would need at least 6 + 4 + 2 = 12, so no third combination is shown. Bread, the
  // first item named, changes fastest.
  EXPECT_EQ(search("John buys bread, milk and eggs for 11 dollars."),
            "\n SHOP sells eggs for 4 dollars.\n SHOP sells milk for 4 dollars.\n SHOP sells bread for 2 dollars."
            "\n        Rest: 1\n******************\n     Next combination?"
            "\n SHOP sells eggs for 4 dollars.\n SHOP sells milk for 4 dollars.\n MARKET sells bread for 3 dollars."
            "\n        Rest: 0\n******************\n     Next combination?");
  EXPECT_EQ(asked(), 2);
  // "No" ends the search at once.
  ui_.forget();
  ui_.answer("No");
  // Items joined by "or" are still all bought: 4 + 2 leaves 5. Bread from the market would also
  // fit, with a rest of 4, but "No" comes before it.
  EXPECT_EQ(search("John buys bread or milk for 11 dollars."),
            "\n SHOP sells milk for 4 dollars.\n SHOP sells bread for 2 dollars."
            "\n        Rest: 5\n******************\n     Next combination?");
  EXPECT_EQ(asked(), 1);
}

TEST_F(Combine, NoBudgetOrNothingAffordableWritesNothing) {
  EXPECT_EQ(say("Shop sells bread for 2 dollars."), "\nAccepted.");
  EXPECT_EQ(search("John buys bread for 1 dollars."), "");
  EXPECT_EQ(search("John buys bread for 10 cents."), "");
  // The budget would do, but nobody offers milk, and an item without an offer rules out any
  // combination.
  EXPECT_EQ(search("John buys milk for 10 dollars."), "");
  EXPECT_EQ(asked(), 0);
}

TEST_F(Combine, CombinationQuestionGoesOnForYesAndCancelAndStopsForNo) {
  const std::vector<std::string> items = {"book", "pen"};
  ui_.answer("Yes");
  // False means go on to the next combination and true means stop the search.
  EXPECT_FALSE(yes_no_comb(items, 1.0));
  ui_.answer("<cancel>");
  EXPECT_FALSE(yes_no_comb(items, 1.0));
  ui_.answer("No");
  EXPECT_TRUE(yes_no_comb(items, 1.0));
  EXPECT_EQ(choices().front(), "Choose: Yes; No; Save #0 -> Yes");
  EXPECT_TRUE(ync_act(0, items, 1.0));  // a typed text that matches no entry
}

TEST_F(Combine, SaveAppendsTheCombinationAndItsRestToTheAnswerFileAndGoesOn) {
  const std::string file = cwd() + "answer.txt";
  io().open(Stream::ansfil, file, OpenMode::write);
  // Written before and after saving to show that the output device is switched to the file only
  // for the save and then put back.
  out("before");  // the screen
  ui_.answer("Save");
  EXPECT_FALSE(yes_no_comb({"book", "pen"}, 2.5));
  out("after");
  io().close(Stream::ansfil);
  EXPECT_EQ(lumden::testing::contents(file), "\nbook\npen\n        Rest: 2.5\n******************");
  EXPECT_EQ(io().write_device(), Stream::screen);
  EXPECT_EQ(ui_.messages(), "beforeafter");
}

TEST_F(Combine, RestIsWrittenWithSixSignificantDigits) {
  const std::string file = cwd() + "answer.txt";
  io().open(Stream::ansfil, file, OpenMode::write);
  // Entry 3 is "Save", called here without the question. With no items the rest line is still
  // written, and the second call appends after it.
  EXPECT_FALSE(ync_act(3, {}, 1234567.0));
  EXPECT_FALSE(ync_act(3, {"x"}, 0.1 + 0.2));
  io().close(Stream::ansfil);
  // 1234567 has seven digits, so it is rounded and takes an exponent, while the small binary error
  // in 0.1 + 0.2 disappears in the rounding.
  EXPECT_EQ(lumden::testing::contents(file),
            "\n        Rest: 1.23457e+06\n******************\nx\n        Rest: 0.3\n******************");
}

TEST_F(Combine, WriteCombOfNoItemsWritesNothing) {
  write_comb({});
  EXPECT_EQ(ui_.messages(), "");
  // The line break comes before each item rather than after it, so the text ends without one.
  write_comb({"a", "b"});
  EXPECT_EQ(ui_.messages(), "\na\nb");
}

}  // namespace
}  // namespace lumden::reactions::testing
