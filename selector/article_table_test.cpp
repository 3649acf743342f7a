#include "selector/article_table.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vornik {
namespace {

ArticleEntry Article(std::int32_t number, const std::string& subject) {
  return ArticleEntry(number, "Friend", 'r', "12K", "author", subject);
}

std::vector<std::string> Subjects(const ArticleTable& table) {
  std::vector<std::string> subjects;
  for (std::size_t i = 0; i < table.Count(); ++i) subjects.push_back(table.At(i).Subject().str());
  return subjects;
}

TEST(ArticleTableTest, OrdersByUnsignedBytesAndKeepsTheFirstOfASubject) {
  ArticleTable table;
  for (const char* subject : {"b", "\x80", "ab", "a", "\x7f", "", "B"})
    table.Insert(Article(1, subject));
  bool inserted = true;
  ArticleEntry& kept = table.Insert(Article(2, "ab"), &inserted);
  EXPECT_FALSE(inserted);
  EXPECT_EQ(kept.Number, 1);
  EXPECT_EQ(Subjects(table), (std::vector<std::string>{"", "B", "a", "ab", "b", "\x7f", "\x80"}));
  EXPECT_EQ(table.Find("\x80"), &table.At(6));
  EXPECT_EQ(table.Find("c"), nullptr);
}

// Enough articles for the slots to grow and the texts to fill many blocks:
// references taken early stay valid and every field reads back whole.
TEST(ArticleTableTest, EntriesStayInPlaceWithTheirTexts) {
  ArticleTable table;
  ArticleEntry& first = table.Insert(Article(0, std::string(255, 'z')));
  const int kArticles = 20000;
  for (int i = 1; i < kArticles; ++i) table.Insert(Article(i, std::to_string(i)));
  ASSERT_EQ(table.Count(), static_cast<std::size_t>(kArticles));
  EXPECT_EQ(&first, table.Find(std::string(255, 'z')));
  for (int i = 1; i < kArticles; ++i) {
    const ArticleEntry* entry = table.Find(std::to_string(i));
    ASSERT_NE(entry, nullptr) << i;
    EXPECT_EQ(entry->Number, i);
    EXPECT_EQ(entry->Author(), "author");
    EXPECT_EQ(entry->FriendName(), "Friend");
    EXPECT_EQ(entry->SizeText(), "12K");
    EXPECT_EQ(entry->ReplyFlag, 'r');
  }
}

TEST(ArticleTableTest, CopiesOwnTheirTextsAndAMovedTableIsLeftEmpty) {
  ArticleTable table;
  table.Insert(Article(5, "subject"));
  ArticleEntry copy = table.At(0);
  ArticleTable moved = std::move(table);
  EXPECT_TRUE(table.Empty());  // NOLINT(bugprone-use-after-move): it stays usable
  table.Insert(Article(6, "again"));
  EXPECT_EQ(Subjects(table), std::vector<std::string>{"again"});
  moved.Clear();
  EXPECT_EQ(copy.Subject(), "subject");
  EXPECT_EQ(copy.Number, 5);
}

}  // namespace
}  // namespace vornik
