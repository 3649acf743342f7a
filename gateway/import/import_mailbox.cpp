#include "gateway/import/import_mailbox.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "gateway/import/held_message.h"
#include "gateway/import/ordered_work.h"
#include "platform/console.h"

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
constexpr int kMaxWorkers = 6;

// Messages cut one after another; those past Used keep their room for the
// next cut.
struct Batch {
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
      batch->Used = 0;
      batch->Bytes = 0;
      Recycle(std::move(batch));
    }
    cutter.join();
    return count;
  }

 private:
  void Cut() {
    std::unique_ptr<Batch> batch = SpareBatch();
    while (!mailbox_.AtEnd()) {
      if (batch->Used == batch->Messages.size()) batch->Messages.emplace_back();
      HeldMessage& message = batch->Messages[batch->Used++];
      CutMessage(mailbox_, &message);
      batch->Bytes += message.HeldBytes();
      if (!message.Whole) {
        // The rest of its body is read while it is written: the mailbox is
        // the writer's until then.
        LendMailbox();
        Put(std::move(batch));
        WaitForMailbox();
        batch = SpareBatch();
        continue;
      }
      if (batch->Used < kBatchMessages && batch->Bytes < kBatchBytes) continue;
      Put(std::move(batch));
      batch = SpareBatch();
    }
    Put(std::move(batch));
    work_.Close();
  }

  void Put(std::unique_ptr<Batch> batch) {
    if (batch->Used == 0) {
      Recycle(std::move(batch));
      return;
    }
    const std::size_t bytes = batch->Bytes;
    work_.Put(std::move(batch), bytes);
  }

  std::unique_ptr<Batch> SpareBatch() {
    std::lock_guard lock(spare_mutex_);
    if (spare_.empty()) {
      auto batch = std::make_unique<Batch>();
      batch->Messages.reserve(kBatchMessages);
      return batch;
    }
    std::unique_ptr<Batch> batch = std::move(spare_.back());
    spare_.pop_back();
    return batch;
  }

  void Recycle(std::unique_ptr<Batch> batch) {
    std::lock_guard lock(spare_mutex_);
    spare_.push_back(std::move(batch));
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
  // Written batches keep their room for the next cuts.
  std::mutex spare_mutex_;
  std::vector<std::unique_ptr<Batch>> spare_;
  std::mutex lend_mutex_;
  std::condition_variable given_back_;
  bool lent_ = false;
};

// Without a CHARSET the bodies are not held: the cutting thread hands the
// writer views into the mailbox's own buffers, which it fills again only
// once the writer is past them, and one worker works out the messages'
// starts. The 100,000-message plain benchmark import took 0.23 to 0.27 s
// so, against 0.33 to 0.39 s on one thread (runs in turn); holding and
// copying the bodies instead was no faster than one thread.
constexpr std::size_t kStreamBatchMessages = 64;
constexpr std::size_t kStreamBatchPieces = 2048;
constexpr std::size_t kStreamBatches = 8;

struct BodyPiece {
  const char* Data;
  std::size_t Size;
  bool Ends;
};

struct StreamedMessage {
  MailHeaders Headers;
  common::ShortString Envelope;
  MessageStart Start;
  std::size_t FirstPiece = 0;  // where its body begins in the batch's pieces
};

// Messages begun in the batch, and body pieces in the mailbox's order: those
// before the first message's go on the message begun in a batch before.
struct StreamBatch {
  std::vector<StreamedMessage> Messages;
  std::size_t Used = 0;
  std::vector<BodyPiece> Pieces;
  std::uint64_t FirstGeneration = 0;  // of the bytes the first piece views
};

class StreamedImport {
 public:
  StreamedImport(Mailbox& mailbox, Packet& packet, const UserEntry& user, const ImportRun& run)
      : mailbox_(mailbox),
        packet_(packet),
        user_(user),
        run_(run),
        work_(1, kStreamBatches, SIZE_MAX, [&user, &run](StreamBatch& batch) {
          for (std::size_t i = 0; i < batch.Used; ++i) {
            StreamedMessage& message = batch.Messages[i];
            StartOf(message.Headers, message.Envelope, user, run, &message.Start);
          }
        }) {
    mailbox_.KeepViews([this](std::uint64_t generation) { BeforeReuse(generation); });
  }
  ~StreamedImport() { mailbox_.KeepViews(nullptr); }
  StreamedImport(const StreamedImport&) = delete;
  StreamedImport& operator=(const StreamedImport&) = delete;

  std::size_t Run() {
    std::thread cutter([this] { Cut(); });
    std::size_t count = 0;
    std::optional<PacketMessage> open;
    while (std::unique_ptr<StreamBatch> batch = work_.Take()) {
      std::size_t next = 0;  // the next message to begin
      for (std::size_t k = 0; k <= batch->Pieces.size(); ++k) {
        for (; next < batch->Used && batch->Messages[next].FirstPiece == k; ++next, ++count) {
          if (open) open->Close();
          platform::ConsoleWrite(".");
          open.emplace(BeginMessage(packet_, batch->Messages[next].Start, user_, run_));
        }
        if (k == batch->Pieces.size()) break;
        const BodyPiece& piece = batch->Pieces[k];
        if (open) open->WriteLinePart(std::string_view(piece.Data, piece.Size), piece.Ends);
      }
      if (!batch->Pieces.empty()) LetGo();
      Recycle(std::move(batch));
    }
    if (open) open->Close();
    cutter.join();
    return count;
  }

 private:
  void Cut() {
    batch_ = SpareBatch();
    while (!mailbox_.AtEnd()) {
      const MailHeaders& headers = mailbox_.ReadHeaders();
      if (batch_->Used == batch_->Messages.size()) batch_->Messages.emplace_back();
      StreamedMessage& message = batch_->Messages[batch_->Used++];
      message.Headers = headers;
      message.Envelope = mailbox_.Envelope();
      message.FirstPiece = batch_->Pieces.size();
      std::string_view piece;
      bool ends = false;
      // A read may hand the batch on (BeforeReuse): batch_ is looked at anew.
      while (mailbox_.ReadBody(&piece, &ends)) {
        if (batch_->Pieces.empty()) batch_->FirstGeneration = mailbox_.Generation();
        batch_->Pieces.push_back({piece.data(), piece.size(), ends});
        if (batch_->Pieces.size() >= kStreamBatchPieces) Seal();
      }
      if (batch_->Used >= kStreamBatchMessages) Seal();
    }
    Seal();
    work_.Close();
  }

  // Hands the batch on and starts another.
  void Seal() {
    if (batch_->Used == 0 && batch_->Pieces.empty()) return;
    if (!batch_->Pieces.empty()) {
      std::lock_guard lock(viewed_mutex_);
      viewed_.push_back(batch_->FirstGeneration);
    }
    work_.Put(std::move(batch_), 0);
    batch_ = SpareBatch();
  }

  // The mailbox is about to fill the buffer that held this generation: it
  // waits until no batch not yet written views it. A piece views the bytes
  // of the generation it was read in, and generations only grow, so the
  // oldest batch views the oldest.
  void BeforeReuse(std::uint64_t generation) {
    Seal();
    std::unique_lock lock(viewed_mutex_);
    let_go_.wait(lock, [&] { return viewed_.empty() || viewed_.front() > generation; });
  }

  // The oldest batch that viewed the mailbox's bytes is written.
  void LetGo() {
    {
      std::lock_guard lock(viewed_mutex_);
      viewed_.pop_front();
    }
    let_go_.notify_one();
  }

  std::unique_ptr<StreamBatch> SpareBatch() {
    std::lock_guard lock(spare_mutex_);
    if (spare_.empty()) {
      auto batch = std::make_unique<StreamBatch>();
      batch->Messages.reserve(kStreamBatchMessages);
      batch->Pieces.reserve(kStreamBatchPieces);
      return batch;
    }
    std::unique_ptr<StreamBatch> batch = std::move(spare_.back());
    spare_.pop_back();
    return batch;
  }

  void Recycle(std::unique_ptr<StreamBatch> batch) {
    batch->Used = 0;
    batch->Pieces.clear();
    for (StreamedMessage& message : batch->Messages) {
      TrimHeaderRoom(&message.Headers);
      TrimStartRoom(&message.Start);
    }
    std::lock_guard lock(spare_mutex_);
    spare_.push_back(std::move(batch));
  }

  Mailbox& mailbox_;
  Packet& packet_;
  const UserEntry& user_;
  const ImportRun& run_;
  OrderedWork<StreamBatch> work_;
  std::unique_ptr<StreamBatch> batch_;  // the cutting thread's
  std::mutex spare_mutex_;
  std::vector<std::unique_ptr<StreamBatch>> spare_;
  // The first generation each batch with pieces views, oldest first, until
  // it is written.
  std::mutex viewed_mutex_;
  std::condition_variable let_go_;
  std::deque<std::uint64_t> viewed_;
};

}  // namespace

std::size_t ImportMailbox(Mailbox& mailbox, Packet& packet, const UserEntry& user,
                          const ImportRun& run) {
  if (!run.Config.Charset.empty()) return HeldImport(mailbox, packet, user, run).Run();
  if (run.Workers > 0) return StreamedImport(mailbox, packet, user, run).Run();
  MessageStart start;
  std::size_t count = 0;
  for (; !mailbox.AtEnd(); ++count) ImportMessage(mailbox, packet, user, run, &start);
  return count;
}

int DefaultImportWorkers() {
  // The cutting and writing threads do about a fifth of the work, so each
  // core gets a worker; on one core the work is done by the cutting thread.
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return cores <= 1 ? 0 : std::min(cores, kMaxWorkers);
}

}  // namespace zelta
