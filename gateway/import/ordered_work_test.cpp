#include "gateway/import/ordered_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

namespace zelta {
namespace {

struct Item {
  int Number = 0;
  int Squared = -1;
};

std::unique_ptr<Item> MakeItem(int number) {
  auto item = std::make_unique<Item>();
  item->Number = number;
  return item;
}

TEST(OrderedWork, ItemsComeBackInTheirOrderDone) {
  for (int workers : {0, 1, 3, 8}) {
    SCOPED_TRACE(workers);
    OrderedWork<Item> work(workers, 5, 1000, [](Item& item) {
      // Later items finish first now and then.
      if (item.Number % 7 == 0) std::this_thread::yield();
      item.Squared = item.Number * item.Number;
    });
    std::vector<int> order;
    auto take_all = [&](bool wait) {
      while (std::unique_ptr<Item> done = work.Take(wait)) {
        EXPECT_EQ(done->Squared, done->Number * done->Number);
        order.push_back(done->Number);
      }
    };
    for (int i = 0; i < 200; ++i) {
      while (!work.HasRoomFor(10)) {
        std::unique_ptr<Item> done = work.Take(true);
        ASSERT_NE(done, nullptr);
        order.push_back(done->Number);
      }
      work.Put(MakeItem(i), 10);
      take_all(false);
    }
    take_all(true);
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(order[i], i);
    EXPECT_EQ(work.Take(true), nullptr);
  }
}

TEST(OrderedWork, HoldsNoMoreThanItsLimitsButOneLargeItemAlone) {
  OrderedWork<Item> work(0, 2, 100, [](Item&) {});
  EXPECT_TRUE(work.HasRoomFor(1000));  // nothing held: any size
  work.Put(MakeItem(1), 60);
  EXPECT_FALSE(work.HasRoomFor(41));
  EXPECT_TRUE(work.HasRoomFor(40));
  work.Put(MakeItem(2), 40);
  EXPECT_FALSE(work.HasRoomFor(0));  // two items: the count is reached
  ASSERT_NE(work.Take(false), nullptr);
  EXPECT_TRUE(work.HasRoomFor(60));
}

TEST(OrderedWork, TheOldestComesFirstEvenWhenALaterOneIsDoneBefore) {
  std::atomic<bool> release{false};
  OrderedWork<Item> work(2, 4, 1000, [&](Item& item) {
    if (item.Number == 0)
      while (!release) std::this_thread::yield();
    item.Squared = item.Number * item.Number;
  });
  work.Put(MakeItem(0), 1);
  work.Put(MakeItem(1), 1);
  // Item 1 is done long before item 0 is let go; it must not come out first.
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(work.Take(false), nullptr);
    std::this_thread::yield();
  }
  release = true;
  std::unique_ptr<Item> first = work.Take(true);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Number, 0);
  std::unique_ptr<Item> second = work.Take(true);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Number, 1);
  EXPECT_EQ(second->Squared, 1);
}

TEST(OrderedWork, StopsWithItemsNotTaken) {
  OrderedWork<Item> work(3, 10, 1000, [](Item& item) { item.Squared = 0; });
  for (int i = 0; i < 10; ++i) work.Put(MakeItem(i), 1);
  // Leaving the scope must join the workers, not hang or crash.
}

}  // namespace
}  // namespace zelta
