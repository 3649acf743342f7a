#include "tests/support/stored_message_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace test_support {
namespace {

TEST(StoredMessageBytesTest, FieldsAtTheirOffsetsAndCutBeforeTheirEnds) {
  std::string bytes = StoredMessageBytes({.FromName = "Ivan",
                                          .ToName = std::string(40, 't'),
                                          .Subject = "Hi",
                                          .DateTime = "22 Dec 26  10:00:00",
                                          .Attribute = 0x0108,
                                          .Text = "line\r"});
  std::string header(190, '\0');
  header.replace(0, 4, "Ivan");
  header.replace(36, 35, std::string(35, 't'));
  header.replace(72, 2, "Hi");
  header.replace(144, 19, "22 Dec 26  10:00:00");
  header[186] = 0x08;
  header[187] = 0x01;
  EXPECT_EQ(bytes, header + "line\r");
  EXPECT_EQ(StoredMessage("User", "text"), StoredMessageBytes({.ToName = "User", .Text = "text"}));
  EXPECT_EQ(StoredMessage("User", "").substr(0, 6), "Robot" + std::string(1, '\0'));
}

}  // namespace
}  // namespace test_support
