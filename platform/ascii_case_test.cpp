/*
 * Checks that folding and comparing touch the letters A to Z alone, over all 256 byte values and
 * on names with CP866 bytes.
 */
#include "platform/ascii_case.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(AsciiCaseTest, OnlyAsciiLettersFold) {
  for (int c = 0; c < 256; ++c) {
    char ch = static_cast<char>(c);
    char expected = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : ch;
    EXPECT_EQ(LowerAscii(ch), expected) << c;
  }
  // CP866 capitals (0x80..0x9F) are not ASCII and keep their case.
  EXPECT_EQ(LowerAsciiText("0083D600.PKT \x80\x9F@[`{"), "0083d600.pkt \x80\x9F@[`{");
}

TEST(AsciiCaseTest, EqualIgnoringAsciiCase) {
  // The pairs "@" and "`", "[" and "{", and 0x80 and 0xA0 differ by 0x20, as a capital and its
  // small letter do, yet must stay unequal.
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"ZELTA.CFG", "zelta.cfg", true},
      {"Out", "oUT", true},
      {"", "", true},
      {"a", "ab", false},
      {"@", "`", false},
      {"[", "{", false},
      {"\x80", "\xA0", false},
      {"1.MSG", "1.msg", true},
  };
  for (const Case& c : cases) EXPECT_EQ(EqualIgnoringAsciiCase(c.a, c.b), c.equal) << c.a;
}

}  // namespace
}  // namespace platform
