// Text and positions at the desktop boundary: the editor's UTF-16 positions
// and the program's cp1251 byte positions name the same place, whatever the
// text holds.
#include <gtest/gtest.h>

#include <QString>

#include "shell/gui/codec.h"

namespace lumden::gui {
namespace {

struct MapCase {
  const char* name;
  QString text;
};

// U+1F600 (two units), a Chinese letter, a lone high and a lone low
// surrogate, Cyrillic, plain ASCII.
const QString kGrin = QString::fromUtf8("\xF0\x9F\x98\x80");
const std::vector<MapCase> kTexts = {
    {"ascii", "Hi there. Bye."},
    {"cyrillic", QString::fromUtf8("Да. Нет.")},
    {"emoji", kGrin + " Hi. " + kGrin + kGrin + " Bye."},
    {"outside cp1251 in the plane", QString::fromUtf8("中文 is here. Go.")},
    {"lone surrogates", QString("a") + QChar(0xD83D) + "b" + QChar(0xDE00) + "c."},
    {"a pair at the very end", "end " + kGrin},
};

TEST(Codec, EveryCharacterIsOneProgramByte) {
  for (const MapCase& c : kTexts) {
    SCOPED_TRACE(c.name);
    const std::string bytes = cs(c.text);
    EXPECT_EQ(static_cast<int>(bytes.size()), core_offset(c.text, static_cast<int>(c.text.size())));
    EXPECT_EQ(editor_offset(c.text, static_cast<int>(bytes.size())), c.text.size());
  }
  EXPECT_EQ(cs(kGrin + " Hi?"), "\x98 Hi?");
  EXPECT_EQ(cs(QString::fromUtf8("中文 Да.")), "\x98\x98 \xC4\xE0.");
  // The stand-in shows as the replacement character, and comes back as itself.
  EXPECT_EQ(qs("\x98!"), QString(QChar::ReplacementCharacter) + "!");
  EXPECT_EQ(cs(qs("\x98")), "\x98");
}

TEST(Codec, PositionsMapBothWaysExactly) {
  for (const MapCase& c : kTexts) {
    SCOPED_TRACE(c.name);
    const std::string bytes = cs(c.text);
    for (int b = 0; b <= static_cast<int>(bytes.size()); ++b) {
      const int u = editor_offset(c.text, b);
      EXPECT_EQ(core_offset(c.text, u), b) << b;
      // What stands in front of the place is the same text on both sides.
      EXPECT_EQ(cs(c.text.left(u)), bytes.substr(0, static_cast<std::size_t>(b))) << b;
    }
  }
  // Offsets behind the text are clamped to it.
  EXPECT_EQ(editor_offset("ab", 9), 2);
  EXPECT_EQ(core_offset("ab", 9), 2);
  // A unit inside a pair stands in front of its character.
  EXPECT_EQ(core_offset(kGrin + "x", 1), 0);
}

TEST(Codec, ExactConversionRefusesWhatCp1251CannotHold) {
  EXPECT_EQ(cs_exact(QString::fromUtf8("скрипт/a.scp")), cs(QString::fromUtf8("скрипт/a.scp")));
  EXPECT_EQ(cs_exact(QString::fromUtf8("what?")), "what?");
  EXPECT_FALSE(cs_exact(QString::fromUtf8("中文")));
  EXPECT_FALSE(cs_exact(kGrin));
  EXPECT_FALSE(cs_exact(QString(QChar(0xD83D))));
}

}  // namespace
}  // namespace lumden::gui
