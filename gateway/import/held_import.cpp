#include "gateway/import/held_import.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "gateway/import/held_message.h"
#include "gateway/import/ordered_work.h"
#include "gateway/import/spare_batches.h"

namespace zelta {
namespace {

// With a CHARSET, three stages: one thread cuts messages from the mailbox,
// workers work out their starts and convert their texts, the calling thread
// writes them. Converting is four fifths of the work of typical 2026 mail:
// six workers made the import of the 100,000-message MIME benchmark mailbox
// 3.3 times as fast (15 cores, both builds run in turn), and cutting in a
// thread of its own took another tenth off. Messages are handed on in
// batches: one at a time, waking a thread for each cost more than the
// threads saved.
constexpr std::size_t kBatchMessages = 16;
constexpr std::size_t kBatchBytes = 64 * 1024;
// Batches held between cutting and writing: enough to keep every stage
// busy, few enough that typical mail holds about a megabyte.
constexpr std::size_t kHeldPerStage = 2;
constexpr std::size_t kMaxHeldBytes = 4 * 1024 * 1024;

// Messages cut one after another; those past Used keep their room for the
// next cut.
struct Batch {
  Batch() { Messages.reserve(kBatchMessages); }
  std::vector<HeldMessage> Messages;
  std::size_t Used = 0;
  std::size_t Bytes = 0;
};

class HeldImport {
 public:
  HeldImport(Mailbox& mailbox, Packet& packet, const UserEntry& user, const ImportRun& run)
      : mailbox_(mailbox),
        packet_(packet),
        user_(user),
        run_(run),
        work_(run.Workers, kHeldPerStage * static_cast<std::size_t>(run.Workers + 1), kMaxHeldBytes,
              [&user, &run](Batch& batch) {
                for (std::size_t i = 0; i < batch.Used; ++i)
                  WorkOutMessage(batch.Messages[i], user, run);
              }) {}

  std::size_t Run() {
    std::thread cutter([this] { Cut(); });
    std::size_t count = 0;
    while (std::unique_ptr<Batch> batch = work_.Take()) {
      for (std::size_t i = 0; i < batch->Used; ++i, ++count) {
        HeldMessage& message = batch->Messages[i];
        WriteHeldMessage(message, mailbox_, packet_, user_, run_);
        message.TrimRoom();
        if (!message.Whole) GiveBackMailbox();
      }
      Written();
      batch->Used = 0;
      batch->Bytes = 0;
      spare_.Give(std::move(batch));
    }
    cutter.join();
    return count;
  }

 private:
  void Cut() {
    std::unique_ptr<Batch> batch = spare_.Take();
    while (!mailbox_.AtEnd()) {
      if (batch->Used == batch->Messages.size()) batch->Messages.emplace_back();
      HeldMessage& message = batch->Messages[batch->Used++];
      CutMessage(mailbox_, &message, [this] { WaitUntilWritten(); });
      batch->Bytes += message.HeldBytes();
      if (!message.Whole) {
        // The rest of its body is read while it is written: the mailbox is
        // the writer's until then.
        LendMailbox();
        Put(std::move(batch));
        WaitForMailbox();
        batch = spare_.Take();
        continue;
      }
      if (batch->Used < kBatchMessages && batch->Bytes < kBatchBytes) continue;
      Put(std::move(batch));
      batch = spare_.Take();
    }
    Put(std::move(batch));
    work_.Close();
  }

  void Put(std::unique_ptr<Batch> batch) {
    if (batch->Used == 0) {
      spare_.Give(std::move(batch));
      return;
    }
    const std::size_t bytes = batch->Bytes;
    {
      std::lock_guard lock(lend_mutex_);
      ++put_;
    }
    work_.Put(std::move(batch), bytes);
  }

  // A large message is collected only once every batch handed on before it
  // is written: one such message is held at a time, whatever the mailbox.
  void WaitUntilWritten() {
    std::unique_lock lock(lend_mutex_);
    given_back_.wait(lock, [this] { return written_ == put_; });
  }

  void Written() {
    {
      std::lock_guard lock(lend_mutex_);
      ++written_;
    }
    given_back_.notify_one();
  }

  void LendMailbox() {
    std::lock_guard lock(lend_mutex_);
    lent_ = true;
  }

  void GiveBackMailbox() {
    {
      std::lock_guard lock(lend_mutex_);
      lent_ = false;
    }
    given_back_.notify_one();
  }

  void WaitForMailbox() {
    std::unique_lock lock(lend_mutex_);
    given_back_.wait(lock, [this] { return !lent_; });
  }

  Mailbox& mailbox_;
  Packet& packet_;
  const UserEntry& user_;
  const ImportRun& run_;
  OrderedWork<Batch> work_;
  SpareBatches<Batch> spare_;
  std::mutex lend_mutex_;
  std::condition_variable given_back_;
  bool lent_ = false;
  std::size_t put_ = 0;      // batches handed on by the cutter
  std::size_t written_ = 0;  // and written
};

}  // namespace

std::size_t ImportHeld(Mailbox& mailbox, Packet& packet, const UserEntry& user,
                       const ImportRun& run) {
  return HeldImport(mailbox, packet, user, run).Run();
}

}  // namespace zelta
