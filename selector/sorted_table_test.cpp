#include "selector/sorted_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vornik {
namespace {

struct Item {
  std::string Key;
  int Value = 0;
};
struct ItemKey {
  static std::string_view Key(const Item& item) { return item.Key; }
};
using ItemTable = SortedTable<Item, ItemKey>;

std::vector<std::string> Keys(const ItemTable& table) {
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < table.Count(); ++i) keys.push_back(table.At(i).Key);
  return keys;
}

TEST(SortedTableTest, OrdersByUnsignedBytesWithPrefixesFirst) {
  ItemTable table;
  for (const char* key : {"b", "\x80", "ab", "a", "\x7f", "", "B"}) table.Insert({key, 0});
  EXPECT_EQ(Keys(table), (std::vector<std::string>{"", "B", "a", "ab", "b", "\x7f", "\x80"}));
}

TEST(SortedTableTest, KeepsTheFirstEntryOfAKey) {
  ItemTable table;
  bool inserted = false;
  table.Insert({"k", 1}, &inserted);
  EXPECT_TRUE(inserted);
  Item& kept = table.Insert({"k", 2}, &inserted);
  EXPECT_FALSE(inserted);
  EXPECT_EQ(kept.Value, 1);
  ASSERT_EQ(table.Count(), 1u);
  EXPECT_EQ(table.Find("k")->Value, 1);
  EXPECT_EQ(table.Find("K"), nullptr);
}

TEST(SortedTableTest, EntriesStayPutWhileTheTableGrows) {
  ItemTable table;
  Item& first = table.Insert({"m", 7});
  for (int i = 0; i < 5000; ++i) table.Insert({std::to_string(i), i});
  EXPECT_EQ(&first, table.Find("m"));
  EXPECT_EQ(first.Value, 7);
  ItemTable moved = std::move(table);
  EXPECT_EQ(&first, moved.Find("m"));
}

TEST(SortedTableTest, RemoveIfKeepsOrderAndLookup) {
  ItemTable table;
  for (int i = 0; i < 10; ++i) table.Insert({std::string(1, static_cast<char>('j' - i)), i});
  table.RemoveIf([](const Item& item) { return item.Value % 2 == 0; });
  EXPECT_EQ(Keys(table), (std::vector<std::string>{"a", "c", "e", "g", "i"}));
  EXPECT_EQ(table.Find("c")->Value, 7);
  EXPECT_EQ(table.Find("b"), nullptr);
  table.Insert({"b", 0});
  EXPECT_EQ(table.At(1).Key, "b");
}

TEST(SortedTableTest, ManyEntriesInReverseOrderComeOutSorted) {
  ItemTable table;
  constexpr int kCount = 100000;
  for (int i = kCount - 1; i >= 0; --i) {
    char key[8];
    std::snprintf(key, sizeof key, "%06d", i);
    table.Insert({key, i});
    table.Insert({key, -1});
  }
  ASSERT_EQ(table.Count(), static_cast<std::size_t>(kCount));
  for (int i = 0; i < kCount; i += 9973) EXPECT_EQ(table.At(static_cast<std::size_t>(i)).Value, i);
}

}  // namespace
}  // namespace vornik
