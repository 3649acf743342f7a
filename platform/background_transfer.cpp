/*
 * Runs one file read or write at a time on a thread of its own. Start puts the job in a single
 * slot under the mutex, Work carries it out, and Wait blocks for the result. The caller's buffer
 * is used directly, so it must stay valid until Wait returns.
 */
#include "platform/background_transfer.h"

#include <system_error>

#include "platform/file_io.h"

namespace platform {
namespace {

long Transfer(bool reading, int fd, void* data, std::size_t count, int* dos_error) {
  return reading ? ReadFile(fd, data, count, dos_error) : WriteFile(fd, data, count, dos_error);
}

}  // namespace

BackgroundTransfer::~BackgroundTransfer() {
  if (!thread_.joinable()) return;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // A job already given is finished first, so the caller's buffer is no longer in use once the
    // destructor returns.
    changed_.wait(lock, [this] { return !has_job_; });
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void BackgroundTransfer::StartRead(int fd, void* data, std::size_t count) {
  Start(true, fd, data, count);
}

// The bytes are only read from: the cast serves the one job slot.
void BackgroundTransfer::StartWrite(int fd, const void* data, std::size_t count) {
  Start(false, fd, const_cast<void*>(data), count);
}

void BackgroundTransfer::Start(bool reading, int fd, void* data, std::size_t count) {
  int ignored = 0;
  if (started_) Wait(&ignored);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    reading_ = reading;
    fd_ = fd;
    data_ = data;
    count_ = count;
    // Cleared with the new job, or Wait would return at once with the result of the one before.
    done_ = false;
    has_job_ = true;
  }
  started_ = true;
  // The thread is made for the first transfer, so a file that never needs
  // one never starts it. Without a thread to be had, the job is done here.
  if (!thread_.joinable()) {
    try {
      thread_ = std::thread(&BackgroundTransfer::Work, this);
    } catch (const std::system_error&) {
      DoJob();
      return;
    }
  }
  changed_.notify_all();
}

void BackgroundTransfer::DoJob() {
  int dos_error = 0;
  long result = Transfer(reading_, fd_, data_, count_, &dos_error);
  std::lock_guard<std::mutex> lock(mutex_);
  Finish(result, dos_error);
}

void BackgroundTransfer::Finish(long result, int dos_error) {
  result_ = result;
  dos_error_ = dos_error;
  done_ = true;
  has_job_ = false;
}

long BackgroundTransfer::Wait(int* dos_error) {
  // With nothing started the result is 0 and *dos_error is left untouched; a second Wait for the
  // same transfer ends here too.
  if (!started_) return 0;
  started_ = false;
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return done_; });
  *dos_error = dos_error_;
  return result_;
}

void BackgroundTransfer::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return has_job_ || stopping_; });
    if (!has_job_) return;
    const bool reading = reading_;
    const int fd = fd_;
    void* data = data_;
    const std::size_t count = count_;
    // The transfer runs without the mutex, on copies of the job's fields, so callers are not held
    // up by the disk.
    lock.unlock();
    int dos_error = 0;
    long result = Transfer(reading, fd, data, count, &dos_error);
    lock.lock();
    Finish(result, dos_error);
    changed_.notify_all();
  }
}

}  // namespace platform
