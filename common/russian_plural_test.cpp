#include "common/russian_plural.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace common {
namespace {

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
