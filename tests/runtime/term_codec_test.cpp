/*
 * Checks how typed terms are turned into bytes and back. The bytes carry no type of their own, so
 * encoder, decoder and in-place reader are all given the same declared type and walk it in step.
 * The tests use a small family of types declared once on first use, and cover round trips, the
 * exact stored bytes, refusal of terms that do not fit, damaged input and the limit on nesting.
 * Errors are compared by code, which separates a wrong term given to the encoder from corrupt
 * bytes met in reading.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "runtime/errors.h"
#include "runtime/term_codec.h"
#include "runtime/term_text.h"
#include "runtime/types.h"

using namespace lumden;

namespace {

// The static local runs the declaration a single time for the whole process, however many tests
// ask for a type and in whatever order they run.
void declare_codec_types() {
  static const bool done = [] {
    // The order of the alternatives matters, since the expected bytes below contain their numbers:
    // tcodec_none is 1, tcodec_box with two arguments 3, tcodec_named 4, tcodec_box with three
    // arguments 5, tcodec_at 8. Inserting or moving one changes those bytes. tcodec_v1 and
    // tcodec_v2 differ in nothing but this order.
    declare_types(R"(
      tcodec_shape = tcodec_none ; tcodec_circle(real) ; tcodec_box(integer, integer) ;
                     tcodec_named(string, tcodec_shapes) ; tcodec_box(integer, integer, integer) ;
                     tcodec_sym(symbol) ; tcodec_ch(char) ; tcodec_at(ref)
      tcodec_shapes = tcodec_shape*
      tcodec_rec = tcodec_r(string, tcodec_shape**, integer*, tcodec_shapes)
      tcodec_v1 = tcodec_x(integer) ; tcodec_y(integer)
      tcodec_v2 = tcodec_y(integer) ; tcodec_x(integer)
    )");
    return true;
  }();
  (void)done;
}

// Types are fetched through this function so that the names are declared before they are parsed.
TypeRef ty(std::string_view text) {
  declare_codec_types();
  return TypeRef::parse(text);
}

// Gives the code of the RunError thrown, or -1 if nothing was thrown, so a missing error shows up
// as a wrong code. Other exceptions are not caught here and fail the test by themselves.
int run_error_code(const std::function<void()>& f) {
  try {
    f();
  } catch (const RunError& e) {
    return e.code();
  }
  return -1;
}

Term shape_named(std::string_view name, Terms shapes) { return t::f("tcodec_named", {t::s(name), t::l(std::move(shapes))}); }

}  // namespace

// Encoding the decoded term again must give the same bytes. This also catches a difference that
// comparing the terms alone could miss, such as the sign of -0.0.
TEST(TermCodec, RoundTripsValuesOfEveryKind) {
  const std::string cp1251 = "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0 \xB8\xA8\xFF\x80";  // "Привет, мир ёЁя" and 0x80
  // The length is given because the constructor from a plain literal would stop at the zero byte
  // and leave only "a".
  const std::string with_nul("a\0b", 3);
  const std::string long_text(300, '\xE9');
  struct Case {
    const char* type;
    Term term;
  };
  // 63 and -64 are the last integers that fit one byte: zig-zag turns them into 126 and 127, while
  // 64 becomes 128 and needs a second byte.
  const Case cases[] = {
      {"integer", t::i(0)},
      {"integer", t::i(-1)},
      {"integer", t::i(63)},
      {"integer", t::i(-64)},
      {"integer", t::i(64)},
      {"integer", t::i(std::numeric_limits<std::int32_t>::max())},
      {"integer", t::i(std::numeric_limits<std::int32_t>::min())},
      {"real", t::r(2.5)},
      {"real", t::r(-1e300)},
      {"real", t::r(std::numeric_limits<double>::denorm_min())},
      {"real", t::r(std::numeric_limits<double>::infinity())},
      {"string", t::s("")},
      {"string", t::s(cp1251)},
      {"string", t::s(with_nul)},
      {"string", t::s(long_text)},
      {"symbol", t::s("sym")},
      {"char", Term::chr(0)},
      {"char", Term::chr(0xFF)},
      {"char", Term::chr(0xE0)},
      {"ref", Term::ref(0)},
      {"ref", Term::ref(2)},
      {"ref", Term::ref(0xFFFFFFFFu)},
      {"integer*", t::l({})},
      {"string**", t::l({t::l({t::s(cp1251), t::s("")}), t::l({})})},
      {"tcodec_shape", t::f("tcodec_none")},
      {"tcodec_shape", t::f("tcodec_box", {t::i(-5), t::i(1 << 20)})},
      {"tcodec_shape", t::f("tcodec_box", {t::i(1), t::i(2), t::i(3)})},
      {"tcodec_shape", t::f("tcodec_ch", {Term::chr(0xC0)})},
      {"tcodec_shape", t::f("tcodec_at", {Term::ref(0x1A)})},
      {"tcodec_shape", t::f("tcodec_sym", {t::s(cp1251)})},
      {"tcodec_shape",
       shape_named(cp1251, {t::f("tcodec_circle", {t::r(0.1)}),
                            shape_named("inner", {t::f("tcodec_none"), shape_named("", {})}),
                            t::f("tcodec_box", {t::i(7), t::i(8), t::i(9)})})},
      {"tcodec_shapes", t::l({t::f("tcodec_none"), t::f("tcodec_circle", {t::r(-0.0)})})},
      {"tcodec_rec", t::f("tcodec_r", {t::s(long_text), t::l({t::l({t::f("tcodec_none")}), t::l({})}),
                                       t::l({t::i(1), t::i(-1000000)}), t::l({})})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + term_text(c.term));
    TypeRef type = ty(c.type);
    std::string bytes = encode_term(c.term, type);
    Term back = decode_term(bytes, type);
    EXPECT_EQ(back, c.term);
    EXPECT_EQ(encode_term(back, type), bytes);
    // Read in place, the value takes every byte.
    TermReader in(bytes);
    // Skipping walks the type without building a term, so it has to arrive at the same end as the
    // decoder.
    in.skip(type);
    EXPECT_TRUE(in.at_end());
  }
}

// The stored bytes are the file's: each value's bytes as the format gives
// them, written out by hand (varints of one, two and five bytes, zig-zag
// integers, lengths past 127, nesting, terms longer than the room an
// encoding starts with).
TEST(TermCodec, ValuesAreStoredAsTheseBytes) {
  // Both lengths need two bytes, low seven bits first: 200 is 72 + 1 * 128, stored as C8 01, and
  // 700 is 60 + 5 * 128, stored as BC 05.
  const std::string long_text(200, 'x');
  const std::string longer_text(700, 'y');
  struct Case {
    const char* type;
    Term term;
    std::string bytes;
  };
  // Worked by hand, -300 becomes 2 * 300 - 1 = 599 = 87 + 4 * 128, hence D7 04. Reals are their
  // eight bytes with the lowest first. Strings and lists start with their length, compounds with
  // the alternative's number. Bytes containing zeros are built with an explicit length, as a bare
  // literal would end at the first one.
  const Case cases[] = {
      {"integer", t::i(0), std::string(1, '\0')},
      {"integer", t::i(-1), "\x01"},
      {"integer", t::i(63), "\x7E"},
      {"integer", t::i(-64), "\x7F"},
      {"integer", t::i(64), "\x80\x01"},
      {"integer", t::i(-300), "\xD7\x04"},
      {"integer", t::i(std::numeric_limits<std::int32_t>::max()), "\xFE\xFF\xFF\xFF\x0F"},
      {"integer", t::i(std::numeric_limits<std::int32_t>::min()), "\xFF\xFF\xFF\xFF\x0F"},
      {"real", t::r(1.0), std::string("\0\0\0\0\0\0\xF0\x3F", 8)},
      {"real", t::r(-2.5), std::string("\0\0\0\0\0\0\x04\xC0", 8)},
      {"string", t::s(""), std::string(1, '\0')},
      {"string", t::s("ab\xFF"), "\x03" "ab\xFF"},
      {"string", t::s(long_text), "\xC8\x01" + long_text},
      {"string", t::s(longer_text), "\xBC\x05" + longer_text},
      {"symbol", t::s("s"), "\x01s"},
      {"char", Term::chr(0xE0), "\xE0"},
      {"ref", Term::ref(127), "\x7F"},
      {"ref", Term::ref(128), "\x80\x01"},
      {"ref", Term::ref(0xFFFFFFFFu), "\xFF\xFF\xFF\xFF\x0F"},
      {"integer*", t::l({}), std::string(1, '\0')},
      {"integer*", t::l({t::i(1), t::i(-2), t::i(200)}), "\x03\x02\x03\x90\x03"},
      {"string**", t::l({t::l({t::s("a"), t::s("")}), t::l({})}), std::string("\x02\x02\x01" "a\0\0", 6)},
      {"tcodec_shape", t::f("tcodec_none"), "\x01"},
      {"tcodec_shape", t::f("tcodec_circle", {t::r(1.0)}), std::string("\x02\0\0\0\0\0\0\xF0\x3F", 9)},
      {"tcodec_shape", t::f("tcodec_box", {t::i(-5), t::i(1 << 20)}), "\x03\x09\x80\x80\x80\x01"},
      {"tcodec_shape", t::f("tcodec_box", {t::i(1), t::i(2), t::i(3)}), "\x05\x02\x04\x06"},
      {"tcodec_shape", t::f("tcodec_sym", {t::s("q")}), "\x06\x01q"},
      {"tcodec_shape", t::f("tcodec_ch", {Term::chr('z')}), "\x07z"},
      {"tcodec_shape", t::f("tcodec_at", {Term::ref(300)}), "\x08\xAC\x02"},
      {"tcodec_shape", shape_named("n", {t::f("tcodec_none"), shape_named("", {})}),
       std::string("\x04\x01n\x02\x01\x04\0\0", 8)},
      {"tcodec_shapes", t::l({t::f("tcodec_none"), t::f("tcodec_at", {Term::ref(1)})}), "\x02\x01\x08\x01"},
      {"tcodec_rec",
       t::f("tcodec_r", {t::s(longer_text), t::l({t::l({t::f("tcodec_none")}), t::l({})}), t::l({t::i(-1)}),
                         t::l({t::f("tcodec_at", {Term::ref(2)})})}),
       "\x01\xBC\x05" + longer_text + "\x02\x01\x01" + std::string(1, '\0') + "\x01\x01\x01\x08\x02"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + term_text(c.term).substr(0, 60));
    const TypeRef type = ty(c.type);
    EXPECT_EQ(encode_term(c.term, type), c.bytes);
    // Appended after what a buffer holds, short or longer than the room an
    // encoding starts with, the same bytes follow it.
    for (std::size_t before : {0, 3, 255, 600}) {
      // The filler is part of the comparison, so an append that disturbed the bytes already there
      // would fail as well.
      std::string buf(before, '\x5A');
      append_encoded_term(buf, c.term, type);
      EXPECT_EQ(buf, std::string(before, '\x5A') + c.bytes) << before;
    }
  }
  // Many values into one buffer, each after the last; a refused one in the
  // middle leaves what came before it.
  std::string all, expected;
  for (int round = 0; round < 3; ++round)
    for (const Case& c : cases) {
      append_encoded_term(all, c.term, ty(c.type));
      expected += c.bytes;
      // The wrong member stands second, behind a valid text of 700 bytes, so whatever was appended
      // for that text has to be taken back. Anything left over would shift the values that follow
      // and show in the comparison at the end.
      EXPECT_THROW(append_encoded_term(all, t::l({t::s(longer_text), t::i(1)}), ty("string*")), RunError);
    }
  EXPECT_EQ(all, expected);
}

namespace {

// Reads a stored value of the type in place and checks that nothing follows it.
void read_through(std::string_view bytes, const TypeRef& type) {
  TermReader in(bytes);
  in.skip(type);
  // Skipping stops where the value ends and does not look further; this call is what reports
  // surplus bytes.
  in.finish();
}

}  // namespace

// The reader is driven by hand, one call for each stored piece, in the order of the declaration. A
// call of the wrong kind would take bytes belonging to the next piece, so the sequence below has
// to mirror the value exactly.
TEST(TermCodec, AReaderFollowsTheTypeAndGivesViewsIntoTheBytes) {
  TypeRef rec = ty("tcodec_rec");
  // These lookups come after the call to ty above, which is what declares the names.
  const TypeDecl& shape = type_decl("tcodec_shape");
  const TypeDecl& r = type_decl("tcodec_rec");
  Term value = t::f("tcodec_r", {t::s("head"), t::l({t::l({shape_named("n", {}), t::f("tcodec_none")}), t::l({})}),
                                 t::l({t::i(-3)}), t::l({t::f("tcodec_at", {Term::ref(300)})})});
  std::string bytes = encode_term(value, rec);
  TermReader in(bytes);
  EXPECT_EQ(in.alternative(r), 1);
  std::string_view head = in.string();
  EXPECT_EQ(head, "head");
  // The text is a view into the encoded bytes, not a copy, so the bytes must outlive it.
  EXPECT_TRUE(head.data() >= bytes.data() && head.data() < bytes.data() + bytes.size());
  // The first count is that of the outer list of tcodec_shape**, the second that of its first
  // inner list. They are asserted because the reads that follow make no sense with other counts.
  ASSERT_EQ(in.list(), 2u);
  ASSERT_EQ(in.list(), 2u);
  EXPECT_EQ(in.alternative(shape), 4);  // tcodec_named
  EXPECT_EQ(in.string(), "n");
  EXPECT_EQ(in.list(), 0u);
  in.skip(ty("tcodec_shape"));  // tcodec_none
  // This is the second inner list, which is empty; nothing marks the end of the first one, the
  // reader simply has taken its two members.
  EXPECT_EQ(in.list(), 0u);
  ASSERT_EQ(in.list(), 1u);
  EXPECT_EQ(in.integer(), -3);
  ASSERT_EQ(in.list(), 1u);
  EXPECT_EQ(in.alternative(shape), 8);  // tcodec_at
  // The alternative's number has been read but its argument has not, so the value is not finished
  // yet.
  EXPECT_FALSE(in.at_end());
  EXPECT_EQ(in.ref(), 300u);
  EXPECT_TRUE(in.at_end());
  in.finish();
}

// The bits are compared because == on doubles would take -0.0 for 0.0 and would never find a NaN
// equal to itself.
TEST(TermCodec, RealsKeepTheirExactBits) {
  TypeRef real = ty("real");
  for (double v : {-0.0, 0.1, std::nan(""), 1.0 / 3.0, -std::numeric_limits<double>::max()}) {
    double back = decode_term(encode_term(t::r(v), real), real).as_real();
    EXPECT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(v));
  }
}

TEST(TermCodec, CompoundsAreStoredByAlternativeNumberNotName) {
  // Alternative numbers are positions in the declaration, counted from 1.
  EXPECT_EQ(encode_term(t::f("tcodec_none"), ty("tcodec_shape")), std::string("\x01"));
  // The same functor with two arguments is alternative 3, so name and number of arguments together
  // choose the number.
  EXPECT_EQ(encode_term(t::f("tcodec_box", {t::i(1), t::i(2), t::i(3)}), ty("tcodec_shape")),
            std::string("\x05\x02\x04\x06"));
  std::string named = encode_term(shape_named("n", {}), ty("tcodec_shape"));
  EXPECT_EQ(named.find("tcodec"), std::string::npos);
  // The same bytes read by a type that lists the alternatives the other way
  // round give the other functor.
  std::string x7 = encode_term(t::f("tcodec_x", {t::i(7)}), ty("tcodec_v1"));
  // Number 1 is tcodec_x in the first type and tcodec_y in the second, and the argument is stored
  // alike in both. Reordering the alternatives of a type therefore changes the meaning of bytes
  // already stored, without an error.
  EXPECT_EQ(decode_term(x7, ty("tcodec_v2")), t::f("tcodec_y", {t::i(7)}));
  // A declared list alias and the spelled-out list type share one form.
  Terms shapes = {t::f("tcodec_none"), t::f("tcodec_circle", {t::r(1.5)})};
  EXPECT_EQ(encode_term(t::l(shapes), ty("tcodec_shapes")), encode_term(t::l(shapes), ty("tcodec_shape*")));
}

// No value is converted to fit: 1.0 is not taken for an integer, nor 1 for a real. The check
// reaches down to the innermost argument, as the row with an integer inside tcodec_circle two
// levels deep shows.
TEST(TermCodec, TermsNotOfTheTypeAreRefused) {
  struct Case {
    const char* type;
    Term term;
  };
  const Case cases[] = {
      {"integer", t::r(1.0)},
      {"real", t::i(1)},
      {"string", t::i(1)},
      {"char", t::s("a")},
      {"ref", t::i(2)},
      {"integer*", t::i(1)},
      {"integer*", t::l({t::i(1), t::s("2")})},
      {"tcodec_shape", t::s("tcodec_none")},
      {"tcodec_shape", t::f("tcodec_unknown")},
      {"tcodec_shape", t::f("tcodec_box", {t::i(1)})},              // no such arity
      {"tcodec_shape", t::f("tcodec_box", {t::i(1), t::s("2")})},   // argument of the wrong kind
      {"tcodec_shape", shape_named("a", {shape_named("b", {t::f("tcodec_circle", {t::i(1)})})})},
      {"tcodec_shape", Term::any()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + term_text(c.term));
    // The type is made outside the checked call, so an error in parsing it cannot pass for the
    // refusal expected here.
    TypeRef type = ty(c.type);
    EXPECT_EQ(run_error_code([&] { encode_term(c.term, type); }), err::kTermType);
  }
  // append_encoded_term leaves the buffer as it was.
  std::string buf = "keep";
  // The first member is valid and the second is not, so the refusal comes in the middle of the
  // list.
  EXPECT_THROW(append_encoded_term(buf, t::l({t::i(1), t::s("x")}), ty("integer*")), RunError);
  EXPECT_EQ(buf, "keep");
}

TEST(TermCodec, DamagedBytesAreReportedAsCorrupt) {
  TypeRef rec = ty("tcodec_rec");
  Term value = t::f("tcodec_r", {t::s("text"), t::l({t::l({shape_named("x", {t::f("tcodec_circle", {t::r(2.0)})})})}),
                                 t::l({t::i(300), t::i(-2)}), t::l({t::f("tcodec_at", {Term::ref(77)})})});
  std::string bytes = encode_term(value, rec);
  // Every cut-off prefix and any extra byte.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(run_error_code([&] { decode_term(std::string_view(bytes).substr(0, n), rec); }), err::kDbCorrupt);
    EXPECT_EQ(run_error_code([&] { read_through(std::string_view(bytes).substr(0, n), rec); }), err::kDbCorrupt);
  }
  // The value itself is complete here; the single byte after it is the damage.
  EXPECT_EQ(run_error_code([&] { decode_term(bytes + '\0', rec); }), err::kDbCorrupt);
  EXPECT_EQ(run_error_code([&] { read_through(bytes + '\0', rec); }), err::kDbCorrupt);

  struct Case {
    const char* what;
    const char* type;
    std::string bytes;
  };
  // The largest 32-bit number ends in 0F as its fifth byte. The reference ending in 10 stands for
  // 2^32, one too many, and the integer ending in 20 for 2^33. The list claims 4294967295 members
  // with one byte left, so its count cannot be believed before the bytes are there.
  const Case cases[] = {
      {"alternative 0", "tcodec_shape", std::string("\x00", 1)},
      {"alternative past the last", "tcodec_shape", "\x09"},
      {"string longer than the bytes", "string", "\x05" "abc"},
      {"list longer than the bytes", "integer*", "\xFF\xFF\xFF\xFF\x0F\x01"},
      {"integer beyond 32 bits", "integer", "\x80\x80\x80\x80\x20"},
      {"reference beyond 32 bits", "ref", "\x80\x80\x80\x80\x10"},
      {"number that never ends", "integer", "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(run_error_code([&] { decode_term(c.bytes, ty(c.type)); }), err::kDbCorrupt);
    EXPECT_EQ(run_error_code([&] { read_through(c.bytes, ty(c.type)); }), err::kDbCorrupt);
  }
}

// Too much depth has two codes: in stored bytes it counts as corruption, in a term handed to the
// encoder it is kTermDepth.
TEST(TermCodec, NestingIsBoundedBothWays) {
  TypeRef shape = ty("tcodec_shape");
  // Bytes claiming 100000 nested tcodec_named(string, [ ... ]) levels must
  // not exhaust the stack.
  std::string deep;
  // One level takes three bytes: alternative 4, an empty string, and a list of one member, which
  // is the next level. The single byte added after the loop is the tcodec_none at the bottom, so
  // apart from its depth the input is well formed.
  for (int k = 0; k < 100000; ++k) deep += std::string("\x04\x00\x01", 3);
  deep += '\x01';
  EXPECT_EQ(run_error_code([&] { decode_term(deep, shape); }), err::kDbCorrupt);
  EXPECT_EQ(run_error_code([&] { read_through(deep, shape); }), err::kDbCorrupt);

  // Moderate nesting is fine; beyond the limit the encoder refuses.
  auto nest = [](int levels) {
    Term t = t::f("tcodec_none");
    // The term grows from the inside out, each round wrapping the previous one. The local t does
    // not get in the way of t::f, because a name before :: is looked up only among namespaces,
    // types and templates.
    for (int k = 0; k < levels; ++k) t = shape_named("", {t});
    return t;
  };
  Term ok = nest(1000);
  EXPECT_EQ(decode_term(encode_term(ok, shape), shape), ok);
  EXPECT_EQ(run_error_code([&] { encode_term(nest(kMaxTermDepth), shape); }), err::kTermDepth);
}

// Decoding with a SharedParts may reuse pieces decoded earlier, but must give the same terms and
// the same errors as decoding without one.
TEST(TermCodec, SharedPartsDecodeAsDecodingAloneDoes) {
  // One character over the limit for shared texts, so this text takes the other path through the
  // decoder.
  const std::string long_text(SharedParts::kMaxSharedText + 1, 'x');
  const Term box = t::f("tcodec_box", {t::i(1), t::i(2)});
  const Term inner = shape_named("inner", {box, t::f("tcodec_sym", {t::s("box")})});
  struct Case {
    const char* type;
    Term term;
  };
  const Case cases[] = {
      {"tcodec_shape", box},
      {"tcodec_shapes", t::l({box, box, inner, inner, t::f("tcodec_none")})},
      {"tcodec_shape", shape_named("outer", {inner, shape_named("inner", {box}), inner})},
      {"tcodec_shape", shape_named(long_text, {shape_named(long_text, {})})},
      {"tcodec_shape", shape_named(std::string(200, 'y'), {inner})},  // too large to keep whole
      {"string*", t::l({t::s("box"), t::s("box"), t::s(long_text), t::s("")})},
      // The same bytes are another term under another type.
      {"tcodec_v1", t::f("tcodec_x", {t::i(1)})},
      {"tcodec_v2", t::f("tcodec_y", {t::i(1)})},
      {"tcodec_v1", t::f("tcodec_y", {t::i(1)})},
      {"tcodec_v2", t::f("tcodec_x", {t::i(1)})},
  };
  // One object serves every type and both rounds. The second round meets what the first has kept,
  // and the rows for tcodec_v1 and tcodec_v2 have equal bytes that must not be answered with each
  // other's terms.
  SharedParts parts;
  for (int round = 0; round < 2; ++round)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(round) + " " + c.type + " " + term_text(c.term));
      const TypeRef type = ty(c.type);
      EXPECT_EQ(decode_term(encode_term(c.term, type), type, parts), c.term);
    }
  // A part decoded again is the one kept, not a copy.
  const TypeRef shapes = ty("tcodec_shapes");
  const Term a = decode_term(encode_term(t::l({inner}), shapes), shapes, parts);
  const Term b = decode_term(encode_term(t::l({inner, box}), shapes), shapes, parts);
  // The two lists differ as a whole and only their first member is the same. Both terms are still
  // alive, so equal addresses mean one shared object and not memory used again.
  EXPECT_EQ(&a.elements()[0].args(), &b.elements()[0].args());

  // Damaged bytes are refused as without the parts, also where a part kept
  // from before would stand deeper than decoding accepts.
  const TypeRef rec = ty("tcodec_rec");
  const std::string bytes = encode_term(t::f("tcodec_r", {t::s("text"), t::l({t::l({box})}), t::l({t::i(3)}), t::l({box})}), rec);
  // The box in these bytes was decoded in the rounds above. A cut inside it must still be an error
  // and not be completed from the part kept.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(run_error_code([&] { decode_term(std::string_view(bytes).substr(0, n), rec, parts); }), err::kDbCorrupt);
  }
  const TypeRef shape = ty("tcodec_shape");
  // Put together as bytes because the encoder has a depth limit of its own. Nothing closes a
  // level, so the levels are a plain prefix and the box after them is the only member of the
  // innermost list.
  auto nested_box = [&](int levels) {
    std::string deep;
    for (int k = 0; k < levels; ++k) deep += std::string("\x04\x00\x01", 3);  // tcodec_named("", [...])
    return deep + encode_term(box, shape);
  };
  // Each level is a compound and a list: the box stands at twice the levels.
  EXPECT_EQ(run_error_code([&] { decode_term(nested_box(kMaxTermDepth / 2), shape); }), err::kDbCorrupt);
  // The box is already kept from shallower terms, so finding it there must not bypass the depth
  // check.
  EXPECT_EQ(run_error_code([&] { decode_term(nested_box(kMaxTermDepth / 2), shape, parts); }), err::kDbCorrupt);
  // One level fewer lifts the box by two steps, and the same parts object, after the failures
  // before, still decodes it.
  EXPECT_NO_THROW(decode_term(nested_box(kMaxTermDepth / 2 - 1), shape, parts));
}
