// Every declared closed type, alternative by alternative, survives term text,
// the stored form and a database file unchanged.
#include <gtest/gtest.h>

#include "runtime/extdb.h"
#include "runtime/term_codec.h"
#include "runtime/term_text.h"
#include "support/temp_dir.h"
#include "terms/shared_types.h"

using namespace lumden;

namespace {

// Builds sample values: every alternative of the type asked for, and for the
// arguments the alternative with the fewest nested types, so values stay small.
class Samples {
 public:
  // Makes a value of the given type. Depth limits lists alone; named types end because simplest()
  // steers away from alternatives with nested types.
  Term value(const TypeRef& type0, int depth) {
    TypeRef type = type0.resolved();
    // Counted for each value, so that scalars alternate between two samples: odd numbers give the
    // extremes such as the smallest 32-bit integer, even ones the other.
    ++seed_;
    switch (type.kind) {
      case TypeRef::Kind::Integer: return t::i(seed_ % 2 ? -2147483647 - 1 : seed_);
      case TypeRef::Kind::Real: return t::r(seed_ % 2 ? 2.5 : -1.25e-300);
      case TypeRef::Kind::String:
      case TypeRef::Kind::Symbol: return t::s(seed_ % 2 ? "a\"b\\c\nd" : "\xC0\xFF words");
      case TypeRef::Kind::Char: return Term::chr(seed_ % 2 ? '\'' : 0xE9);
      case TypeRef::Kind::Reference: return Term::ref(seed_ % 2 ? 2u : 0xFFFFFFFFu);
      case TypeRef::Kind::List: {
        // An empty list fits whatever the element type is, so recursion can end here.
        if (depth <= 0) return t::l({});
        return t::l({value(*type.elem, depth - 1), value(*type.elem, depth - 1)});
      }
      case TypeRef::Kind::Named: {
        const TypeDecl& d = type.decl();
        return alternative(d, simplest(d), depth);
      }
    }
    return t::i(0);
  }

  // Builds the alternative with the given number, counted from 1, filling its arguments one level
  // lower.
  Term alternative(const TypeDecl& d, int number, int depth) {
    const AltDecl& a = d.alt(number);
    Terms args;
    for (const TypeRef& arg : a.args) args.push_back(value(arg, depth - 1));
    return t::f(a.functor, std::move(args));
  }

 private:
  // Lists count as 0, since they can be cut to empty.
  static int nested(const TypeRef& t0) {
    TypeRef t = t0.resolved();
    return t.kind == TypeRef::Kind::Named ? 1 : 0;
  }
  static int simplest(const TypeDecl& d) {
    // The comparison below is strict, so the first of several equally cheap alternatives wins.
    int best = 1, best_cost = 1 << 30;
    for (std::size_t k = 0; k < d.alts.size(); ++k) {
      int cost = 0;
      for (const TypeRef& a : d.alts[k].args) cost += nested(a);
      if (cost < best_cost) best = static_cast<int>(k + 1), best_cost = cost;
    }
    return best;
  }
  int seed_ = 0;
};

struct Sample {
  std::string type;
  Term value;
};

std::vector<Sample> every_alternative() {
  declare_shared_types();
  std::vector<Sample> out;
  Samples s;
  for (const std::string& name : declared_type_names()) {
    const TypeDecl& d = type_decl(name);
    // An alias has no alternatives to go through, so one value of what it stands for is taken.
    if (d.alias) {
      out.push_back({name, s.value(TypeRef::parse(name), 3)});
      continue;
    }
    // Depth 1 leaves lists among the arguments empty; depth 4 fills them.
    for (std::size_t k = 1; k <= d.alts.size(); ++k)
      for (int depth : {1, 4}) out.push_back({name, s.alternative(d, static_cast<int>(k), depth)});
  }
  return out;
}

}  // namespace

TEST(AllTypes, TheSharedTypesAreDeclared) {
  declare_shared_types();
  for (const char* name : {"db_selector", "place", "file", "kbterm", "term", "env", "rec", "tmpl", "refnum", "sent",
                           "sterm", "part", "onetok", "sentterm"})
    EXPECT_TRUE(type_declared(name)) << name;
  // Stored formats keep these numbers.
  EXPECT_EQ(type_decl("db_selector").alt_number("kb", 0), 7);
  EXPECT_EQ(type_decl("place").alt_number("in_file", 0), 3);
  EXPECT_EQ(type_decl("part").alt_number("unknown", 0), 10);
}

TEST(AllTypes, EveryAlternativeRoundTripsThroughTextAndStoredForm) {
  std::vector<Sample> samples = every_alternative();
  // Guards against passing on an empty or nearly empty registry.
  ASSERT_GT(samples.size(), 200u);
  for (const Sample& s : samples) {
    TypeRef type = TypeRef::parse(s.type);
    // A sample that does not fit its type would make the checks below meaningless.
    ASSERT_TRUE(has_type(s.value, type)) << s.type << " " << term_text(s.value);
    std::string text = term_text(s.value);
    EXPECT_EQ(term_from_text(text, type), s.value) << s.type << " " << text;
    EXPECT_EQ(decode_term(encode_term(s.value, type), type), s.value) << s.type << " " << text;
  }
}

// Stores the samples, closes the file and opens it again, so the values compared come from the
// file and not from memory.
TEST(AllTypes, EveryAlternativeSurvivesADatabaseFile) {
  std::vector<Sample> samples = every_alternative();
  lumden::testing::TempDir dir;
  std::string file = dir.file("all.db");
  extdb::create(DbSelector::tmp, file, Place::in_file);
  // Runs parallel to samples: refs[k] is where samples[k] was stored.
  std::vector<Ref> refs;
  for (const Sample& s : samples) refs.push_back(extdb::chain_insertz(DbSelector::tmp, s.type, TypeRef::parse(s.type), s.value));
  extdb::close(DbSelector::tmp);

  extdb::open(DbSelector::tmp, file, Place::in_file);
  for (std::size_t k = 0; k < samples.size(); ++k)
    EXPECT_EQ(extdb::ref_term(DbSelector::tmp, refs[k], TypeRef::parse(samples[k].type)), samples[k].value)
        << samples[k].type;
  extdb::close(DbSelector::tmp);
}
