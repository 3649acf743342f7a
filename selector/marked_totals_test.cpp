#include "selector/marked_totals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vornik {
namespace {

ArticleEntry Sized(const std::string& size) {
  return ArticleEntry(1, " ", ' ', common::ShortString(size), "A", "S");
}

TEST(ArticleSizeBytesTest, SizeTexts) {
  struct Case {
    std::string_view Text;
    double Bytes;
  };
  const Case cases[] = {
      {"12K", 12288},
      {"800", 800},
      {" 800", 800},
      {"800 ", 800},
      {"1.5K", 1536},
      {"12k", 0},
      {"", 0},
      {"    ", 0},
      {"K", 0},
      {"12KK", 0},
      {"1 2", 0},
      {"-5", -5},
      {"+7", 7},
      {"1E3", 1000},
      {"1.", 0},
      {"$10", 0},
      {"12\tK", 0},
      {"\x80", 0},
      {"99K\x01", 99 * 1024.0},
  };
  for (const Case& c : cases) EXPECT_EQ(ArticleSizeBytes(c.Text), c.Bytes) << '"' << c.Text << '"';
}

TEST(MarkedSizeTextTest, Formats) {
  EXPECT_EQ(FormatMarkedSize(0).str(), "         0");
  EXPECT_EQ(FormatMarkedSize(1023).str(), "      1023");
  EXPECT_EQ(FormatMarkedSize(1023.6).str(), "      1024");
  EXPECT_EQ(FormatMarkedSize(1024).str(), "      1.0K");
  EXPECT_EQ(FormatMarkedSize(13088).str(), "     12.8K");
  EXPECT_EQ(FormatMarkedSize(1e12).str(), "976562500.0K");
  // Halves round up, not to the even digit.
  EXPECT_EQ(FormatMarkedSize(1280).str(), "      1.3K");
  EXPECT_EQ(FormatMarkedSize(3328).str(), "      3.3K");
  EXPECT_EQ(FormatMarkedSize(2.5).str(), "         3");
  EXPECT_EQ(FormatMarkedSize(1e300).size(), 255u);
  EXPECT_EQ(FormatMarkedCount(0).str(), "    0");
  EXPECT_EQ(FormatMarkedCount(65535).str(), "65535");
}

TEST(MarkedTotalsTest, TogglesKeepCountSizeAndText) {
  struct Step {
    int Article;  // index into the articles below
    std::uint16_t Count;
    double Bytes;
    std::string SizeText;
  };
  struct Case {
    const char* Name;
    std::vector<std::string> Sizes;
    std::vector<Step> Steps;
  };
  const Case cases[] = {
      {"12K", {"12K"}, {{0, 1, 12288, "     12.0K"}}},
      {"12K and 800", {"12K", "800"}, {{0, 1, 12288, "     12.0K"}, {1, 2, 13088, "     12.8K"}}},
      {"800", {"800"}, {{0, 1, 800, "       800"}}},
      {"mark, unmark, mark",
       {"2K"},
       {{0, 1, 2048, "      2.0K"}, {0, 0, 0, "         0"}, {0, 1, 2048, "      2.0K"}}},
      {"sizes that are no number still count",
       {"    ", "12k", "x"},
       {{0, 1, 0, "         0"}, {1, 2, 0, "         0"}, {2, 3, 0, "         0"}}},
      {"the total never goes below 0",
       {"-5", "3"},
       {{1, 1, 3, "         3"}, {0, 2, 0, "         0"}, {1, 1, 0, "         0"}}},
  };
  for (const Case& c : cases) {
    std::vector<ArticleEntry> articles;
    for (const std::string& size : c.Sizes) articles.push_back(Sized(size));
    MarkedTotals totals;
    EXPECT_EQ(totals.MarkedSizeText().str(), "");
    EXPECT_EQ(totals.MarkedCountText().str(), "    0");
    for (const Step& step : c.Steps) {
      ArticleEntry& article = articles[static_cast<std::size_t>(step.Article)];
      bool was = article.Marked;
      totals.Toggle(article);
      EXPECT_NE(article.Marked, was) << c.Name;
      EXPECT_EQ(totals.MarkedCount(), step.Count) << c.Name;
      EXPECT_EQ(totals.MarkedBytes(), step.Bytes) << c.Name;
      EXPECT_EQ(totals.MarkedSizeText().str(), step.SizeText) << c.Name;
      EXPECT_EQ(totals.MarkedCountText().str(), FormatMarkedCount(step.Count).str()) << c.Name;
    }
  }
}

// A whole group at once, more articles than a 16-bit count holds; the ones
// already marked are not counted twice, and unmarking gives back zero.
TEST(MarkedTotalsTest, MarkAllCountsOnlyWhatChanges) {
  ArticleTable table;
  const std::size_t kArticles = 70000;
  for (std::size_t i = 0; i < kArticles; ++i)
    table.Insert(
        ArticleEntry(static_cast<std::int32_t>(i), " ", ' ', "1K", "a", std::to_string(i)));
  MarkedTotals totals;
  totals.Toggle(table.At(5));
  EXPECT_EQ(totals.MarkAll(table, true), kArticles - 1);
  EXPECT_EQ(totals.MarkedCount(), kArticles);
  EXPECT_EQ(totals.MarkedBytes(), 1024.0 * kArticles);
  EXPECT_EQ(totals.MarkedSizeText().str(), "  70000.0K");
  EXPECT_EQ(totals.MarkedCountText().str(), "70000");
  EXPECT_EQ(totals.MarkAll(table, true), 0u);
  totals.Toggle(table.At(7));
  EXPECT_EQ(totals.MarkAll(table, false), kArticles - 1);
  EXPECT_EQ(totals.MarkedCount(), 0u);
  EXPECT_EQ(totals.MarkedSizeText().str(), "         0");
  for (std::size_t i = 0; i < kArticles; ++i) ASSERT_FALSE(table.At(i).Marked) << i;
}

TEST(MarkedTotalsTest, RunningTotalsAreOneSet) {
  EXPECT_EQ(&RunningTotals(), &RunningTotals());
  EXPECT_EQ(RunningTotals().MarkedCount(), 0);
}

}  // namespace
}  // namespace vornik
