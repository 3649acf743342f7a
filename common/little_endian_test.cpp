#include "common/little_endian.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace common {
namespace {

TEST(LittleEndian, LowByteFirstAtTheOffset) {
  std::uint8_t bytes[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  PutWord(bytes, 1, 0xB2A1);
  EXPECT_EQ(bytes[0], 0xEE);
  EXPECT_EQ(bytes[1], 0xA1);
  EXPECT_EQ(bytes[2], 0xB2);
  EXPECT_EQ(bytes[3], 0xEE);
  EXPECT_EQ(GetWord(bytes, 1), 0xB2A1);
  EXPECT_EQ(GetWord(bytes, 2), 0xEEB2);
}

TEST(LittleEndian, QuadsLowByteFirst) {
  std::uint8_t bytes[10] = {};
  PutQuad(bytes, 1, 0x0807060504030201u);
  EXPECT_EQ(bytes[0], 0);
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(bytes[i], i);
  EXPECT_EQ(bytes[9], 0);
  EXPECT_EQ(GetQuad(bytes, 1), 0x0807060504030201u);
  EXPECT_EQ(GetQuad(bytes, 0), 0x0706050403020100u);
}

struct TwoWords {
  std::uint16_t First = 0;
  std::uint16_t Second = 0;
};

TEST(LittleEndian, WordTablesPutAndGetEachFieldAtItsOffset) {
  constexpr WordField<TwoWords> kFields[] = {{3, &TwoWords::First}, {0, &TwoWords::Second}};
  std::uint8_t bytes[6] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  PutWords<TwoWords>(bytes, TwoWords{0x1234, 0xABCD}, kFields);
  const std::uint8_t expected[6] = {0xCD, 0xAB, 0xEE, 0x34, 0x12, 0xEE};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(bytes[i], expected[i]) << i;
  TwoWords back;
  GetWords<TwoWords>(bytes, &back, kFields);
  EXPECT_EQ(back.First, 0x1234);
  EXPECT_EQ(back.Second, 0xABCD);
}

}  // namespace
}  // namespace common
