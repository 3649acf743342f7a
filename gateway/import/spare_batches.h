// Batches of messages that come back, once written, to be cut into again
// with their room kept; the cutting and the writing thread share them.
#ifndef GATEWAY_IMPORT_SPARE_BATCHES_H_
#define GATEWAY_IMPORT_SPARE_BATCHES_H_

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace zelta {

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

#endif  // GATEWAY_IMPORT_SPARE_BATCHES_H_
