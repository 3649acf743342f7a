#include "gateway/import/import_mailbox.h"

#include <algorithm>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "gateway/import/mail_charset.h"
#include "gateway/import/ordered_work.h"
#include "platform/console.h"

namespace zelta {
namespace {

// Converting is four fifths of the work of a typical 2026 mailbox: six
// workers took the 100,000-message MIME benchmark import from 5.0 s to
// 1.5 s (15 cores, one run). Messages go to them in batches: one at a
// time, waking a thread for each cost more than the threads saved.
constexpr std::size_t kBatchMessages = 16;
constexpr std::size_t kBatchBytes = 64 * 1024;
// Batches held between cutting and writing: enough to keep every worker
// busy, few enough that typical mail holds a few megabytes at most.
constexpr std::size_t kHeldPerWorker = 2;
constexpr std::size_t kMaxHeldBytes = 4 * 1024 * 1024;
constexpr int kMaxWorkers = 6;

// Messages cut one after another; those past Used keep their room for
// the next cut.
struct Batch {
  std::vector<ConvertedMessage> Messages;
  std::size_t Used = 0;
  std::size_t Bytes = 0;
};

class ConvertedImport {
 public:
  ConvertedImport(Mailbox& mailbox, Packet& packet, const UserEntry& user, const ImportRun& run)
      : mailbox_(mailbox),
        packet_(packet),
        user_(user),
        run_(run),
        work_(run.Workers, kHeldPerWorker * static_cast<std::size_t>(run.Workers) + 1,
              kMaxHeldBytes, [&user, &run](Batch& batch) {
                for (std::size_t i = 0; i < batch.Used; ++i)
                  ConvertMessage(batch.Messages[i], user, run);
              }) {}

  std::size_t Run() {
    std::size_t count = 0;
    std::unique_ptr<Batch> batch = SpareBatch();
    for (; !mailbox_.AtEnd(); ++count) {
      if (batch->Used == batch->Messages.size()) batch->Messages.emplace_back();
      ConvertedMessage& message = batch->Messages[batch->Used++];
      CutMessage(mailbox_, &message);
      platform::ConsoleWrite(".");
      batch->Bytes += message.HeldBytes();
      if (!message.Whole) {
        // The rest of its body is read while it is written: everything
        // before it goes first.
        std::swap(message, streamed_);
        --batch->Used;
        Put(std::move(batch));
        WriteAllHeld();
        ConvertMessage(streamed_, user_, run_);
        WriteConvertedMessage(streamed_, mailbox_, packet_, user_, run_);
        streamed_.TrimRoom();
        batch = SpareBatch();
        continue;
      }
      if (batch->Used < kBatchMessages && batch->Bytes < kBatchBytes) continue;
      Put(std::move(batch));
      batch = SpareBatch();
      while (std::unique_ptr<Batch> done = work_.Take(false)) Write(std::move(done));
    }
    Put(std::move(batch));
    WriteAllHeld();
    return count;
  }

 private:
  std::unique_ptr<Batch> SpareBatch() {
    if (spare_.empty()) {
      auto batch = std::make_unique<Batch>();
      batch->Messages.reserve(kBatchMessages);
      return batch;
    }
    std::unique_ptr<Batch> batch = std::move(spare_.back());
    spare_.pop_back();
    return batch;
  }

  void Put(std::unique_ptr<Batch> batch) {
    if (batch->Used == 0) {
      spare_.push_back(std::move(batch));
      return;
    }
    while (!work_.HasRoomFor(batch->Bytes)) Write(work_.Take(true));
    const std::size_t bytes = batch->Bytes;
    work_.Put(std::move(batch), bytes);
  }

  void Write(std::unique_ptr<Batch> batch) {
    for (std::size_t i = 0; i < batch->Used; ++i) {
      WriteConvertedMessage(batch->Messages[i], mailbox_, packet_, user_, run_);
      batch->Messages[i].TrimRoom();
    }
    batch->Used = 0;
    batch->Bytes = 0;
    spare_.push_back(std::move(batch));
  }

  void WriteAllHeld() {
    while (std::unique_ptr<Batch> done = work_.Take(true)) Write(std::move(done));
  }

  Mailbox& mailbox_;
  Packet& packet_;
  const UserEntry& user_;
  const ImportRun& run_;
  OrderedWork<Batch> work_;
  // Written batches keep their room for the next cuts.
  std::vector<std::unique_ptr<Batch>> spare_;
  ConvertedMessage streamed_;  // a message whose body is too long to hold
};

}  // namespace

std::size_t ImportMailbox(Mailbox& mailbox, Packet& packet, const UserEntry& user,
                          const ImportRun& run) {
  if (!run.Config.Charset.empty()) return ConvertedImport(mailbox, packet, user, run).Run();
  std::size_t count = 0;
  for (; !mailbox.AtEnd(); ++count) ImportMessage(mailbox, packet, user, run);
  return count;
}

int DefaultImportWorkers() {
  // The reading thread does about a fifth of the work, so each core gets
  // a worker; on one core the threads would only cost.
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return cores <= 1 ? 0 : std::min(cores, kMaxWorkers);
}

}  // namespace zelta
