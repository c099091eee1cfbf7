// The combination search: every affordable way to buy one of each item,
// depth first, each shown with its rest and followed by the user's choice.
#include <string>
#include <vector>

#include "reaction_fixture.h"
#include "reactions/combine.h"
#include "reactions/commands.h"

namespace lumden::reactions::testing {
namespace {

class Combine : public ReactionTest {
 protected:
  void TearDown() override {
    command_output() = CommandOutput{};
    ReactionTest::TearDown();
  }
  // The user answers "Yes" (go on) until the answers run out, then "No".
  void answer(std::vector<bool> stops) {
    stops_ = std::move(stops);
    command_output().yes_no_comb = [this](const std::vector<std::string>& texts, double rest) {
      shown_.push_back(std::to_string(texts.size()) + " " + std::to_string(rest));
      if (stops_.empty()) return true;
      bool stop = stops_.front();
      stops_.erase(stops_.begin());
      return stop;
    };
  }
  std::string search(const std::string& text) {
    ui_.clear_messages();
    EXPECT_EQ(find_comb(read(text)), "OK.");
    return ui_.messages();
  }
  std::vector<bool> stops_;
  std::vector<std::string> shown_;
};

TEST_F(Combine, GetPriceTakesTheFirstForDollarsPhrase) {
  EXPECT_EQ(get_price(read("Shop sells bread for 2 dollars.")), 2.0);
  EXPECT_EQ(get_price(read("Shop sells bread for 7.5 dollars.")), 7.5);
  EXPECT_EQ(get_price(read("Shop sells bread for 2 cents.")), std::nullopt);
  EXPECT_EQ(get_price(read("Shop sells bread.")), std::nullopt);
}

TEST_F(Combine, CombinationsComeDepthFirstWithTheLastItemsOfferFirst) {
  for (const char* offer : {"Shop sells bread for 2 dollars.", "Market sells bread for 3 dollars.",
                            "Shop sells milk for 4 dollars.", "Shop sells eggs for 4 dollars.",
                            "Market sells eggs for 6 dollars."})
    EXPECT_EQ(say(offer), "\nAccepted.");
  answer({false, false, false});
  EXPECT_EQ(search("John buys bread, milk and eggs for 11 dollars."),
            "\n SHOP sells eggs for 4 dollars.\n SHOP sells milk for 4 dollars.\n SHOP sells bread for 2 dollars."
            "\n        Rest: 1\n******************\n     Next combination?"
            "\n SHOP sells eggs for 4 dollars.\n SHOP sells milk for 4 dollars.\n MARKET sells bread for 3 dollars."
            "\n        Rest: 0\n******************\n     Next combination?");
  EXPECT_EQ(shown_.size(), 2u);
  // "No" ends the search at once.
  answer({true});
  shown_.clear();
  EXPECT_EQ(search("John buys bread or milk for 11 dollars."),
            "\n SHOP sells milk for 4 dollars.\n SHOP sells bread for 2 dollars."
            "\n        Rest: 5\n******************\n     Next combination?");
  EXPECT_EQ(shown_.size(), 1u);
}

TEST_F(Combine, NoBudgetOrNothingAffordableWritesNothing) {
  EXPECT_EQ(say("Shop sells bread for 2 dollars."), "\nAccepted.");
  answer({});
  EXPECT_EQ(search("John buys bread for 1 dollars."), "");
  EXPECT_EQ(search("John buys bread for 10 cents."), "");
  EXPECT_EQ(search("John buys milk for 10 dollars."), "");
  EXPECT_TRUE(shown_.empty());
}

}  // namespace
}  // namespace lumden::reactions::testing
