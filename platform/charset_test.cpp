#include "platform/charset.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(IsKnownCharset, IconvNamesOnly) {
  struct Case {
    std::string name;
    bool known;
  } cases[] = {
      {"UTF-8", true},        {"utf-8", true},      {"KOI8-R", true},
      {"windows-1251", true}, {"CP866", true},      {"ISO-8859-1", true},
      {"NO-SUCH-SET", false}, {"", false},          {"UTF-8//IGNORE", false},
      {"UTF-8 ", false},      {"UTF\x01-8", false}, {std::string(80, 'A'), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsKnownCharset(c.name), c.known) << c.name;
}

struct ConvertCase {
  const char* from;
  const char* to;
  std::string in;
  std::string out;
  bool valid;
};

TEST(CharsetConverter, ConvertsTransliteratesAndMarksWhatIsLacking) {
  const ConvertCase cases[] = {
      {"UTF-8", "CP866", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
       "\x8F\xE0\xA8\xA2\xA5\xE2", true},  // Привет
      {"KOI8-R", "CP866", "\xF0\xD2\xC9\xD7\xC5\xD4", "\x8F\xE0\xA8\xA2\xA5\xE2", true},
      {"CP1251", "CP866", "\xCF\xF0\xE8\xE2\xE5\xF2", "\x8F\xE0\xA8\xA2\xA5\xE2", true},
      // Typographic quotes, an em dash and an accent CP866 lacks.
      {"UTF-8", "CP866",
       "\xE2\x80\x9C"
       "a"
       "\xE2\x80\x9D \xE2\x80\x94 \xC3\xA9",
       "\"a\" -- e", true},
      // A character with no transliteration: '?'.
      {"UTF-8", "CP866",
       "x\xE4\xB8\xAD"
       "y",
       "x?y", true},
      // Bytes that are no UTF-8, and a character cut off at the end.
      {"UTF-8", "CP866",
       "a\xFF"
       "b\xD0",
       "a?b?", false},
      {"CP866", "UTF-8", "\x8F\xE0\xA8\xA2\xA5\xE2",
       "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", true},
      {"CP866", "KOI8-R", "\x8F\xA0", "\xF0\xC1", true},
  };
  for (const ConvertCase& c : cases) {
    CharsetConverter converter(c.from, c.to);
    ASSERT_TRUE(converter.Ready()) << c.from << " " << c.to;
    std::string out = "<";
    EXPECT_EQ(converter.Convert(c.in, &out), c.valid) << c.in;
    EXPECT_EQ(out, "<" + c.out) << c.in;
  }
}

TEST(CharsetConverter, ConvertIfValidStopsAtTheFirstBadByte) {
  CharsetConverter converter("UTF-8", "CP866");
  std::string out;
  EXPECT_TRUE(converter.ConvertIfValid("\xD0\xAF ok", &out));
  EXPECT_EQ(out, "\x9F ok");
  out.clear();
  EXPECT_FALSE(
      converter.ConvertIfValid("a\xFF"
                               "b",
                               &out));
  EXPECT_EQ(out.find('b'), std::string::npos) << out;
  // The converter is ready for the next text after a stop.
  out.clear();
  EXPECT_TRUE(converter.ConvertIfValid("\xD0\xAF", &out));
  EXPECT_EQ(out, "\x9F");
}

TEST(CharsetConverter, LongTextAcrossTheBuffer) {
  std::string in;
  std::string want;
  for (int i = 0; i < 5000; ++i) {
    in += "\xD0\xAF";  // Я
    want += '\x9F';
  }
  CharsetConverter converter("UTF-8", "CP866");
  std::string out;
  EXPECT_TRUE(converter.Convert(in, &out));
  EXPECT_EQ(out, want);
}

TEST(CharsetConverter, UnknownSetOnlyCopies) {
  CharsetConverter converter("NO-SUCH-SET", "CP866");
  EXPECT_FALSE(converter.Ready());
  std::string out;
  EXPECT_TRUE(
      converter.Convert("\xFF"
                        "a",
                        &out));
  EXPECT_EQ(out,
            "\xFF"
            "a");
}

TEST(IsValidIn, TellsWhetherTheBytesFitTheSet) {
  EXPECT_TRUE(IsValidIn("UTF-8", "\xD0\x9F plain"));
  EXPECT_FALSE(IsValidIn("UTF-8", "\xF0\xD2\xC9"));  // KOI8-R bytes
  EXPECT_TRUE(IsValidIn("KOI8-R", "\xF0\xD2\xC9"));
  EXPECT_FALSE(IsValidIn("CP1251", "\x98"));  // a hole of the code page
  EXPECT_FALSE(IsValidIn("NO-SUCH-SET", "a"));
}

}  // namespace
}  // namespace platform
