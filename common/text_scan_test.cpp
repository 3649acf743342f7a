#include "common/text_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace common {
namespace {

using std::string_view_literals::operator""sv;

TEST(TextScanHexTest, DigitValues) {
  for (int c = 0; c < 256; ++c) {
    const auto b = static_cast<unsigned char>(c);
    int want = -1;
    if (c >= '0' && c <= '9') want = c - '0';
    if (c >= 'a' && c <= 'f') want = c - 'a' + 10;
    const int lower_only = want;
    if (c >= 'A' && c <= 'F') want = c - 'A' + 10;
    EXPECT_EQ(HexValue(b), want) << c;
    EXPECT_EQ(LowerHexValue(b), lower_only) << c;
  }
}

TEST(TextScanHexTest, PutsTheLastDigitsMostSignificantFirst) {
  char out[8];
  PutHexDigits(std::uint32_t{0x0083D600}, 8, kUpperHexDigits, out);
  EXPECT_EQ(std::string_view(out, 8), "0083D600");
  PutHexDigits(std::uint64_t{0xABCDEF12345}, 4, kLowerHexDigits, out);
  EXPECT_EQ(std::string_view(out, 4), "2345");
  PutHexDigits(std::uint16_t{0xBEEF}, 4, kLowerHexDigits, out);
  EXPECT_EQ(std::string_view(out, 4), "beef");
}

TEST(TextScanTrimTest, BlanksAtEitherEnd) {
  struct Case {
    std::string_view Text, Blanks, Trimmed;
  };
  const Case cases[] = {
      {"  a b \t", " \t", "a b"}, {"\t\t", " \t", ""},       {"", " \t", ""},
      {"x", " \t", "x"},          {" \tx\t ", " ", "\tx\t"}, {"\0a\0"sv, "\0"sv, "a"},
  };
  for (const Case& c : cases) EXPECT_EQ(TrimmedOf(c.Text, c.Blanks), c.Trimmed) << c.Text;
  EXPECT_EQ(TrimmedOf(" \tdefault\t "), "default");
}

TEST(TextScanWordsTest, RunsApartBySeparators) {
  struct Case {
    std::string_view Text, Separators;
    std::vector<std::string_view> Words;
  };
  const Case cases[] = {
      {"", " ", {}},
      {"   ", " ", {}},
      {"one", " ", {"one"}},
      {"  Wed,  5 Jul\t95 ", " \t,", {"Wed", "5", "Jul", "95"}},
      {"a\tb c", " ", {"a\tb", "c"}},
      {"a\0b"sv, " ", {"a\0b"sv}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitWords(c.Text, c.Separators), c.Words) << c.Text;
    std::vector<std::string> copies(c.Words.begin(), c.Words.end());
    EXPECT_EQ(SplitWordCopies(c.Text, c.Separators), copies) << c.Text;
  }
}

TEST(TextScanWordsTest, ReaderStaysEmptyAfterTheLastWord) {
  WordReader reader("a b", " ");
  EXPECT_EQ(reader.Next(), "a");
  EXPECT_EQ(reader.Next(), "b");
  EXPECT_EQ(reader.Next(), "");
  EXPECT_EQ(reader.Next(), "");
}

TEST(TextScanUtf8Test, CodePointsOfEachLength) {
  const std::string_view text = "A\xD0\xAF\xE2\x94\x80\xF0\x9F\x98\x80";  // A, Я, ─, an emoji
  std::size_t i = 0;
  EXPECT_EQ(DecodeUtf8(text, &i), U'A');
  EXPECT_EQ(i, 1u);
  EXPECT_EQ(DecodeUtf8(text, &i), U'\u042F');
  EXPECT_EQ(i, 3u);
  EXPECT_EQ(DecodeUtf8(text, &i), U'\u2500');
  EXPECT_EQ(i, 6u);
  EXPECT_EQ(DecodeUtf8(text, &i), U'\U0001F600');
  EXPECT_EQ(i, text.size());
}

TEST(TextScanUtf8Test, ASequenceCutByTheEndStopsThere) {
  const std::string_view text = "\xD0";
  std::size_t i = 0;
  EXPECT_EQ(DecodeUtf8(text, &i), char32_t{0x10});
  EXPECT_EQ(i, 1u);
  static_assert([] {
    std::size_t at = 0;
    return DecodeUtf8("\xD0\x90", &at) == U'\u0410' && at == 2;
  }());
}

}  // namespace
}  // namespace common
