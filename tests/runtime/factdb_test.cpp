#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include <unistd.h>

#include "runtime/errors.h"
#include "runtime/factdb.h"
#include "runtime/paths.h"
#include "support/temp_dir.h"

using namespace lumden;

namespace {

void declare_rct() {
  static const bool done = [] {
    declare_types("tf_rct = rct(integer, integer, integer, integer)");
    return true;
  }();
  (void)done;
}

FactDb screen_table() {
  declare_rct();
  return FactDb("tf_screen", "rect(string, integer, tf_rct); commrect(string, integer, tf_rct)\nremember_win_flag; name(symbol)");
}

Term rect(const char* role, int w, int l) {
  return t::f("rect", {t::s(role), t::i(w), t::f("rct", {t::i(l), t::i(2), t::i(3), t::i(4)})});
}

}  // namespace

TEST(FactDb, AddRemoveReplaceInOrder) {
  FactDb db = screen_table();
  db.assertz(rect("editor", 1, 10));
  db.assertz(rect("object", 2, 20));
  db.asserta(rect("screen", 3, 30));
  db.add("remember_win_flag");
  std::vector<Term> all = db.all("rect");
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0], rect("screen", 3, 30));
  EXPECT_EQ(all[2], rect("object", 2, 20));

  EXPECT_EQ(db.first(t::f("rect", {t::s("object"), t::any(), t::any()})), rect("object", 2, 20));
  EXPECT_TRUE(db.retract(t::f("rect", {t::any(), t::any(), t::any()})));  // the first one
  EXPECT_EQ(db.all("rect").front(), rect("editor", 1, 10));
  db.assertz(rect("editor", 5, 50));
  EXPECT_EQ(db.retract_all(t::f("rect", {t::s("editor"), t::any(), t::any()})), 2u);
  EXPECT_EQ(db.count("rect"), 1u);
  db.replace_all(rect("help", 9, 90));
  EXPECT_EQ(db.all("rect"), std::vector<Term>{rect("help", 9, 90)});
  EXPECT_FALSE(db.retract(t::f("name", {t::any()})));

  // Facts are checked against their declaration.
  EXPECT_THROW(db.assertz(t::f("rect", {t::s("x")})), std::invalid_argument);
  EXPECT_THROW(db.assertz(t::f("nofact")), std::out_of_range);
  EXPECT_THROW(db.add("name", {t::i(1)}), std::invalid_argument);
}

TEST(FactDb, WalkingASnapshotWhileChangingTheTable) {
  FactDb db = screen_table();
  for (int k = 0; k < 3; ++k) db.assertz(rect("r", k, k));
  int seen = 0;
  db.each(t::f("rect", {t::any(), t::any(), t::any()}), [&](const Term& f) {
    db.retract(f);
    db.assertz(rect("again", 9, 9));
    ++seen;
    return kNext;
  });
  EXPECT_EQ(seen, 3);
  EXPECT_EQ(db.count("rect"), 3u);
}

TEST(FactDb, SaveAndConsultRoundTrip) {
  FactDb db = screen_table();
  db.assertz(rect("edi\"tor", -1, 10));
  db.assertz(t::f("commrect", {t::s("command"), t::i(0), t::f("rct", {t::i(0), t::i(0), t::i(0), t::i(0)})}));
  db.add("remember_win_flag");
  db.add("name", {t::s("back\\slash\nline")});
  std::string text = db.save_text({"commrect", "rect", "remember_win_flag", "name"});
  EXPECT_EQ(text,
            "commrect(\"command\",0,rct(0,0,0,0))\n"
            "rect(\"edi\\\"tor\",-1,rct(10,2,3,4))\n"
            "remember_win_flag\n"
            "name(\"back\\\\slash\\nline\")\n");

  lumden::testing::TempDir dir;
  std::string path = dir.file("screen.cfg");
  db.save(path, {}, "\r\n");
  FactDb back = screen_table();
  ConsultResult r = back.consult(path);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.loaded, 4);
  EXPECT_EQ(back.save_text(), db.save_text());
}

TEST(FactDb, AFileThatCannotBeWrittenIsAnError) {
  FactDb db = screen_table();
  db.add("remember_win_flag");
  try {
    db.save("/nonexistent/dir/x.cfg");
    ADD_FAILURE() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), err::kFileOpen);
  }
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // The bytes only reach the device when the file is closed.
  try {
    db.save("/dev/full");
    ADD_FAILURE() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), err::kFileWrite);
  }
  EXPECT_FALSE(write_file("/dev/full", "remember_win_flag\n"));
}

TEST(FactDb, ABadLineIsReportedAndTheRestLoads) {
  FactDb db = screen_table();
  ConsultResult r = db.consult_text(
      "rect(\"a\",1,rct(1,2,3,4))\n"
      "rect(\"b\",x,rct(1,2,3,4))\n"   // not an integer
      "\n"                            // an empty line inside the file
      "unknown(1)\n"                  // a fact the table does not have
      "  rect( \"c\" , 3 , rct(1,2,3,4) ) trailing text is ignored\n"
      "rect (\"d\",4,rct(1,2,3,4))\n"  // a blank between name and "("
      "remember_win_flag\n",
      "screen.cfg");
  EXPECT_EQ(r.loaded, 3);
  ASSERT_EQ(r.problems.size(), 4u);
  EXPECT_EQ(r.problems[0].line, 2);
  EXPECT_EQ(r.problems[1].line, 3);
  EXPECT_EQ(r.problems[2].line, 4);
  EXPECT_EQ(r.problems[3].line, 6);
  EXPECT_EQ(r.problems[0].text().rfind("screen.cfg(2): ", 0), 0u);
  std::vector<Term> rects = db.all("rect");
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[1].arg(0), t::s("c"));

  ConsultResult missing = db.consult("/nonexistent/dir/x.cfg");
  EXPECT_FALSE(missing.file_found);
}

TEST(FactDb, RealsWithoutDigitsSurviveSaveAndConsult) {
  const double inf = std::numeric_limits<double>::infinity();
  FactDb db("tf_reals", "val(string, real); vals(real*)");
  db.add("val", {t::s("up"), t::r(inf)});
  db.add("val", {t::s("down"), t::r(-inf)});
  db.add("val", {t::s("none"), t::r(std::numeric_limits<double>::quiet_NaN())});
  db.add("vals", {t::l({t::r(1.5), t::r(-inf), t::r(std::nan(""))})});

  auto dir = std::filesystem::temp_directory_path() / ("lumden_factdb_reals_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string path = (dir / "reals.cfg").string();
  db.save(path);
  FactDb back("tf_reals", "val(string, real); vals(real*)");
  ConsultResult r = back.consult(path);
  std::filesystem::remove_all(dir);
  EXPECT_TRUE(r.ok()) << (r.problems.empty() ? "" : r.problems[0].text());
  EXPECT_EQ(r.loaded, 4);
  EXPECT_EQ(back.all("val"), db.all("val"));
  EXPECT_EQ(back.all("vals"), db.all("vals"));
  // A NaN fact is found and removed by a pattern like any other.
  EXPECT_TRUE(back.retract(t::f("val", {t::any(), t::r(std::nan(""))})));
  EXPECT_EQ(back.count("val"), 2u);
}
