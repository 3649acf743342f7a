// One operation run on items by worker threads between a thread that puts
// items in and one that takes them out: they come out in the order they
// went in, so that what is written from them is the same as if one thread
// had done it all.
#ifndef GATEWAY_IMPORT_ORDERED_WORK_H_
#define GATEWAY_IMPORT_ORDERED_WORK_H_

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace zelta {

template <typename T>
class OrderedWork {
 public:
  // Up to max_items items, together max_bytes (as their putter counts
  // them), are held at once; one item alone may be larger. With no
  // workers, Put runs the operation itself.
  OrderedWork(int workers, std::size_t max_items, std::size_t max_bytes,
              std::function<void(T&)> operation)
      : max_items_(max_items), max_bytes_(max_bytes), operation_(std::move(operation)) {
    for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { Serve(); });
  }
  // Items not taken are dropped.
  ~OrderedWork() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    work_ready_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }
  OrderedWork(const OrderedWork&) = delete;
  OrderedWork& operator=(const OrderedWork&) = delete;

  // Waits while an item of this size would pass the limits.
  void Put(std::unique_ptr<T> item, std::size_t bytes) {
    std::unique_lock lock(mutex_);
    room_made_.wait(lock, [&] { return HasRoomFor(bytes); });
    if (threads_.empty()) {
      lock.unlock();
      operation_(*item);
      lock.lock();
    }
    slots_.push_back({std::move(item), bytes, threads_.empty()});
    held_bytes_ += bytes;
    if (threads_.empty()) next_ = slots_.size();
    lock.unlock();
    // Woken after the unlock, a thread need not wait for the mutex again.
    if (threads_.empty()) {
      item_done_.notify_one();
    } else {
      work_ready_.notify_one();
    }
  }

  // No item is put after this.
  // Notifies under the lock: the taker may end the queue's life as soon as
  // it sees the close.
  void Close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    item_done_.notify_one();
  }

  // The oldest item held, once the operation is done on it; nothing once
  // every item put before Close has been taken.
  std::unique_ptr<T> Take() {
    std::unique_lock lock(mutex_);
    item_done_.wait(lock, [this] { return slots_.empty() ? closed_ : slots_.front().Done; });
    if (slots_.empty()) return nullptr;
    std::unique_ptr<T> item = std::move(slots_.front().Item);
    held_bytes_ -= slots_.front().Bytes;
    slots_.pop_front();
    --next_;
    lock.unlock();
    room_made_.notify_one();
    return item;
  }

 private:
  struct Slot {
    std::unique_ptr<T> Item;
    std::size_t Bytes;
    bool Done;
  };

  bool HasRoomFor(std::size_t bytes) const {
    return slots_.empty() || (slots_.size() < max_items_ && held_bytes_ + bytes <= max_bytes_);
  }

  // Items are started in order; a slot's place stays put in the deque
  // while it is worked on, as only done slots leave it, from the front.
  void Serve() {
    std::unique_lock lock(mutex_);
    while (true) {
      work_ready_.wait(lock, [this] { return stopping_ || next_ < slots_.size(); });
      if (stopping_) return;
      Slot& slot = slots_[next_++];
      lock.unlock();
      operation_(*slot.Item);
      lock.lock();
      slot.Done = true;
      lock.unlock();
      item_done_.notify_one();
      lock.lock();
    }
  }

  const std::size_t max_items_;
  const std::size_t max_bytes_;
  const std::function<void(T&)> operation_;
  std::mutex mutex_;
  std::condition_variable work_ready_;  // for the workers
  std::condition_variable item_done_;   // for the taker
  std::condition_variable room_made_;   // for the putter
  std::deque<Slot> slots_;
  std::size_t next_ = 0;  // the first slot no worker has started
  std::size_t held_bytes_ = 0;
  bool closed_ = false;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// Batches that come back, once written, to be cut into again with their
// room kept; the cutting and the writing thread share them.
template <typename B>
class SpareBatches {
 public:
  std::unique_ptr<B> Take() {
    std::lock_guard lock(mutex_);
    if (spare_.empty()) return std::make_unique<B>();
    std::unique_ptr<B> batch = std::move(spare_.back());
    spare_.pop_back();
    return batch;
  }
  void Give(std::unique_ptr<B> batch) {
    std::lock_guard lock(mutex_);
    spare_.push_back(std::move(batch));
  }

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<B>> spare_;
};

}  // namespace zelta

#endif  // GATEWAY_IMPORT_ORDERED_WORK_H_
