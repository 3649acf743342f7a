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

}  // namespace
}  // namespace common
