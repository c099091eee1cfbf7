/*
 * Pins the declared sentence types to the numbering that stored files rely on, and sends sentence
 * values through a file database and back. The sample texts are built from a shared noun, noun
 * phrase and verb, parsed into terms and stored together with their types. After the database is
 * closed and opened again, each value is read through the reference its insertion returned and
 * compared with the original.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "runtime/extdb.h"
#include "runtime/term_text.h"
#include "runtime/types.h"
#include "support/temp_dir.h"
#include "terms/convert.h"
#include "terms/sentence_types.h"

using namespace lumden;
using namespace lumden::terms;

namespace {

const std::string kNoun = R"~(n(n,w("book","book",n([1,258]),1),n))~";
const std::string kNp = "n(ml(0,ll(\"\"," + kNoun + ",n)))";
const std::string kVerb = R"~(w("reads","read",v([1,2,3]),5))~";

// A value of every alternative of `sent`, with nested phrases.
std::vector<std::string> every_sentence() {
  const std::string vp = "vp(" + kVerb + ",d(" + kNp + "),a(ml(0,ll(\"\",a(ap(w(often,often,adv([1]),1)),m),n)))," +
                         "i(ml(0,ll(\"\",p(to," + kNp + "),n))),fa(Advm,ml(0,ll(\"\",fa(Advm1,f(Advm2),t),n))))";
  // The noun chain here ends in n1 after a cn(...) element, the open end that the noun-phrase
  // links have, whereas the chain in kNp closes with n.
  const std::string s = "s(fs(Who,n(ml(1,ll(or," + kNoun + ",ll(\"\",cn(sc1(if,n,f(P))),n1))))),p(vp(ml(0,ll(\"\"," +
                        vp + ",n)))),q(sp))";
  // Ten entries cover the ten alternatives of "sent"; the last is a second s(...) whose flag is 1
  // although its separator is "and".
  return {
      "n",
      s,
      "l(c(\"+\",[i(1),r(2.5)]))",
      "c(" + s + ",[l(le(v(X))),pred(p,[s(x)]),comm1(write,[t(x),comma,eol,p([A,B]),f(\"@X\",x)])])",
      "b([" + s + ",fun(beep,[i(1)])])",
      "comm(remember," + s + ")",
      "comm1(write,[s(a),i(3),r(0.5),v(\"@X\"),lpar,rpar,ge,fun(f,[ch('c')]),pred(p,[sck(3)])])",
      "comm2(call,[c(\"s\",[a(n)]),ml(0,ll(and,n1,n)),w(a,b,unknown,0)])",
      "fun(beep,[i(-1)])",
      "pred(likes,[no(not,v(X)),e(p([\"\xc8\xe2\xe0\xed\"]))])",
      // The or-flag disagrees with the separators, and stays so.
      "s(s(n(ml(1,ll(and," + kNoun + ",n)))),n,s(e))",
  };
}

}  // namespace

TEST(SentenceTypes, DeclaredOnceInTheStoredOrder) {
  declare_sentence_types();
  declare_sentence_types();  // a second call declares nothing twice
  // Spot checks of the alternative numbers the stored files keep.
  const std::vector<std::pair<std::pair<const char*, const char*>, std::pair<std::size_t, int>>> numbers = {
      {{"onetok", "eol"}, {0, 21}},    {{"onetok", "pred"}, {2, 29}},     {{"part", "unknown"}, {0, 10}},
      {{"part", "pro"}, {1, 5}},       {{"words1", "no"}, {2, 13}},       {{"words1", "e"}, {1, 8}},
      {{"sent", "pred"}, {2, 10}},     {{"sent", "b"}, {1, 5}},           {{"cla", "fun"}, {2, 3}},
      {{"senttype", "o"}, {0, 3}},     {{"nounp1", "cn"}, {1, 5}},        {{"llnounps", "n1"}, {0, 3}},
      {{"dirobj", "n1"}, {0, 2}},      {{"adv_m1", "fa"}, {3, 2}},        {{"a_m", "ap"}, {1, 6}},
      {{"sterm", "l"}, {2, 3}},        {{"sterm", "sck"}, {1, 21}},       {{"sentterm", "stword"}, {1, 9}},
      {{"relcl", "r"}, {2, 4}},        {{"logexp", "le"}, {1, 2}},
  };
  // An alternative is looked up by name and argument count, the first number of each pair; the
  // second is its place counted from 1. For "sent", pred with 2 arguments must be number 10.
  for (const auto& [alt, expect] : numbers)
    EXPECT_EQ(type_decl(alt.first).alt_number(alt.second, expect.first), expect.second) << alt.first << " " << alt.second;
  // The totals catch an alternative added at the end, which would leave the numbers above
  // unchanged. For "sterm", sck is number 21 of 21.
  EXPECT_EQ(type_decl("sterm").alts.size(), 21u);
  EXPECT_EQ(type_decl("onetok").alts.size(), 29u);
  EXPECT_EQ(type_decl("words1").alts.size(), 13u);
  EXPECT_EQ(type_decl("sent").alts.size(), 10u);
  // Only the noun-phrase and clause links have the open end.
  for (const char* link : {"llwords", "llverbps", "llprepp", "lladv_ms"}) EXPECT_EQ(type_decl(link).alt_number("n1", 0), 0);
  // Here n1 is a real alternative with number 3; the 0 expected in the loop above means that the
  // link has none.
  EXPECT_EQ(type_decl("llsubclas").alt_number("n1", 0), 3);
}

TEST(SentenceTypes, ValuesSurviveAFileDatabase) {
  declare_sentence_types();
  lumden::testing::TempDir dir;
  const std::string file = dir.file("sentences.dba");
  const TypeRef sent_t = TypeRef::parse("sent");
  const TypeRef sterm_t = TypeRef::parse("sterm");
  const TypeRef part_t = TypeRef::parse("sentterm");

  // Each value keeps a pointer to one of the local types above, because storing and reading must
  // use the same type. Those locals have to outlive this vector's use.
  std::vector<std::pair<Term, const TypeRef*>> values;
  for (const std::string& text : every_sentence()) {
    Term s = term_from_text(text, sent_t);
    ASSERT_TRUE(has_type(s, sent_t)) << text;
    values.emplace_back(s, &sent_t);
    // The generic form is optional, so a sentence without one adds two values instead of three.
    if (auto g = to_generic::csent_list(s)) values.emplace_back(*g, &sterm_t);
    values.emplace_back(t::f(alt::stsent, {s}), &part_t);
  }
  values.emplace_back(term_from_text("stnounp(" + kNp + ")", "sentterm"), &part_t);
  values.emplace_back(term_from_text("stword(n1)", "sentterm"), &part_t);

  // refs[k] belongs to values[k]: the insertions follow the order of values, and the reading loop
  // relies on that index.
  std::vector<Ref> refs;
  extdb::create(DbSelector::tmp, file, Place::in_file);
  for (const auto& [value, type] : values) refs.push_back(extdb::chain_insertz(DbSelector::tmp, "sentences", *type, value));
  // Closing before opening the file again makes the loop read from the stored database, with the
  // references kept from the first session.
  extdb::close(DbSelector::tmp);

  extdb::open(DbSelector::tmp, file, Place::in_file);
  for (std::size_t k = 0; k < values.size(); ++k) {
    Term back = extdb::ref_term(DbSelector::tmp, refs[k], *values[k].second);
    // The printed text and the term itself are both compared, so a difference that one of them
    // does not show can still fail the other.
    EXPECT_EQ(term_text(back), term_text(values[k].first));
    EXPECT_EQ(back, values[k].first);
  }
  extdb::close(DbSelector::tmp);
}
