#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/errors.h"
#include "runtime/factdb.h"
#include "runtime/paths.h"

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

  auto dir = std::filesystem::temp_directory_path() / "lumden_factdb_test";
  std::filesystem::create_directories(dir);
  std::string path = (dir / "screen.cfg").string();
  db.save(path, {}, "\r\n");
  FactDb back = screen_table();
  ConsultResult r = back.consult(path);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.loaded, 4);
  EXPECT_EQ(back.save_text(), db.save_text());
  std::filesystem::remove_all(dir);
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

// The fact kinds of a table are read by the grammar of a type's alternatives:
// the same text declares the same signatures either way.
TEST(FactDb, DeclarationsReadAsTypeAlternativesDo) {
  declare_rct();
  declare_types("tf_sig = a(integer*, tf_rct) ; b ; c( string , ref** )");
  FactDb db("tf_sigs", "a(integer*, tf_rct)\n  b;;\r\n c( string , ref** ) ");
  const TypeDecl& type = type_decl("tf_sig");
  ASSERT_EQ(type.alts.size(), 3u);
  for (const AltDecl& alt : type.alts) {
    SCOPED_TRACE(alt.functor);
    const FactDecl& fact = db.decl(alt.functor);
    ASSERT_EQ(fact.args.size(), alt.args.size());
    for (std::size_t k = 0; k < alt.args.size(); ++k) EXPECT_EQ(fact.args[k].text(), alt.args[k].text());
  }
  EXPECT_EQ(db.decl("c").args[1].text(), "ref**");

  struct Bad {
    const char* decls;
    const char* says;
  };
  for (const Bad& bad : {Bad{"a(integer", "')' expected"}, Bad{"a(integer,)", "name expected"},
                         Bad{"(integer)", "name expected"}, Bad{"a(integer) b(", "name expected"},
                         Bad{"a(in teger)", "')' expected"}}) {
    SCOPED_TRACE(bad.decls);
    try {
      FactDb("tf_bad", bad.decls);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(bad.says), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(bad.decls), std::string::npos) << e.what();
    }
  }
}
