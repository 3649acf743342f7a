#include "common/short_string.h"

#include <gtest/gtest.h>

#include <string>

namespace common {
namespace {

TEST(ShortStringTest, GrowingPast255Cuts) {
  EXPECT_EQ(ShortString(std::string(300, 'x')).size(), 255u);
  ShortString s(std::string(254, 'a'));
  EXPECT_FALSE(s.Append("bc"));
  EXPECT_EQ(s.size(), 255u);
  EXPECT_EQ(s.Back(), 'b');
  EXPECT_FALSE(s.Append('z'));
  EXPECT_EQ((s + "more").size(), 255u);
  EXPECT_EQ(("pre" + s).view().substr(0, 4), "prea");
  EXPECT_EQ(("pre" + s).size(), 255u);
  ShortString t(std::string(250, 'a'));
  t += "bcdefgh";
  EXPECT_EQ(t.From(251), "bcdef");
}

TEST(ShortStringTest, CopyClampsLikeTheOldRunTime) {
  const ShortString s("abcdef");
  const struct {
    int pos, count;
    std::string expected;
  } cases[] = {
      {1, 3, "abc"}, {4, 3, "def"}, {4, 100, "def"},    {6, 1, "f"},
      {7, 1, ""},    {300, 5, ""},  {0, 2, "ab"},       {-5, 2, "ab"},
      {2, 0, ""},    {2, -1, ""},   {1, 255, "abcdef"}, {1, 2147483647, "abcdef"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(s.Copy(c.pos, c.count), c.expected) << c.pos << "," << c.count;
  EXPECT_EQ(s.From(3), "cdef");
  EXPECT_EQ(s.From(9), "");
  EXPECT_EQ(ShortString().Copy(1, 1), "");
}

TEST(ShortStringTest, DeleteClampsLikeTheOldRunTime) {
  const struct {
    int pos, count;
    std::string expected;
  } cases[] = {
      {1, 2, "cdef"},   {5, 10, "abcd"},       {6, 1, "abcde"},  {7, 1, "abcdef"},
      {0, 2, "abcdef"}, {-1, 3, "abcdef"},     {2, 0, "abcdef"}, {2, -4, "abcdef"},
      {1, 1000, ""},    {3, 2147483647, "ab"},
  };
  for (const auto& c : cases) {
    ShortString s("abcdef");
    s.Delete(c.pos, c.count);
    EXPECT_EQ(s, c.expected) << c.pos << "," << c.count;
  }
}

TEST(ShortStringTest, PositionsOutsideTheStringAreHarmless) {
  ShortString s("ab");
  EXPECT_EQ(s.At(0), 0);
  EXPECT_EQ(s.At(1), 'a');
  EXPECT_EQ(s.At(2), 'b');
  EXPECT_EQ(s.At(3), 0);
  EXPECT_EQ(s.At(-1), 0);
  s.Set(3, 'x');
  s.Set(0, 'x');
  s.Set(2, 'z');
  EXPECT_EQ(s, "az");
  EXPECT_EQ(ShortString().Back(), 0);
  s.Truncate(10);
  EXPECT_EQ(s, "az");
  s.Truncate(1);
  EXPECT_EQ(s, "a");
}

TEST(ShortStringTest, SearchAndBytes) {
  ShortString s(std::string_view("a\0b\x8D", 4));
  EXPECT_EQ(s.size(), 4u);
  EXPECT_EQ(s[3], 0x8D);  // bytes are unsigned
  EXPECT_EQ(s.Pos(std::string_view("\0b", 2)), 2);
  EXPECT_EQ(s.Pos("zz"), 0);
  EXPECT_EQ(ShortString("abcabc").Pos("c"), 3);
  EXPECT_TRUE(ShortString("AREA x").StartsWith("AREA"));
  EXPECT_FALSE(ShortString("AR").StartsWith("AREA"));
  EXPECT_TRUE(ShortString("x@y").Contains("@"));
}

}  // namespace
}  // namespace common
