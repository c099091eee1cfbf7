// Questions on the object of a verb, through the whole dialogue with the
// shipped dictionary: a statement is stored, the question asked, and the
// answer written back. Most English verbs have a noun reading too ("want",
// "sell", "buy"), which must not turn "what does John want?" into a
// question on the subject with the noun phrase "John want".
#include <string>
#include <vector>

#include "reaction_fixture.h"

namespace lumden::reactions::testing {
namespace {

// Drives about a hundred verbs through statement, question and written answer. Each row of the
// table supplies the word forms from which the tests build both the sentences typed and the exact
// answer text expected, so no expected output is spelled out per verb. The fixture's answer()
// stores one statement, asks one question and returns what reached the answer file. Facts pile up
// in one knowledge base for the length of a test, so a question must also pick its own fact out of
// those stored for earlier verbs.
struct Verb {
  // The form asked with, since "does" and "did" carry the tense: "what does John buy?", "what did
  // Mary buy?". It occurs once in the table; a second row with the same base would leave two facts
  // matching one question, while the tests expect a single answer line.
  const char* base;
  // Goes into the statement and, unchanged, into the expected answer, so a misspelling here
  // changes both sides of the comparison.
  const char* third;  // third person singular
  // May equal the base, as for "read", "cut" and "hit"; then only the missing "s" tells "Mary cut
  // the rope." from the present tense.
  const char* past;
  // Typed with "the" but expected back without it: "John buys the apple." gives " JOHN buys
  // apple.".
  const char* object;
  // Written out because no single ending would do: "knives", "children" and "loaves" are
  // irregular, and "fish", "sheep" and "deer" equal their singular.
  const char* objects;  // its plural
};

// Verbs whose past tense is the base of another verb ("saw", "found") are
// left out: a statement reads such a word as that other verb.
const std::vector<Verb> kVerbs = {
    {"like", "likes", "liked", "song", "songs"},
    {"want", "wants", "wanted", "car", "cars"},
    {"buy", "buys", "bought", "apple", "apples"},
    {"sell", "sells", "sold", "house", "houses"},
    {"eat", "eats", "ate", "pear", "pears"},
    {"read", "reads", "read", "book", "books"},
    {"write", "writes", "wrote", "letter", "letters"},
    {"love", "loves", "loved", "flower", "flowers"},
    {"need", "needs", "needed", "tool", "tools"},
    {"make", "makes", "made", "cake", "cakes"},
    {"take", "takes", "took", "pen", "pens"},
    {"keep", "keeps", "kept", "coin", "coins"},
    {"build", "builds", "built", "wall", "walls"},
    {"bring", "brings", "brought", "chair", "chairs"},
    {"carry", "carries", "carried", "bag", "bags"},
    {"catch", "catches", "caught", "fish", "fish"},
    {"drink", "drinks", "drank", "cup", "cups"},
    {"drive", "drives", "drove", "truck", "trucks"},
    {"draw", "draws", "drew", "picture", "pictures"},
    {"fix", "fixes", "fixed", "bike", "bikes"},
    {"hold", "holds", "held", "cup", "cups"},
    {"know", "knows", "knew", "song", "songs"},
    {"lose", "loses", "lost", "glove", "gloves"},
    {"meet", "meets", "met", "friend", "friends"},
    {"open", "opens", "opened", "door", "doors"},
    {"close", "closes", "closed", "window", "windows"},
    {"paint", "paints", "painted", "fence", "fences"},
    {"pay", "pays", "paid", "bill", "bills"},
    {"play", "plays", "played", "game", "games"},
    {"pull", "pulls", "pulled", "rope", "ropes"},
    {"push", "pushes", "pushed", "cart", "carts"},
    {"send", "sends", "sent", "parcel", "parcels"},
    {"show", "shows", "showed", "photo", "photos"},
    {"sing", "sings", "sang", "song", "songs"},
    {"steal", "steals", "stole", "ring", "rings"},
    {"teach", "teaches", "taught", "lesson", "lessons"},
    {"throw", "throws", "threw", "ball", "balls"},
    {"touch", "touches", "touched", "wall", "walls"},
    {"wash", "washes", "washed", "shirt", "shirts"},
    {"watch", "watches", "watched", "film", "films"},
    {"wear", "wears", "wore", "hat", "hats"},
    {"win", "wins", "won", "prize", "prizes"},
    {"use", "uses", "used", "knife", "knives"},
    {"visit", "visits", "visited", "town", "towns"},
    {"cook", "cooks", "cooked", "meal", "meals"},
    {"clean", "cleans", "cleaned", "room", "rooms"},
    {"count", "counts", "counted", "sheep", "sheep"},
    {"cut", "cuts", "cut", "rope", "ropes"},
    {"dig", "digs", "dug", "hole", "holes"},
    {"drop", "drops", "dropped", "plate", "plates"},
    {"fill", "fills", "filled", "glass", "glasses"},
    {"fold", "folds", "folded", "sheet", "sheets"},
    {"grow", "grows", "grew", "tree", "trees"},
    {"hate", "hates", "hated", "fly", "flies"},
    {"hide", "hides", "hid", "box", "boxes"},
    {"hit", "hits", "hit", "nail", "nails"},
    {"hunt", "hunts", "hunted", "deer", "deer"},
    {"kill", "kills", "killed", "rat", "rats"},
    {"kick", "kicks", "kicked", "ball", "balls"},
    {"kiss", "kisses", "kissed", "child", "children"},
    {"lift", "lifts", "lifted", "stone", "stones"},
    {"mend", "mends", "mended", "sock", "socks"},
    {"miss", "misses", "missed", "train", "trains"},
    {"move", "moves", "moved", "table", "tables"},
    {"order", "orders", "ordered", "pizza", "pizzas"},
    {"own", "owns", "owned", "farm", "farms"},
    {"pack", "packs", "packed", "box", "boxes"},
    {"pick", "picks", "picked", "apple", "apples"},
    {"plant", "plants", "planted", "rose", "roses"},
    {"print", "prints", "printed", "page", "pages"},
    {"raise", "raises", "raised", "flag", "flags"},
    {"reach", "reaches", "reached", "village", "villages"},
    {"receive", "receives", "received", "gift", "gifts"},
    {"remember", "remembers", "remembered", "name", "names"},
    {"repair", "repairs", "repaired", "roof", "roofs"},
    {"rent", "rents", "rented", "flat", "flats"},
    {"save", "saves", "saved", "coin", "coins"},
    {"sew", "sews", "sewed", "dress", "dresses"},
    {"shoot", "shoots", "shot", "arrow", "arrows"},
    {"sign", "signs", "signed", "letter", "letters"},
    {"smell", "smells", "smelled", "rose", "roses"},
    {"spend", "spends", "spent", "pound", "pounds"},
    {"study", "studies", "studied", "map", "maps"},
    {"taste", "tastes", "tasted", "soup", "soups"},
    {"test", "tests", "tested", "engine", "engines"},
    {"tie", "ties", "tied", "knot", "knots"},
    {"wrap", "wraps", "wrapped", "present", "presents"},
    {"bake", "bakes", "baked", "loaf", "loaves"},
    {"boil", "boils", "boiled", "egg", "eggs"},
    {"borrow", "borrows", "borrowed", "pencil", "pencils"},
    {"burn", "burns", "burned", "paper", "papers"},
    {"chase", "chases", "chased", "cat", "cats"},
    {"check", "checks", "checked", "list", "lists"},
    {"collect", "collects", "collected", "stamp", "stamps"},
    {"copy", "copies", "copied", "file", "files"},
    {"cover", "covers", "covered", "bed", "beds"},
    {"deliver", "delivers", "delivered", "letter", "letters"},
    {"feed", "feeds", "fed", "horse", "horses"},
    {"fetch", "fetches", "fetched", "stick", "sticks"},
    {"grab", "grabs", "grabbed", "bottle", "bottles"},
    {"guard", "guards", "guarded", "gate", "gates"},
    {"heat", "heats", "heated", "oven", "ovens"},
    {"invent", "invents", "invented", "machine", "machines"},
    {"join", "joins", "joined", "club", "clubs"},
    {"lend", "lends", "lent", "umbrella", "umbrellas"},
    {"load", "loads", "loaded", "gun", "guns"},
    {"lock", "locks", "locked", "door", "doors"},
    {"mix", "mixes", "mixed", "colour", "colours"},
    {"park", "parks", "parked", "car", "cars"},
    {"peel", "peels", "peeled", "orange", "oranges"},
    {"pour", "pours", "poured", "drink", "drinks"},
    {"prefer", "prefers", "preferred", "tea", "teas"},
    {"protect", "protects", "protected", "child", "children"},
    {"ride", "rides", "rode", "horse", "horses"},
    {"ring", "rings", "rang", "bell", "bells"},
    {"roll", "rolls", "rolled", "barrel", "barrels"},
    {"serve", "serves", "served", "dinner", "dinners"},
    {"shake", "shakes", "shook", "hand", "hands"},
    {"share", "shares", "shared", "room", "rooms"},
    {"slice", "slices", "sliced", "bread", "breads"},
    {"stir", "stirs", "stirred", "pot", "pots"},
    {"store", "stores", "stored", "grain", "grains"},
    {"sweep", "sweeps", "swept", "floor", "floors"},
    {"tear", "tears", "tore", "page", "pages"},
    {"trade", "trades", "traded", "horse", "horses"},
    {"train", "trains", "trained", "dog", "dogs"},
    {"trust", "trusts", "trusted", "doctor", "doctors"},
    {"weigh", "weighs", "weighed", "bag", "bags"},
    {"wipe", "wipes", "wiped", "table", "tables"},
    {"carve", "carves", "carved", "stone", "stones"},
};

// Takes the dialogue run and answer file from ReactionTest, whose SetUp opens a new knowledge base
// for each test. The two tests therefore share no facts, though the verbs within one test do.
class ObjectQuestions : public ReactionTest {
 protected:
  // The answer to the question asked after the statement was stored.
  std::string answer(const std::string& statement, const std::string& question) {
    // The reply is dropped, so a statement that was not accepted shows up only later, as a wrong
    // or missing answer.
    say(statement);
    // Emptied between the two sentences, so that the text returned can come only from the question
    // and not from the previous verb's answer.
    clear_answers();
    say(question);
    // Read from the answer file, not from the message window, whose text say() returns: questions
    // of this kind put their answer there and give no reply.
    return answers();
  }
};

// Uses John for the present and Mary for the past, so the two facts of one verb never compete for
// the same question. For "buy", "John buys the apple." and "what does John buy?" must give " JOHN
// buys apple." and a line break, with nothing before or after. A noun reading of the verb, or a
// fact of another verb, would break the exact match.
TEST_F(ObjectQuestions, WhatDoesAndWhatDidAskForTheObjectOfEveryVerb) {
  for (const Verb& v : kVerbs) {
    // Names the verb in a failure message. The checks are EXPECT, so one failing verb does not
    // hide the ones after it.
    SCOPED_TRACE(v.base);
    // Made strings because the sentences begin with a literal, and C++ cannot add a literal to a
    // const char*.
    const std::string base = v.base, third = v.third, past = v.past;
    EXPECT_EQ(answer("John " + third + " the " + v.object + ".", "what does John " + base + "?"),
              " JOHN " + third + " " + v.object + ".\n");
    // "did" has to lead back to the past form in the answer: "what did Mary buy?" expects " MARY
    // bought apple.".
    EXPECT_EQ(answer("Mary " + past + " the " + v.object + ".", "what did Mary " + base + "?"),
              " MARY " + past + " " + v.object + ".\n");
  }
}

// Tom's facts include the same object under different verbs: "Tom drinks 3 cups." is already
// stored when "how many cups does Tom hold?" is asked, and only " TOM holds 3 cups." may come
// back. The amount must be kept with its verb, not just with the noun.
TEST_F(ObjectQuestions, HowManyDoesAskForTheAmountOfTheObjectOfEveryVerb) {
  for (const Verb& v : kVerbs) {
    SCOPED_TRACE(v.base);
    // The base needs no copy here, as it is appended to what is already a string.
    const std::string third = v.third, objects = v.objects;
    // The amount is always 3, so the plural is right in the statement, the question and the answer
    // alike.
    EXPECT_EQ(answer("Tom " + third + " 3 " + objects + ".", "how many " + objects + " does Tom " + v.base + "?"),
              " TOM " + third + " 3 " + objects + ".\n");
  }
}

}  // namespace
}  // namespace lumden::reactions::testing
