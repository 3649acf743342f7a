// The plain import (no CHARSET): bodies go from the mailbox's buffers into
// the packet uncopied, under the rules of import_mailbox.h.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "gateway/import/import_mailbox.h"
#include "gateway/import/import_message.h"
#include "gateway/import/ordered_work.h"
#include "gateway/packets/packet_message.h"
#include "platform/console.h"

namespace zelta {
namespace {

// Without a CHARSET the bodies are not held: the cutting thread hands the
// writer views into the mailbox's own buffers, which it fills again only
// once the writer is past them, and workers work out the messages'
// heads. The 100,000-message plain benchmark import took 0.23 to 0.27 s
// so, against 0.33 to 0.39 s on one thread (runs in turn); holding and
// copying the bodies instead was no faster than one thread. With the
// cutter and the writer on two cores, a second worker bought nothing
// (0.38 to 0.44 s with one, 0.42 to 0.44 s with two) and cost user time.
constexpr std::size_t kStreamBatchMessages = 64;
constexpr std::size_t kStreamBatchPieces = 2048;
constexpr std::size_t kStreamBatches = 8;
constexpr int kMaxHeadWorkers = 2;

int HeadWorkers(const ImportRun& run) { return run.Workers <= 2 ? 1 : kMaxHeadWorkers; }

struct BodyPiece {
  const char* Data;
  std::size_t Size;
  bool Ends;
  bool Lines;  // whole lines (Mailbox::ReadBodyLines)
};

struct PlainMessage {
  MailHeaders Headers;
  common::ShortString Envelope;
  PackedHead Head;
  std::size_t FirstPiece = 0;  // where its body begins in the batch's pieces
};

// Messages begun in the batch, and body pieces in the mailbox's order: those
// before the first message's go on the message begun in a batch before.
struct StreamBatch {
  StreamBatch() {
    Messages.reserve(kStreamBatchMessages);
    Pieces.reserve(kStreamBatchPieces);
  }
  std::vector<PlainMessage> Messages;
  std::size_t Used = 0;
  std::vector<BodyPiece> Pieces;
  std::uint64_t FirstGeneration = 0;  // of the bytes the first piece views
};

class PlainImport {
 public:
  PlainImport(Mailbox& mailbox, Packet& packet, const UserEntry& user, const ImportRun& run)
      : mailbox_(mailbox),
        packet_(packet),
        user_(user),
        run_(run),
        work_(HeadWorkers(run), kStreamBatches, SIZE_MAX, [&user, &run](StreamBatch& batch) {
          for (std::size_t i = 0; i < batch.Used; ++i) {
            PlainMessage& message = batch.Messages[i];
            MakePackedHead(message.Headers, message.Envelope, user, run, &message.Head);
          }
        }) {
    mailbox_.KeepViews([this](std::uint64_t generation) { BeforeReuse(generation); });
  }
  ~PlainImport() { mailbox_.KeepViews(nullptr); }
  PlainImport(const PlainImport&) = delete;
  PlainImport& operator=(const PlainImport&) = delete;

  std::size_t Run() {
    std::thread cutter([this] { Cut(); });
    std::size_t count = 0;
    std::optional<PacketMessage> open;
    PackedHead open_head;  // what EndMessage needs of the open message
    while (std::unique_ptr<StreamBatch> batch = work_.Take()) {
      std::size_t next = 0;  // the next message to begin
      for (std::size_t k = 0; k <= batch->Pieces.size(); ++k) {
        for (; next < batch->Used && batch->Messages[next].FirstPiece == k; ++next, ++count) {
          if (open) EndMessage(*open, open_head);
          platform::ConsoleWriteProgress(".");
          // The head stays for the message's end: its batch is recycled
          // before the next message begins.
          open_head.Origin = batch->Messages[next].Head.Origin;
          open.emplace(BeginMessage(packet_, batch->Messages[next].Head, user_, run_));
        }
        if (k == batch->Pieces.size()) break;
        const BodyPiece& piece = batch->Pieces[k];
        if (open) WriteBodyPiece(*open, {piece.Data, piece.Size}, piece.Ends, piece.Lines);
      }
      if (!batch->Pieces.empty()) LetGo();
      Recycle(std::move(batch));
    }
    if (open) EndMessage(*open, open_head);
    cutter.join();
    return count;
  }

 private:
  void Cut() {
    batch_ = spare_.Take();
    while (!mailbox_.AtEnd()) {
      const MailHeaders& headers = mailbox_.ReadHeaders();
      if (batch_->Used == batch_->Messages.size()) batch_->Messages.emplace_back();
      PlainMessage& message = batch_->Messages[batch_->Used++];
      message.Headers = headers;
      message.Envelope = mailbox_.Envelope();
      message.FirstPiece = batch_->Pieces.size();
      std::string_view piece;
      bool ends = false;
      bool lines = false;
      // A read may hand the batch on (BeforeReuse): batch_ is looked at anew.
      while (mailbox_.ReadBodyLines(&piece, &ends, &lines)) {
        if (batch_->Pieces.empty()) batch_->FirstGeneration = mailbox_.Generation();
        batch_->Pieces.push_back({piece.data(), piece.size(), ends, lines});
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
    batch_ = spare_.Take();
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

  void Recycle(std::unique_ptr<StreamBatch> batch) {
    batch->Used = 0;
    batch->Pieces.clear();
    for (PlainMessage& message : batch->Messages) {
      TrimHeaderRoom(&message.Headers);
      TrimHeadRoom(&message.Head);
    }
    spare_.Give(std::move(batch));
  }

  Mailbox& mailbox_;
  Packet& packet_;
  const UserEntry& user_;
  const ImportRun& run_;
  OrderedWork<StreamBatch> work_;
  std::unique_ptr<StreamBatch> batch_;  // the cutting thread's
  SpareBatches<StreamBatch> spare_;
  // The first generation each batch with pieces views, oldest first, until
  // it is written.
  std::mutex viewed_mutex_;
  std::condition_variable let_go_;
  std::deque<std::uint64_t> viewed_;
};

}  // namespace

std::size_t ImportPlain(Mailbox& mailbox, Packet& packet, const UserEntry& user,
                        const ImportRun& run) {
  return PlainImport(mailbox, packet, user, run).Run();
}

}  // namespace zelta
