// The forms check of a word being added: the listing, the "Check forms"
// lines, and the corrections the user makes, with the part and the kept
// forms they leave.
#include <gtest/gtest.h>

#include "word_fixture.h"
#include "dictionary/forms_check.h"
#include "dictionary/store.h"
#include "dictionary/word_dialogs.h"
#include "dictionary/word_state.h"
#include "runtime/term_text.h"
#include "terms/shared_state.h"

using namespace lumden;
using namespace lumden::dictest;

namespace {

using Lines = std::vector<std::string>;

// kept() reads the shared sentence_state() and so can be static, while edit_fields() reads the
// events recorded by the fixture's ui_. Both return entries in stored order, so the comparisons
// below check order as well as content.
class FormsCheck : public SmallDic {
 protected:
  // The kept corrections as "word number form".
  static Lines kept() {
    Lines out;
    for (const Term& f : sentence_state().all(fact::w_an))
      out.push_back(f.arg(0).as_str() + " " + std::to_string(f.arg(1).as_int()) + " " + f.arg(2).as_str());
    return out;
  }
  // The initial texts of the "Edit word>> " questions, in order.
  Lines edit_fields() const {
    Lines out;
    // rfind with position 0 matches only at the start of the text, so other questions, such as the
    // one for the form number, are left out.
    for (const auto& e : ui_.events())
      if (e.kind == "ask" && e.text.rfind("Edit word>> ", 0) == 0) out.push_back(e.text);
    return out;
  }
};

}  // namespace

TEST_F(FormsCheck, TheDialogListsTheWordThenEachFormWithItsName) {
  check_forms_data().replace_all(t::f(check_forms_data_fact::chkfrmdlg_data, {t::s("book"), N()}));
  EXPECT_EQ(check_forms_lines(),
            (Lines{"book   n([])", "1  book  n_chars(\"singular\")", "2  books  n_chars(\"plural\")"}));

  // Every fact is listed, each with its forms; kept corrections are shown.
  sentence_state().assertz(t::f(fact::w_an, {t::s("ox"), t::i(2), t::s("oxen")}));
  // Code 258 is 256 + 2: form 2 has its own text. The listing takes "oxen" from the w_an fact
  // asserted above, where the spelling rules alone would give "oxes".
  check_forms_data().assertz(t::f(check_forms_data_fact::chkfrmdlg_data, {t::s("ox"), N({258})}));
  // A bare code marks a form as lacking: 3 removes the superlative, so the listing of "quick" ends
  // at form 2.
  check_forms_data().assertz(t::f(check_forms_data_fact::chkfrmdlg_data, {t::s("quick"), Adj({3})}));
  EXPECT_EQ(check_forms_lines(),
            (Lines{"book   n([])", "1  book  n_chars(\"singular\")", "2  books  n_chars(\"plural\")",
                   "ox   n([258])", "1  ox  n_chars(\"singular\")", "2  oxen  n_chars(\"plural\")",
                   "quick   adj([3])", "1  quick  adj_chars(\"initial\")", "2  quicker  adj_chars(\"comparative\")"}));
}

TEST_F(FormsCheck, YesKeepsThePartAndTheListingIsExact) {
  // "#0" picks the button that accepts the forms; "#1", used in the table below, says they are
  // wrong and leads to the question for a number.
  ui_.answers({"#0"});
  auto part = show_w_forms("book", N());
  ASSERT_TRUE(part);
  EXPECT_EQ(*part, N());
  EXPECT_EQ(ui_.messages(),
            "\nbook  n([])\n1  book  n_chars(\"singular\")\n2  books  n_chars(\"plural\")"
            "\n                                Are all forms correct ?");
  EXPECT_EQ(check_forms_data().all(check_forms_data_fact::chkfrmdlg_data),
            (Terms{t::f(check_forms_data_fact::chkfrmdlg_data, {t::s("book"), N()})}));
}

TEST_F(FormsCheck, CorrectionsChangeTheListAndKeepTheForms) {
  struct Case {
    const char* name;
    const char* word;
    Term part;
    std::vector<const char*> answers;
    const char* result;  // "" when the check fails
    Lines kept;
    Lines edit_fields;
  };
  // Each round takes "#1", a form number and a new text, until "#0" accepts. A text for form n
  // adds code 256 + n and a kept form; an empty text adds n itself and drops the kept form. So
  // "zang" and then "" for form 2 give [2,258] with nothing kept. The second question still offers
  // "zinged", the form by the rules, not the earlier correction.
  const Case cases[] = {
      {"a form corrected to nothing", "zing", V(), {"#1", "2", "", "#0"}, "v([2])", {}, {"Edit word>>  [zinged]"}},
      {"an absent form chosen again fails", "zing", V(), {"#1", "2", "", "#1", "2"}, "", {}, {"Edit word>>  [zinged]"}},
      {"the same number twice keeps one code and the latest text",
       "zing",
       V(),
       {"#1", "2", "zang", "#1", "2", "zung", "#0"},
       "v([258])",
       {"zing 2 zung"},
       {"Edit word>>  [zinged]", "Edit word>>  [zinged]"}},
      {"a text, then nothing: both codes, no form kept",
       "zing",
       V(),
       {"#1", "2", "zang", "#1", "2", "", "#0"},
       "v([2,258])",
       {},
       {"Edit word>>  [zinged]", "Edit word>>  [zinged]"}},
      {"the number is asked until it names a form", "zing", V(), {"#1", "x", "6", "<cancel>", "-1", "5", "zingz", "#0"},
       "v([261])", {"zing 5 zingz"}, {"Edit word>>  [zings]"}},
      {"number 0 is accepted, then the check fails", "zing", V(), {"#1", "0"}, "", {}, {}},
      {"a noun has two forms", "ox", N(), {"#1", "3", "2", "oxen", "#0"}, "n([258])", {"ox 2 oxen"},
       {"Edit word>>  [oxes]"}},
      {"the doubling mark stays behind a correction", "stop", V({512}), {"#1", "3", "stoping", "#0"}, "v([259,512])",
       {"stop 3 stoping"}, {"Edit word>>  [stopping]"}},
      {"a closed box counts as No", "zing", V(), {"<cancel>", "2", "zang", "#0"}, "v([258])", {"zing 2 zang"},
       {"Edit word>>  [zinged]"}},
  };
  for (const Case& c : cases) {
    // Several cases reuse "zing", so forms kept by one case would show up in the next without this
    // reset. The dictionary is closed before the state is cleared, then started again, and
    // forget() keeps earlier questions out of edit_fields().
    end_dic();  // each case in a program started afresh
    reset_all_state();
    start(dir_.path());
    ui_.forget();
    for (const char* a : c.answers) ui_.answer(a);
    auto got = show_w_forms(c.word, c.part);
    EXPECT_EQ(got ? term_text(*got) : "", c.result) << c.name;
    // An empty queue shows that the dialog asked as often as expected; in the failing cases it
    // also shows that the last number was really read.
    EXPECT_EQ(ui_.answers_left(), 0u) << c.name;
    EXPECT_EQ(kept(), c.kept) << c.name;
    EXPECT_EQ(edit_fields(), c.edit_fields) << c.name;
  }
}

TEST_F(FormsCheck, PartsWithoutFormsAreNeitherListedNorAsked) {
  // Code 258 would give form 2 its own text, but these parts carry no list of form codes, so
  // modify_anom returns nothing for them.
  for (const Term& part : {Pre(), Pro("pers"), Term(part_term(PartKind::c)), Term(part_term(PartKind::pt)), Art("def")}) {
    auto got = show_w_forms("zing", part);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, part);
    EXPECT_EQ(modify_anom(part, 258), std::nullopt) << term_text(part);
  }
  // Checked once after the loop, this covers all five parts: none of the calls showed a message or
  // asked a question.
  EXPECT_TRUE(ui_.events().empty()) << ui_.transcript();
}
