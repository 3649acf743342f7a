#include "common/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace common {
namespace {

// Goes through std::string so that zero bytes inside the text survive; a plain C string would end
// at the first one.
ShortString S(const std::string& bytes) { return ShortString(std::string_view(bytes)); }

TEST(LongToTextTest, Decimal) {
  const struct {
    std::int32_t value;
    const char* text;
  } cases[] = {
      {0, "0"}, {-2, "-2"}, {7, "7"}, {2147483647, "2147483647"}, {INT32_MIN, "-2147483648"},
  };
  for (const auto& c : cases) EXPECT_EQ(LongToText(c.value), c.text) << c.value;
}

// Blanks may lead or trail, but a tab may not. A failure points at the byte that does not fit: in
// "1 2" that is the blank at 2, not the digit after it. When the text stops too early the position
// is one past its end, so "+$" gives 3, yet a text of blanks alone gives 1. Hex digits may fill
// all 32 bits, which makes $FFFFFFFF equal to -1, while a ninth significant digit fails at
// position 10.
TEST(ParseLongTest, ValuesAndFailurePositions) {
  const struct {
    const char* text;
    bool ok;
    std::int32_t value;  // the number, or the failure position
  } cases[] = {
      {"12  ", true, 12},
      {" -7", true, -7},
      {"+5", true, 5},
      {"$1F", true, 31},
      {"$1f", true, 31},
      {"$FFFFFFFF", true, -1},
      {"-$1", true, -1},
      {"$000000000001", true, 1},  // leading zeros do not count
      {"-2147483648", true, INT32_MIN},
      {"2147483647", true, 2147483647},
      {"1 2", false, 2},
      {"12a", false, 3},
      {"-", false, 2},
      {"", false, 1},
      {"   ", false, 1},
      {"12\t", false, 3},
      {"\t12", false, 1},
      {"$", false, 2},
      {"+$", false, 3},
      {"$G", false, 2},
      {"2147483648", false, 10},
      {"-2147483649", false, 11},
      {"$100000000", false, 10},
      {"--1", false, 2},
      {"1-", false, 2},
  };
  for (const auto& c : cases) {
    // A start value that no case expects, so a call that leaves *value untouched is noticed.
    std::int32_t value = 12345;
    EXPECT_EQ(ParseLong(c.text, &value), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
  }
}

TEST(ParseLongTest, OverflowFailsAtTheDigitThatLeavesTheRange) {
  std::int32_t value = 0;
  ShortString long_text(std::string(255, '9'));
  EXPECT_FALSE(ParseLong(long_text, &value));
  EXPECT_EQ(value, 10);  // the tenth nine leaves the range
}

TEST(HexTest, FullWidthUpperCase) {
  EXPECT_EQ(WordToHex(171), "00AB");
  EXPECT_EQ(WordToHex(0xFFFF), "FFFF");
  EXPECT_EQ(WordToHex(0), "0000");
  EXPECT_EQ(LongToHex(65536), "00010000");
  EXPECT_EQ(LongToHex(0xDEADBEEF), "DEADBEEF");
  EXPECT_EQ(LongToHex(0x0083D600), "0083D600");
}

// A width below the text's length, even a negative one, returns the text unchanged, and a width of
// 1000 stops at the 255 bytes a short string can hold.
TEST(PadLeftTest, FillsToWidthButNeverCuts) {
  EXPECT_EQ(PadLeft("7", '0', 3), "007");
  EXPECT_EQ(PadLeft("1234", '0', 3), "1234");
  EXPECT_EQ(PadLeft("ab", 4), "  ab");
  EXPECT_EQ(PadLeft("", 'x', 0), "");
  EXPECT_EQ(PadLeft("ab", -3), "ab");
  EXPECT_EQ(PadLeft("a", '.', 1000).size(), 255u);
}

// Bytes up to the blank, 0x20, are trimmed, zero included; 0x21 is the first that stays. 0xFF must
// stay as well, which a comparison on signed char would get wrong.
TEST(TrimTest, RemovesBlanksAndControlBytes) {
  const struct {
    std::string text;
    const char* right;
    const char* both;
  } cases[] = {
      {std::string(" \t\r\n\x01 \0", 7), "", ""},
      {"  a b  ", "  a b", "a b"},
      {"\x1F"
       "x\x21",
       "\x1F"
       "x!",
       "x!"},
      {"x\xFF ", "x\xFF", "x\xFF"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TrimRight(S(c.text)), c.right);
    EXPECT_EQ(TrimBoth(S(c.text)), c.both);
  }
}

// A run of delimiters separates words just as one does, and leading ones make no empty word: in
// "::a" the first word is "a", at position 3. Positions are 1-based, so 0 can mean that there is
// no such word, as for n below 1 or past the last word.
TEST(NthWordTest, WordsAndPositions) {
  const DelimSet address = {':', '/', '.'};
  const DelimSet colon = {':'};
  const DelimSet blank = {' '};
  const struct {
    const DelimSet* delims;
    int n;
    const char* text;
    const char* word;
    int pos;
  } cases[] = {
      {&address, 3, "2:463/12.3", "12", 7},
      {&address, 4, "2:463/12.3", "3", 10},
      {&address, 5, "2:463/12.3", "", 0},
      {&address, 0, "2:463/12.3", "", 0},
      {&address, -1, "2:463/12.3", "", 0},
      {&colon, 1, "::a", "a", 3},
      {&colon, 2, "a::b", "b", 4},
      {&colon, 1, ":::", "", 0},
      {&blank, 2, "  ab  cd", "cd", 7},
      {&blank, 3, "  ab  cd", "", 0},
      {&blank, 1, "", "", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NthWord(c.n, c.text, *c.delims), c.word) << c.n << " of " << c.text;
    EXPECT_EQ(NthWordPos(c.n, c.text, *c.delims), c.pos) << c.n << " of " << c.text;
  }
}

TEST(NthWordTest, EmptySetMakesOneWordAndHighBytesAreDelimiters) {
  EXPECT_EQ(NthWord(1, " a b ", DelimSet()), " a b ");
  const DelimSet high = {0xFF};
  EXPECT_EQ(NthWord(2,
                    "a\xFF\xFF"
                    "b",
                    high),
            "b");
  std::string many;  // 128 one-letter words in 255 bytes
  for (int i = 0; i < 127; ++i) many += "a ";
  // 127 pairs of "a " take 254 bytes, so this last word stands at position 255, the highest there
  // is.
  many += "b";
  EXPECT_EQ(NthWord(128, S(many), DelimSet{' '}), "b");
  EXPECT_EQ(NthWordPos(128, S(many), DelimSet{' '}), 255);
  EXPECT_EQ(NthWordPos(129, S(many), DelimSet{' '}), 0);
}

// Besides an empty text, one that ends in a colon, a backslash or a zero byte stays as it is. So
// does a text of 255 bytes, which has no room for another.
TEST(WithBackslashTest, AddsOnlyWhenMissing) {
  const struct {
    std::string folder;
    std::string result;
  } cases[] = {
      {"", ""},
      {"C:", "C:"},
      {"C:\\TEMP\\", "C:\\TEMP\\"},
      {"C:\\TEMP", "C:\\TEMP\\"},
      {std::string("A\0", 2), std::string("A\0", 2)},
      {"/home/fido", "/home/fido\\"},
      {std::string(255, 'x'), std::string(255, 'x')},
  };
  for (const auto& c : cases) EXPECT_EQ(WithBackslash(S(c.folder)), S(c.result)) << c.folder;
}

TEST(UpperCharTest, LatinLettersRiseOtherBytesOutsideTheTableStay) {
  for (int c = 0; c < 256; ++c) {
    if (c >= 0x81 && c <= 0xA7) continue;
    int expected = c >= 'a' && c <= 'z' ? c - 0x20 : c;
    EXPECT_EQ(Cp437UpperChar(static_cast<unsigned char>(c)), expected) << std::hex << c;
  }
}

TEST(UpperCharTest, TableBytesFoldToLatinOrOtherCapitals) {
  const struct {
    unsigned char c;
    unsigned char upper;
  } cases[] = {
      {0x81, 0x9A}, {0x82, 0x90}, {0x83, 0x41}, {0x87, 0x80}, {0x8B, 0x49},
      {0x8E, 0x8E}, {0x91, 0x92}, {0x94, 0x99}, {0x98, 0x59}, {0x9F, 0x9F},
      {0xA0, 0x41}, {0xA4, 0xA5}, {0xA5, 0xA5}, {0xA7, 0x4F},
  };
  for (const auto& c : cases) EXPECT_EQ(Cp437UpperChar(c.c), c.upper) << std::hex << int{c.c};
}

TEST(Cp437UpperTextTest, KeepsLength) {
  EXPECT_EQ(Cp437UpperText("From:"), "FROM:");
  EXPECT_EQ(Cp437UpperText("{|}~\x7F\x80"), "{|}~\x7F\x80");
  EXPECT_EQ(Cp437UpperText("\xA0\xAF\xE0\xF1"), "\x41\xAF\xE0\xF1");
  EXPECT_EQ(Cp437UpperText(S(std::string("a\0b", 3))), S(std::string("A\0B", 3)));
}

// Every byte value, in a string of full length, maps as Cp437UpperChar maps it.
TEST(Cp437UpperTextTest, FullLengthAgreesWithUpperChar) {
  for (int start = 0; start < 256; start += 255) {
    std::string text;
    for (int i = 0; i < 255; ++i) text += static_cast<char>((start + i) % 256);
    ShortString upper = Cp437UpperText(S(text));
    ASSERT_EQ(upper.size(), 255u);
    for (std::size_t i = 0; i < 255; ++i)
      EXPECT_EQ(upper[i], Cp437UpperChar(static_cast<unsigned char>(text[i]))) << i;
  }
}

TEST(CaptureTest, TakeEmptiesTheChannel) {
  OpenCaptureText();
  EXPECT_EQ(TakeCaptured(), "");
  CaptureWrite(-12);
  CaptureWrite(":");
  CaptureWrite(3);
  EXPECT_EQ(TakeCaptured(), "-12:3");
  EXPECT_EQ(TakeCaptured(), "");
  // Captured text is cut at 255 bytes, like other short strings.
  CaptureWrite(std::string_view(std::string(300, 'z')));
  EXPECT_EQ(TakeCaptured().size(), 255u);
  CaptureWrite("a");
  // Opening again discards the "a" that was written but never taken.
  OpenCaptureText();
  EXPECT_EQ(TakeCaptured(), "");
}

TEST(RussianPluralTest, FormByCount) {
  const RussianForms kArticles = {"статья", "статьи", "статей"};
  const struct {
    std::uint64_t count;
    std::string_view form;
  } cases[] = {
      {0, "статей"},
      {1, "статья"},
      {2, "статьи"},
      {4, "статьи"},
      {5, "статей"},
      {11, "статей"},
      {12, "статей"},
      {14, "статей"},
      {21, "статья"},
      {22, "статьи"},
      {25, "статей"},
      {101, "статья"},
      {111, "статей"},
      {112, "статей"},
      {1001, "статья"},
      {4294967296ULL + 1, "статей"},
      {4294967296ULL + 5, "статья"},
  };
  for (const auto& c : cases) EXPECT_EQ(RussianPlural(c.count, kArticles), c.form) << c.count;
}

}  // namespace
}  // namespace common
