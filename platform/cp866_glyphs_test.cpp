#include "platform/cp866_glyphs.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "tests/support/run_in_child.h"

namespace platform {
namespace {

std::string Utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

TEST(Cp866GlyphsTest, ReverseLookupSaysWhatIsMissing) {
  const struct {
    char32_t c;
    unsigned char none;
    unsigned char byte;
  } cases[] = {
      {U'A', 0, 'A'},   {U'\x01', 0, 0x01},   {U'Ж', 0, 0x86}, {U'я', '?', 0xEF},
      {U'╬', 0, 0xCE},  {U'\u00A0', 0, 0xFF}, {U'€', 0, 0},    {U'€', '?', '?'},
      {U'☺', '?', '?'},  // a glyph of a control byte is no character to type
  };
  for (const auto& c : cases)
    EXPECT_EQ(Cp866FromUnicode(c.c, c.none), c.byte) << static_cast<unsigned>(c.c);
}

// The console converts through the system's CP866 tables; its letters and
// box drawing must be the glyphs the screen shows.
TEST(Cp866GlyphsTest, ConsoleAgreesWithTheTableAboveAscii) {
  std::string all, expected;
  for (int b = 0x80; b < 256; ++b) {
    all += static_cast<char>(b);
    expected += Utf8(kCp866Glyphs[b]);
  }
  test_support::ChildResult r = test_support::RunInChild([&] { ConsoleWrite(all); }, {"LC_ALL=C"});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Output, expected);
}

}  // namespace
}  // namespace platform
