#include "gateway/import/ordered_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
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

TEST(OrderedWork, ItemsComeOutInTheOrderTheyWentInDone) {
  for (int workers : {0, 1, 3, 8}) {
    SCOPED_TRACE(workers);
    OrderedWork<Item> work(workers, 5, 1000, [](Item& item) {
      // Later items finish first now and then.
      if (item.Number % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
      item.Squared = item.Number * item.Number;
    });
    std::thread putter([&] {
      for (int i = 0; i < 200; ++i) work.Put(MakeItem(i), 10);
      work.Close();
    });
    std::vector<int> order;
    while (std::unique_ptr<Item> done = work.Take()) {
      EXPECT_EQ(done->Squared, done->Number * done->Number);
      order.push_back(done->Number);
    }
    putter.join();
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(order[i], i);
  }
}

// A Put in another thread: still waiting after a while, or done within a
// time long enough for a loaded machine.
class PutInThread {
 public:
  PutInThread(OrderedWork<Item>& work, int number, std::size_t bytes)
      : thread_([&work, number, bytes, this] {
          work.Put(MakeItem(number), bytes);
          done_ = true;
        }) {}
  ~PutInThread() { thread_.join(); }
  bool StillWaiting() {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return !done_;
  }
  bool DoneWithin(std::chrono::seconds limit) {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    while (!done_ && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done_;
  }

 private:
  std::atomic<bool> done_{false};
  std::thread thread_;
};

TEST(OrderedWork, PutWaitsForRoomButOneLargeItemGoesAlone) {
  OrderedWork<Item> work(0, 2, 100, [](Item&) {});
  work.Put(MakeItem(1), 1000);  // nothing held: any size
  {
    PutInThread second(work, 2, 10);
    EXPECT_TRUE(second.StillWaiting());  // past the bytes
    EXPECT_EQ(work.Take()->Number, 1);
    EXPECT_TRUE(second.DoneWithin(std::chrono::seconds(10)));
  }
  work.Put(MakeItem(3), 10);
  {
    PutInThread fourth(work, 4, 10);
    EXPECT_TRUE(fourth.StillWaiting());  // two items held: the count is reached
    EXPECT_EQ(work.Take()->Number, 2);
    EXPECT_TRUE(fourth.DoneWithin(std::chrono::seconds(10)));
  }
  work.Close();
  EXPECT_EQ(work.Take()->Number, 3);
  EXPECT_EQ(work.Take()->Number, 4);
  EXPECT_EQ(work.Take(), nullptr);
}

TEST(OrderedWork, TheOldestComesFirstEvenWhenALaterOneIsDoneBefore) {
  std::atomic<bool> release{false};
  std::atomic<bool> second_done{false};
  OrderedWork<Item> work(2, 4, 1000, [&](Item& item) {
    if (item.Number == 0)
      while (!release) std::this_thread::yield();
    item.Squared = item.Number * item.Number;
    if (item.Number == 1) second_done = true;
  });
  work.Put(MakeItem(0), 1);
  work.Put(MakeItem(1), 1);
  work.Close();
  std::atomic<bool> taken{false};
  std::thread taker([&] {
    std::unique_ptr<Item> first = work.Take();
    taken = true;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Number, 0);
  });
  while (!second_done) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(taken);  // item 1 is done, but item 0 must come out first
  release = true;
  taker.join();
  std::unique_ptr<Item> second = work.Take();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Squared, 1);
  EXPECT_EQ(work.Take(), nullptr);
}

TEST(OrderedWork, StopsWithItemsNotTaken) {
  OrderedWork<Item> work(3, 10, 1000, [](Item& item) { item.Squared = 0; });
  for (int i = 0; i < 10; ++i) work.Put(MakeItem(i), 1);
  // Leaving the scope must join the workers, not hang or crash.
}

}  // namespace
}  // namespace zelta
