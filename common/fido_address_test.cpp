#include "common/fido_address.h"

#include <gtest/gtest.h>

#include "common/cp866.h"
#include "common/text.h"

namespace common {
namespace {

using common::operator""_cp866;

TEST(ParseFidoAddressTest, Parts) {
  const struct {
    const char* text;
    FidoAddress address;
  } cases[] = {
      {"2:463/12.3", {2, 463, 12, 3}},
      {"2:463/12.0", {2, 463, 12, 0}},
      {"2.463.12.3", {2, 463, 12, 3}},
      {"2:463/12.3.9", {2, 463, 12, 3}},
      {"::2::463//12..3..", {2, 463, 12, 3}},
      {" 2 : 463 /12 . 3", {2, 463, 12, 3}},
      {"70000:-1/$10.$FFFF", {4464, 65535, 16, 65535}},
      {"65535:65535/65535.65535", {65535, 65535, 65535, 65535}},
  };
  for (const auto& c : cases) {
    FidoAddress address{9, 9, 9, 9};
    Failure failure;
    EXPECT_TRUE(ParseFidoAddress(c.text, &address, &failure)) << c.text;
    EXPECT_EQ(address, c.address) << c.text;
  }
}

TEST(ParseFidoAddressTest, BadPartFails) {
  for (const char* text : {"2:463/12", "", "2:463/x.0", "2:463/12.3a", "2:4 63/1.0",
                           "2:99999999999/1.0", "\t2:1/1.0"}) {
    FidoAddress address;
    Failure failure;
    EXPECT_FALSE(ParseFidoAddress(text, &address, &failure)) << text;
    EXPECT_EQ(failure.Message, "Странное число"_cp866) << text;
    EXPECT_FALSE(TryParseFidoAddress(text, &address)) << text;
  }
}

TEST(FidoAddressToTextTest, PointAlwaysWritten) {
  OpenCaptureText();
  EXPECT_EQ(FidoAddressToText({2, 463, 12, 0}), "2:463/12.0");
  EXPECT_EQ(FidoAddressToText({0, 0, 0, 0}), "0:0/0.0");
  EXPECT_EQ(FidoAddressToText({65535, 65535, 65535, 65535}), "65535:65535/65535.65535");
  EXPECT_EQ(TakeCaptured(), "");  // nothing is left in the channel
}

TEST(FidoAddressToTextTest, RoundTrip) {
  for (FidoAddress a : {FidoAddress{1, 2, 3, 4}, FidoAddress{2, 5020, 1234, 56}}) {
    FidoAddress b;
    EXPECT_TRUE(TryParseFidoAddress(FidoAddressToText(a), &b));
    EXPECT_EQ(a, b);
  }
}

}  // namespace
}  // namespace common
