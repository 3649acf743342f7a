#include "gateway/setup/zone_names.h"

#include <gtest/gtest.h>

#include <optional>

#include "gateway/gateway_config.h"

namespace zelta {
namespace {

TEST(MailZoneMinutesTest, NamesAndOffsetsTheImportReads) {
  const struct {
    const char* name;
    std::optional<int> minutes;
  } cases[] = {
      {"MSK", 180},          {"msk", 180},           {"UTC", 0},
      {"EST", -300},         {"+0530", 330},         {"-0130", -90},
      {"XYZ", std::nullopt}, {"", std::nullopt},     {"MSK MSD", std::nullopt},
      {"+03", std::nullopt}, {"0300", std::nullopt}, {"+0360", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(MailZoneMinutes(c.name), c.minutes) << c.name;
}

TEST(MailZoneMinutesTest, OffsetsAreWrittenAsDateHeadersWriteThem) {
  const struct {
    int minutes;
    const char* text;
  } cases[] = {{180, "+0300"}, {0, "+0000"}, {-90, "-0130"}, {-300, "-0500"}, {765, "+1245"}};
  for (const auto& c : cases) EXPECT_EQ(ZoneOffsetText(c.minutes), c.text) << c.minutes;
}

}  // namespace
}  // namespace zelta
