/*
 * Exercises FactDb, a table of typed facts kept in order per kind, from declaration through
 * change, lookup, walking, saving and loading. Tests mostly start from a fresh table, build facts
 * and patterns as terms, change the table and compare what is left with literal lists or, in the
 * long random run, with a plain vector. Saved text is loaded into a second table declared the same
 * way, so writer and reader are checked against each other. Types named in a declaration are
 * registered process-wide first, which the helpers do before building such a table.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>

#include <unistd.h>

#include "runtime/errors.h"
#include "runtime/factdb.h"
#include "runtime/paths.h"
#include "runtime/term_text.h"
#include "support/temp_dir.h"

using namespace lumden;

namespace {

// The initialiser of a function-local static runs once per process, so any number of tests can
// call this and tf_rct is still declared a single time. Call it before building a table whose
// declaration names tf_rct.
void declare_rct() {
  static const bool done = [] {
    declare_types("tf_rct = rct(integer, integer, integer, integer)");
    return true;
  }();
  (void)done;
}

// Each call gives a new, empty table, so tests share no facts. The declaration text mixes ";" and
// a line break on purpose, as both separate kinds.
FactDb screen_table() {
  declare_rct();
  return FactDb("tf_screen", "rect(string, integer, tf_rct); commrect(string, integer, tf_rct)\nremember_win_flag; name(symbol)");
}

// A table declared from its kinds, as the program's tables are.
LUMDEN_FACT_KIND(tf_pos, "integer")
LUMDEN_FACT_KIND(tf_box, "string, tf_rct")
LUMDEN_FACT_KIND(tf_flag, "")
LUMDEN_FACT_KIND(tf_elsewhere, "")  // of no table here

Term rect(const char* role, int w, int l) {
  // Only l reaches the inner rct, as its first field; the other three are fixed. So rect("editor",
  // 1, 10) is the fact rect("editor",1,rct(10,2,3,4)).
  return t::f("rect", {t::s(role), t::i(w), t::f("rct", {t::i(l), t::i(2), t::i(3), t::i(4)})});
}

}  // namespace

TEST(FactDb, AddRemoveReplaceInOrder) {
  FactDb db = screen_table();
  db.assertz(rect("editor", 1, 10));
  db.assertz(rect("object", 2, 20));
  // asserta puts the fact in front of the two already there, so the order becomes screen, editor,
  // object, which all[0] and all[2] check from both ends.
  db.asserta(rect("screen", 3, 30));
  db.add("remember_win_flag");
  std::vector<Term> all = db.all("rect");
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0], rect("screen", 3, 30));
  EXPECT_EQ(all[2], rect("object", 2, 20));

  EXPECT_EQ(db.first(t::f("rect", {t::s("object"), t::any(), t::any()})), rect("object", 2, 20));
  // The pattern fits all three facts, but retract takes just the one nearest the front. That is
  // "screen", so "editor" becomes the new front.
  EXPECT_TRUE(db.retract(t::f("rect", {t::any(), t::any(), t::any()})));  // the first one
  EXPECT_EQ(db.all("rect").front(), rect("editor", 1, 10));
  db.assertz(rect("editor", 5, 50));
  // Two editor facts match by now, the first one and the one just added with 5 and 50. Only
  // "object" is left, hence the count of 1.
  EXPECT_EQ(db.retract_all(t::f("rect", {t::s("editor"), t::any(), t::any()})), 2u);
  EXPECT_EQ(db.count("rect"), 1u);
  // The remaining rect fact goes although its arguments differ from the new ones: replace_all
  // works on the whole kind, not on matching facts.
  db.replace_all(rect("help", 9, 90));
  EXPECT_EQ(db.all("rect"), std::vector<Term>{rect("help", 9, 90)});
  // Finding nothing to remove is an ordinary false, not an exception, as long as the kind is
  // declared.
  EXPECT_FALSE(db.retract(t::f("name", {t::any()})));

  // Facts are checked against their declaration.
  EXPECT_THROW(db.assertz(t::f("rect", {t::s("x")})), std::invalid_argument);
  // The exception type tells the two mistakes apart: an undeclared name is out_of_range, while a
  // declared name with the wrong number or type of arguments is invalid_argument.
  EXPECT_THROW(db.assertz(t::f("nofact")), std::out_of_range);
  EXPECT_THROW(db.add("name", {t::i(1)}), std::invalid_argument);
}

TEST(FactDb, WalkingASnapshotWhileChangingTheTable) {
  FactDb db = screen_table();
  for (int k = 0; k < 3; ++k) db.assertz(rect("r", k, k));
  int seen = 0;
  db.each(t::f("rect", {t::any(), t::any(), t::any()}), [&](const Term& f) {
    // The delivered fact serves as its own pattern here. Each step removes one fact and adds one,
    // so the table keeps three facts, and the walk ends after three steps because the added ones
    // are not delivered.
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
  // The quote inside the string and the negative number are there to exercise escaping and the
  // sign in the saved text.
  db.assertz(rect("edi\"tor", -1, 10));
  db.assertz(t::f("commrect", {t::s("command"), t::i(0), t::f("rct", {t::i(0), t::i(0), t::i(0), t::i(0)})}));
  db.add("remember_win_flag");
  db.add("name", {t::s("back\\slash\nline")});
  // The kinds come out in the order listed here, so commrect is written before rect although the
  // rect fact was added earlier.
  std::string text = db.save_text({"commrect", "rect", "remember_win_flag", "name"});
  EXPECT_EQ(text,
            "commrect(\"command\",0,rct(0,0,0,0))\n"
            "rect(\"edi\\\"tor\",-1,rct(10,2,3,4))\n"
            "remember_win_flag\n"
            "name(\"back\\\\slash\\nline\")\n");

  lumden::testing::TempDir dir;
  std::string path = dir.file("screen.cfg");
  // An empty list of kinds saves all of them, as the four facts loaded below show. The "\r\n" line
  // ends must not leave a stray character in the facts read back.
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
    // The directory does not exist, so the failure comes at opening and has its own code,
    // different from the write failure tested below.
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
  // write_file reports the same full device through its return value, where save throws.
  EXPECT_FALSE(write_file("/dev/full", "remember_win_flag\n"));
}

TEST(FactDb, ABadLineIsReportedAndTheRestLoads) {
  FactDb db = screen_table();
  ConsultResult r = db.consult_text(
      "rect(\"a\",1,rct(1,2,3,4))\n"
      "rect(\"b\",x,rct(1,2,3,4))\n"   // not an integer
      "\n"                            // an empty line inside the file: passed over
      "unknown(1)\n"                  // a fact the table does not have
      "  rect( \"c\" , 3 , rct(1,2,3,4) )  \n"
      "rect (\"d\",4,rct(1,2,3,4))\n"  // a blank between name and "("
      " \t\n"                         // blanks only: passed over too
      "remember_win_flag\n",
      "screen.cfg");
  EXPECT_EQ(r.loaded, 3);
  ASSERT_EQ(r.problems.size(), 3u);
  EXPECT_EQ(r.problems[0].line, 2);
  EXPECT_EQ(r.problems[1].line, 4);
  EXPECT_EQ(r.problems[2].line, 6);
  // rfind with start position 0 can match only at the beginning, so this tests for a prefix and
  // leaves the rest of the message open.
  EXPECT_EQ(r.problems[0].text().rfind("screen.cfg(2): ", 0), 0u);
  std::vector<Term> rects = db.all("rect");
  ASSERT_EQ(rects.size(), 2u);
  // Blanks around the arguments and at both ends of the line are accepted, so "c" is the second
  // rect loaded, right after "a".
  EXPECT_EQ(rects[1].arg(0), t::s("c"));

  // A missing file does not throw; the caller has to look at file_found.
  ConsultResult missing = db.consult("/nonexistent/dir/x.cfg");
  EXPECT_FALSE(missing.file_found);
}

TEST(FactDb, RealsWithoutDigitsSurviveSaveAndConsult) {
  const double inf = std::numeric_limits<double>::infinity();
  FactDb db("tf_reals", "val(string, real); vals(real*)");
  db.add("val", {t::s("up"), t::r(inf)});
  db.add("val", {t::s("down"), t::r(-inf)});
  // A NaN and the infinities have no digits to print, so the writer and the reader must agree on
  // some other text for them.
  db.add("val", {t::s("none"), t::r(std::numeric_limits<double>::quiet_NaN())});
  db.add("vals", {t::l({t::r(1.5), t::r(-inf), t::r(std::nan(""))})});

  // The process id in the name keeps test processes that run at the same time out of each other's
  // directory.
  auto dir = std::filesystem::temp_directory_path() / ("lumden_factdb_reals_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string path = (dir / "reals.cfg").string();
  db.save(path);
  FactDb back("tf_reals", "val(string, real); vals(real*)");
  ConsultResult r = back.consult(path);
  std::filesystem::remove_all(dir);
  EXPECT_TRUE(r.ok()) << (r.problems.empty() ? "" : r.problems[0].text());
  EXPECT_EQ(r.loaded, 4);
  // A double NaN is unequal to itself, so this holds only because comparing terms treats two NaNs
  // as equal.
  EXPECT_EQ(back.all("val"), db.all("val"));
  EXPECT_EQ(back.all("vals"), db.all("vals"));
  // A NaN fact is found and removed by a pattern like any other.
  EXPECT_TRUE(back.retract(t::f("val", {t::any(), t::r(std::nan(""))})));
  // Of the three val facts only the NaN one is gone; both infinities stay.
  EXPECT_EQ(back.count("val"), 2u);
}

// A line holds one fact and nothing else; whatever else is there is reported
// at its line and column, and the line loads nothing.
TEST(FactDb, TextBesideAFactIsReportedNotDropped) {
  // problem holds the message without its "x.cfg(2): " prefix, which the loop puts in front.
  struct Case {
    const char* line;
    std::string problem;
  };
  // Columns count from 1. The fact rect("a",1,rct(1,2,3,4)) is 24 characters long, so an extra ")"
  // stands at column 25 and text after one blank at 26. In the last case two blanks, nine
  // characters and a tab counted as one column put the ";" at 13.
  const Case cases[] = {
      {"rect(\"a\",1,rct(1,2,3,4)) rect(\"b\",2,rct(1,2,3,4))", "a second fact on the line at column 26"},
      {"remember_win_flag remember_win_flag", "a second fact on the line at column 19"},
      {"rect(\"a\",1,rct(1,2,3,4)) trailing text", "unexpected text after the fact at column 26"},
      {"rect(\"a\",1,rct(1,2,3,4)))", "unexpected text after the fact at column 25"},
      {"remember_win_flag(1)", "unexpected text after the fact at column 18"},
      {"  name(abc)\t;", "unexpected text after the fact at column 13"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    FactDb db = screen_table();
    // The bad line stands between two good ones, so its number is 2 and the good line after it
    // proves that loading went on. A name fact from the bad line itself would show up in the list
    // compared below.
    ConsultResult r = db.consult_text(std::string("name(first)\n") + c.line + "\nname(last)\n", "x.cfg");
    EXPECT_EQ(r.loaded, 2);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].text(), "x.cfg(2): " + c.problem);
    EXPECT_EQ(db.all("name"), (std::vector<Term>{t::f("name", {t::s("first")}), t::f("name", {t::s("last")})}));
  }
}

TEST(FactDb, EveryLineEndLoadsEveryLine) {
  for (const char* eol : {"\n", "\r\n", "\r"}) {
    // PrintToString escapes the control characters; a raw line end in the trace would be
    // unreadable.
    SCOPED_TRACE(::testing::PrintToString(std::string(eol)));
    FactDb db = screen_table();
    std::string text;
    // The third line is cut off on purpose. The last holds a backslash and an "r", not a real
    // carriage return, so it must stay one line even when "\r" is the line end, and become that
    // character only when the string is read.
    for (const char* line : {"name(a)", "name(b)", "name(", "remember_win_flag", "name(\"c\\rd\")"})
      text += std::string(line) + eol;
    ConsultResult r = db.consult_text(text, "x.cfg");
    EXPECT_EQ(r.loaded, 4);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].line, 3);
    EXPECT_EQ(db.all("name").back(), t::f("name", {t::s("c\rd")}));
  }
}

// The walk rule: a walk delivers the facts there when it started that are
// still there when it reaches them.
TEST(FactDb, ChangesDuringAWalk) {
  using Act = std::function<void(FactDb&, const std::string&)>;
  // act runs once for each fact delivered, with that fact's argument. delivered lists those
  // arguments in walk order, and left is what the table holds afterwards, also in order.
  struct Case {
    const char* what;
    Term pattern;
    Act act;
    std::vector<std::string> delivered, left;
  };
  auto nm = [](const std::string& s) { return t::f("name", {t::s(s)}); };
  const Term any_name = t::f("name", {t::any()});
  const Case cases[] = {
      {"add at the back of the table being walked", any_name,
       [&](FactDb& db, const std::string& x) { db.assertz(nm(x + "2")); },
       {"a", "b", "c", "d"}, {"a", "b", "c", "d", "a2", "b2", "c2", "d2"}},
      {"add at the back, walking one first argument", nm("b"),
       [&](FactDb& db, const std::string&) { db.assertz(nm("b")); },
       {"b"}, {"a", "b", "c", "d", "b"}},
      {"add at the front", any_name, [&](FactDb& db, const std::string& x) { db.asserta(nm(x + "0")); },
       {"a", "b", "c", "d"}, {"d0", "c0", "b0", "a0", "a", "b", "c", "d"}},
      {"remove the current and the next fact", any_name,
       [&](FactDb& db, const std::string& x) {
         // The fact in hand and the one ahead of it both go. The walk must find its way from the
         // removed "b" past the removed "c" to "d".
         if (x == "b") {
           db.retract(nm("b"));
           db.retract(nm("c"));
         }
       },
       {"a", "b", "d"}, {"a", "d"}},
      {"remove every fact", any_name, [&](FactDb& db, const std::string&) { db.clear("name"); }, {"a"}, {}},
      {"replace all", any_name, [&](FactDb& db, const std::string&) { db.replace_all(nm("z")); }, {"a"}, {"z"}},
      {"remove one and add it again", any_name,
       [&](FactDb& db, const std::string& x) {
         // The new "c" equals the old one but was added after the walk began, so it is not
         // delivered and stands at the back: the walk gives a, b, d.
         if (x == "a") {
           db.retract(nm("c"));
           db.assertz(nm("c"));
         }
       },
       {"a", "b", "d"}, {"a", "b", "d", "c"}},
      {"a lookup by first argument while a removed fact waits for the walk's end", any_name,
       [&](FactDb& db, const std::string& x) {
         if (x == "a") {
           // The pattern matches anything, so the front fact goes, which at this moment is "a",
           // the one being delivered.
           db.retract(any_name);
           // The index must not report the removed fact although the walk still holds it, and must
           // find the equal one added next.
           EXPECT_FALSE(db.exists(nm("a")));
           db.assertz(nm("a"));
           EXPECT_TRUE(db.exists(nm("a")));
         }
       },
       {"a", "b", "c", "d"}, {"b", "c", "d", "a"}},
      {"a value set by its first argument", any_name,
       [&](FactDb& db, const std::string& x) {
         // Replacing removes the old "c" and puts the new one at the back, so the walk skips from
         // "b" to "d".
         if (x == "b") db.replace_by_first(nm("c"));
       },
       {"a", "b", "d"}, {"a", "b", "d", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FactDb db = screen_table();
    for (const char* x : {"a", "b", "c", "d"}) db.assertz(nm(x));
    std::vector<std::string> delivered;
    // The callback returns kNext each time, so no walk is stopped early, and each gives false for
    // that.
    EXPECT_FALSE(db.each(c.pattern, [&](const Term& f) {
      std::string x = f.arg(0).as_str();  // the fact may go with the next call
      delivered.push_back(x);
      c.act(db, x);
      return kNext;
    }));
    EXPECT_EQ(delivered, c.delivered);
    std::vector<std::string> left;
    for (const Term& f : db.all("name")) left.push_back(f.arg(0).as_str());
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(db.count("name"), c.left.size());
    // This compares a lookup by first argument with a scan of the facts left, so an index entry
    // that outlived its fact, or was lost, shows up.
    EXPECT_EQ(db.exists(nm("c")), std::find(left.begin(), left.end(), "c") != left.end());
  }
}

// The outer walk delivers "a", and during that step the inner walk removes a, b and c. Nothing is
// left for the outer walk to go on with, so there are three pairs and not nine.
TEST(FactDb, NestedWalksKeepRemovedFactsUntilTheLastEnds) {
  FactDb db = screen_table();
  for (const char* x : {"a", "b", "c"}) db.add("name", {t::s(x)});
  std::string seen;
  db.each(t::f("name", {t::any()}), [&](const Term& outer) {
    db.each(t::f("name", {t::any()}), [&](const Term& inner) {
      seen += outer.arg(0).as_str() + inner.arg(0).as_str() + " ";
      db.retract(inner);  // the outer walk's fact too: still readable, gone for every walk
      return kNext;
    });
    return kNext;
  });
  EXPECT_EQ(seen, "aa ab ac ");
  EXPECT_EQ(db.count("name"), 0u);
  EXPECT_FALSE(db.first("name"));
  EXPECT_EQ(db.save_text(), "");
}

// The first-argument index against a plain list of the same facts, over a
// long run of mixed changes and lookups.
TEST(FactDb, LookupsByFirstArgumentAgreeWithAScan) {
  declare_rct();
  FactDb db("tf_index", "k(integer, string); r(real); c(tf_rct, integer); none");
  std::vector<Term> model;
  // A fixed seed gives the same sequence in each run, so a failing step can be repeated. The low
  // bits of such a generator repeat after short periods, which is why the shift drops eight of
  // them.
  std::uint32_t x = 99;
  auto next = [&](std::uint32_t n) {
    x = x * 1103515245u + 12345u;
    return (x >> 8) % n;
  };
  // The value ranges are small so that equal facts and equal first arguments come up often;
  // otherwise most patterns would match one fact at best.
  auto random_fact = [&]() -> Term {
    switch (next(3)) {
      case 0: return t::f("k", {t::i(static_cast<int>(next(40))), t::s(std::string(1, 'a' + next(3)))});
      case 1: {
        // Both zeros are included because they compare equal but differ in their bits, which an
        // index that hashed the bits would keep apart.
        double v[] = {0.0, -0.0, 1.5, -2.0};
        return t::f("r", {t::r(v[next(4)])});
      }
      default:
        return t::f("c", {t::f("rct", {t::i(static_cast<int>(next(3))), t::i(0), t::i(0), t::i(0)}),
                          t::i(static_cast<int>(next(5)))});
    }
  };
  // Turns a fact into a pattern that matches at least that fact. One case opens the first
  // argument, one the second if there is one, and one a field inside a compound first argument.
  // Where a case does not apply, the pattern is the fact itself.
  auto pattern_of = [&](const Term& f) -> Term {
    Terms args = f.args();
    switch (next(3)) {
      case 0: args[0] = t::any(); break;
      case 1:
        if (args.size() > 1) args[1] = t::any();
        break;
      default:
        if (args[0].is_compound()) {
          Terms inner = args[0].args();
          inner[0] = t::any();  // a wildcard inside the first argument: no index lookup
          args[0] = t::f("rct", inner);
        }
    }
    return Term::compound(f.functor(), args);
  };
  // The reference answer: a scan from front to back, so its first element is also what first must
  // return and what retract must remove.
  auto model_matches = [&](const Term& p) {
    std::vector<Term> out;
    for (const Term& f : model)
      if (matches(p, f)) out.push_back(f);
    return out;
  };
  for (int step = 0; step < 20000; ++step) {
    Term f = random_fact();
    Term p = pattern_of(f);
    // Seven equally likely draws: five change the table and the model alike, and the remaining
    // two, 4 and 5, compare lookups.
    switch (next(7)) {
      case 6: {
        db.replace_by_first(f);
        // Facts with the same name and an equal first argument go, whatever their other arguments,
        // and the new one joins at the back.
        std::erase_if(model, [&](const Term& m) { return m.name() == f.name() && m.arg(0) == f.arg(0); });
        model.push_back(f);
        break;
      }
      case 0:
        db.asserta(f);
        model.insert(model.begin(), f);
        break;
      case 1:
        db.assertz(f);
        model.push_back(f);
        break;
      case 2: {
        bool gone = db.retract(p);
        // The model looks from the front, so the table has to remove the earliest match. Removing
        // another one would show in a later comparison of the order.
        auto it = std::find_if(model.begin(), model.end(), [&](const Term& m) { return matches(p, m); });
        ASSERT_EQ(gone, it != model.end()) << term_text(p);
        if (it != model.end()) model.erase(it);
        break;
      }
      case 3: {
        std::size_t n = std::erase_if(model, [&](const Term& m) { return matches(p, m); });
        ASSERT_EQ(db.retract_all(p), n) << term_text(p);
        break;
      }
      default: {
        std::vector<Term> want = model_matches(p);
        ASSERT_EQ(db.all(p), want) << term_text(p);
        ASSERT_EQ(db.first(p), want.empty() ? std::nullopt : std::optional<Term>(want.front())) << term_text(p);
        ASSERT_EQ(db.exists(p), !want.empty());
      }
    }
  }
  // The model keeps all kinds in one list, while the table counts by kind, so the counts are
  // summed before comparing.
  std::size_t n = 0;
  for (const char* kind : {"k", "r", "c"}) n += db.count(kind);
  EXPECT_EQ(n, model.size());
  // 0.0 and -0.0 are one value, as matching has it.
  EXPECT_EQ(db.all(t::f("r", {t::r(-0.0)})).size(), db.all(t::f("r", {t::r(0.0)})).size());
}

TEST(FactDb, ATableMovesWithItsFacts) {
  FactDb db = screen_table();
  db.add("name", {t::s("kept")});
  FactDb moved = std::move(db);
  EXPECT_EQ(moved.first(t::f("name", {t::s("kept")})), t::f("name", {t::s("kept")}));
  FactDb other = screen_table();
  other.add("name", {t::s("replaced")});
  // The target already holds a fact. Assignment must drop it, not merge the two tables, so only
  // "kept" remains.
  other = std::move(moved);
  EXPECT_EQ(other.all("name"), std::vector<Term>{t::f("name", {t::s("kept")})});
}

// The fact kinds of a table are read by the grammar of a type's alternatives:
// the same text declares the same signatures either way.
TEST(FactDb, DeclarationsReadAsTypeAlternativesDo) {
  declare_rct();
  declare_types("tf_sig = a(integer*, tf_rct) ; b ; c( string , ref** )");
  // The same three signatures as in the type above, but separated by a line break, a doubled ";"
  // and "\r\n", with a blank at the end.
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
  // The last entry shows that a blank ends a name: "in" is read as the argument's type, and then
  // ")" is expected where "teger" stands.
  for (const Bad& bad : {Bad{"a(integer", "')' expected"}, Bad{"a(integer,)", "name expected"},
                         Bad{"(integer)", "name expected"}, Bad{"a(integer) b(", "name expected"},
                         Bad{"a(in teger)", "')' expected"}}) {
    SCOPED_TRACE(bad.decls);
    try {
      FactDb("tf_bad", bad.decls);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      // The message has to carry both the reason and the declaration text, so that a faulty
      // declaration can be found from the error alone.
      EXPECT_NE(std::string(e.what()).find(bad.says), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(bad.decls), std::string::npos) << e.what();
    }
  }
}

TEST(FactDb, AKindLookedUpOnceSeesEveryLaterChange) {
  FactDb db = screen_table();
  // The reference is taken while the kind is empty and used after adds and a clear without being
  // looked up again.
  const FactDb::KindRef names = db.kind_ref("name");
  EXPECT_TRUE(names.empty());
  db.add("name", {t::s("a")});
  db.add("name", {t::s("b")});
  EXPECT_FALSE(names.empty());
  std::vector<Term> seen;
  names.each([&](const Term& f) {
    seen.push_back(f);
    db.add("name", {t::s("added during the walk")});  // not delivered: the walk cannot loop
    return kNext;
  });
  EXPECT_EQ(seen, (std::vector<Term>{t::f("name", {t::s("a")}), t::f("name", {t::s("b")})}));
  db.clear("name");
  EXPECT_TRUE(names.empty());
  // An undeclared name fails when the reference is asked for, not at its first use.
  EXPECT_THROW(db.kind_ref("nothing"), std::out_of_range);
}

TEST(FactDb, KindsGivenByTheirConstants) {
  declare_rct();
  FactDb db("tf_kinds", {tf_pos, tf_box, tf_flag});
  EXPECT_EQ(db.decl(tf_box).args[1].text(), "tf_rct");
  EXPECT_EQ(db.save_text(), "");
  db.add(tf_flag);
  db.add(tf_pos, {t::i(2)});
  // Added in front, so 1 stands before 2 although it came later; first and all below depend on
  // that.
  db.asserta(t::f(tf_pos, {t::i(1)}));
  EXPECT_TRUE(db.exists(tf_flag));
  EXPECT_TRUE(db.exists("tf_flag"));  // the same kind by its text
  EXPECT_EQ(db.first(tf_pos), t::f("tf_pos", {t::i(1)}));
  EXPECT_EQ(db.all(tf_pos), (std::vector<Term>{t::f(tf_pos, {t::i(1)}), t::f(tf_pos, {t::i(2)})}));
  EXPECT_EQ(db.count(tf_pos), 2u);
  EXPECT_TRUE(db.retract(t::f(tf_pos, {t::i(2)})));
  EXPECT_THROW(db.add(tf_pos, {t::s("not an integer")}), std::invalid_argument);
  // A file written by the table loads into a table declared by text.
  FactDb by_text("tf_kinds", "tf_pos(integer); tf_box(string, tf_rct); tf_flag");
  EXPECT_TRUE(by_text.consult_text(db.save_text(), "saved").ok());
  // Kinds are written in the order declared, so tf_pos comes before tf_flag although the flag was
  // added first.
  EXPECT_EQ(by_text.save_text(), "tf_pos(1)\ntf_flag\n");

  // A kind of another table is no kind of this one, whatever is asked.
  EXPECT_FALSE(db.declared(tf_elsewhere));
  // Even a plain question about an undeclared kind throws; false would hide the mistake.
  EXPECT_THROW(db.exists(tf_elsewhere), std::out_of_range);
  EXPECT_THROW(db.add(tf_elsewhere), std::out_of_range);
  EXPECT_THROW(db.exists(t::f(tf_elsewhere)), std::out_of_range);
  EXPECT_THROW(db.kind_ref(tf_elsewhere), std::out_of_range);
  EXPECT_THROW(db.exists(t::f("rct")), std::out_of_range);  // a name older than the table

  // Moved, the table still finds its kinds by their constants.
  FactDb moved = std::move(db);
  // Of the two tf_pos facts one was retracted before the move, so one is left to find.
  EXPECT_EQ(moved.count(tf_pos), 1u);
  moved.clear(tf_flag);
  EXPECT_FALSE(moved.exists(tf_flag));
}
