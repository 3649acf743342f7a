// A read or write of a file made on a thread of its own, so that the
// system's copy of one block overlaps the caller's work on another.
#ifndef PLATFORM_BACKGROUND_TRANSFER_H_
#define PLATFORM_BACKGROUND_TRANSFER_H_

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

namespace platform {

class BackgroundTransfer {
 public:
  BackgroundTransfer() = default;
  // Waits for the transfer in progress.
  ~BackgroundTransfer();
  BackgroundTransfer(const BackgroundTransfer&) = delete;
  BackgroundTransfer& operator=(const BackgroundTransfer&) = delete;

  // Start ReadFile or WriteFile of count bytes at the descriptor's offset.
  // The bytes must stay untouched, and the descriptor unused, until Wait. A
  // transfer still in progress is waited for first.
  void StartRead(int fd, void* data, std::size_t count);
  void StartWrite(int fd, const void* data, std::size_t count);
  // The result of the transfer started last, as ReadFile and WriteFile give
  // it; 0 when none was started since the last Wait.
  long Wait(int* dos_error);
  bool Busy() const { return started_; }

 private:
  void Start(bool reading, int fd, void* data, std::size_t count);
  void Work();
  void DoJob();  // on the caller's thread, when no other can be started
  void Finish(long result, int dos_error);  // under the lock

  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Set by Start (under the lock): the job for the thread.
  bool reading_ = false;
  int fd_ = -1;
  void* data_ = nullptr;
  std::size_t count_ = 0;
  bool has_job_ = false;
  bool stopping_ = false;
  // Set by the thread when the job is done.
  bool done_ = false;
  long result_ = 0;
  int dos_error_ = 0;
  // Caller side only: a transfer was started and not yet waited for.
  bool started_ = false;
};

}  // namespace platform

#endif  // PLATFORM_BACKGROUND_TRANSFER_H_
