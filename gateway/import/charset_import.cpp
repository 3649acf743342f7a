// The CHARSET import: messages cut from the mailbox, converted to CP866 on
// workers and written by the caller, under the rules of import_mailbox.h.
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "common/short_string.h"
#include "gateway/import/import_mailbox.h"
#include "gateway/import/import_message.h"
#include "gateway/import/ordered_work.h"
#include "gateway/mime/charset_choice.h"
#include "gateway/mime/mime_body.h"
#include "gateway/packets/packet_message.h"
#include "platform/console.h"

namespace zelta {
namespace {

// Room kept for the next message: what typical mail needs.
constexpr std::size_t kKeptValueRoom = 4 * 1024;
constexpr std::size_t kKeptBodyRoom = 16 * 1024;

mime::MimeHeaders MimeHeadersOf(const MailHeaders& headers) {
  return {headers.MimeVersion, headers.ContentType, headers.ContentTransferEncoding};
}

void WriteText(std::string_view text, bool ends_line, PacketMessage& message) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    message.WriteLinePart(text.substr(0, end), end != std::string_view::npos || ends_line);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
}

void StreamRest(Mailbox& mailbox, const std::string& declared, std::string_view charset,
                PacketMessage& message) {
  std::string converted;
  std::string_view piece;
  bool ends = false;
  while (mailbox.ReadBody(&piece, &ends)) {
    converted.clear();
    mime::AppendAsCp866(piece, declared, charset, &converted);
    message.WriteLinePart(converted, ends);
  }
}

void TrimString(std::string* text, std::size_t kept) {
  if (text->capacity() > kept) std::string().swap(*text);
}

struct CharsetMessage {
  // As cut from the mailbox.
  MailHeaders Headers;
  common::ShortString Envelope;
  bool UsesMime = false;      // the body needs the MIME parser
  mime::MimeBody Mime;        // and is collected here
  std::string Declared;       // else the set its Content-Type names
  std::string Plain;          // and its lines so far, each ending in LF
  bool PlainEndsLine = true;  // false: the last one goes on
  bool Whole = true;          // false: the rest of the body is in the mailbox
  // As worked out.
  PackedHead Head;
  std::string Text;  // CP866 lines, each ending in LF
  bool TextEndsLine = true;

  // The bytes held for the message, about.
  std::size_t HeldBytes() const;
  // Gives up the room a large message left; what typical mail needs is
  // kept for the next message cut into this one.
  void TrimRoom();
};

// A body is held up to this size; the rest of it then streams from the
// mailbox when the message is written.
constexpr std::size_t kMaxHeldBody = 1024 * 1024;

std::size_t CharsetMessage::HeldBytes() const {
  const MailHeaders& h = Headers;
  std::size_t bytes = h.From.size() + h.To.size() + h.Subject.size() + h.Date.size() +
                      h.Organization.size() + h.Newsgroups.size() + h.MessageId.size() +
                      h.InReplyTo.size() + h.References.size() + h.ContentType.size();
  return bytes + Plain.size() + (UsesMime ? Mime.ParseCost() : 0);
}

void CharsetMessage::TrimRoom() {
  TrimHeaderRoom(&Headers);
  TrimHeadRoom(&Head);
  TrimString(&Declared, kKeptValueRoom);
  TrimString(&Plain, kKeptBodyRoom);
  TrimString(&Text, kKeptBodyRoom);
  Mime.TrimRoom(kKeptBodyRoom);
}

// Reads the next message of the mailbox into *message, reusing its room: a
// body that needs the MIME parser is collected whole (up to the parser's
// limit), any other is held up to kMaxHeldBody. before_large is called once
// a body for the parser costs more than kMaxHeldBody, before it grows on.
void CutMessage(Mailbox& mailbox, CharsetMessage* message,
                const std::function<void()>& before_large) {
  message->Headers = mailbox.ReadHeaders();
  message->Envelope = mailbox.Envelope();
  message->Plain.clear();
  message->PlainEndsLine = true;
  message->Whole = true;
  message->UsesMime = false;
  std::string_view piece;
  bool ends = false;
  const mime::MimeHeaders mime_headers = MimeHeadersOf(message->Headers);
  message->UsesMime = mime::NeedsMimeParser(mime_headers);
  if (message->UsesMime) {
    message->Mime.Restart(mime_headers);
    bool large = false;
    while (mailbox.ReadBody(&piece, &ends)) {
      message->Mime.AppendPiece(piece, ends);
      if (large || message->Mime.ParseCost() <= kMaxHeldBody) continue;
      large = true;
      before_large();
    }
    return;
  }
  message->Declared = mime::DeclaredCharset(mime_headers);
  while (mailbox.ReadBody(&piece, &ends)) {
    message->Plain += piece;
    if (ends) message->Plain += '\n';
    message->PlainEndsLine = ends;
    if (message->Plain.size() >= kMaxHeldBody) {
      message->Whole = false;
      return;
    }
  }
}

// Works out the message's head and its text: decoded, or converted line
// by line in the set its Content-Type declares, else the configured one.
// Runs on workers: touches only what import_mailbox.h lets them.
void ConvertMessage(CharsetMessage& message, const UserEntry& user, const ImportRun& run) {
  const std::string_view charset = run.Config.Charset.view();
  MakePackedHead(message.Headers, message.Envelope, user, run, &message.Head);
  message.Text.clear();
  message.TextEndsLine = message.PlainEndsLine;
  if (message.UsesMime) {
    message.Text = message.Mime.TakeCp866(charset, run.Files ? &*run.Files : nullptr);
    message.TextEndsLine = true;
    ReplyToReported(run, message.Mime.ReturnedMessageId(), &message.Head);
  } else {
    mime::AppendLinesAsCp866(message.Plain, message.Declared, charset, &message.Text);
  }
}

// Writes the message into the packet and "." to the console; the rest of a
// body that was not whole comes from the mailbox, converted line by line.
void WriteCharsetMessage(CharsetMessage& message, Mailbox& mailbox, Packet& packet,
                         const UserEntry& user, const ImportRun& run) {
  platform::ConsoleWriteProgress(".");
  PacketMessage written = BeginMessage(packet, message.Head, user, run);
  WriteText(message.Text, message.TextEndsLine, written);
  if (!message.Whole) StreamRest(mailbox, message.Declared, run.Config.Charset.view(), written);
  EndMessage(written, message.Head);
}

// With a CHARSET, three stages: one thread cuts messages from the mailbox,
// workers work out their heads and convert their texts, the calling thread
// writes them. Converting is four fifths of the work of typical 2026 mail:
// six workers made the import of the 100,000-message MIME benchmark mailbox
// 3.3 times as fast (15 cores, both builds run in turn), and cutting in a
// thread of its own took another tenth off. Messages are handed on in
// batches: one at a time, waking a thread for each cost more than the
// threads saved. Batches of 32 messages or 128 KB rather than 16 or 64 KB
// took more than half of the context switches off (30,000 MIME messages on
// two cores: 13,500 to 5,900); 64 or 256 KB were no faster and took an
// import on 15 cores from 14.5 to 18.6 MB.
constexpr std::size_t kBatchMessages = 32;
constexpr std::size_t kBatchBytes = 128 * 1024;
// Batches held between cutting and writing: enough to keep every stage
// busy, few enough that typical mail holds 1.5 MB with two workers.
constexpr std::size_t kHeldPerStage = 2;
constexpr std::size_t kMaxHeldBytes = 4 * 1024 * 1024;

// Messages cut one after another; those past Used keep their room for the
// next cut.
struct Batch {
  Batch() { Messages.reserve(kBatchMessages); }
  std::vector<CharsetMessage> Messages;
  std::size_t Used = 0;
  std::size_t Bytes = 0;
};

class CharsetImport {
 public:
  CharsetImport(Mailbox& mailbox, Packet& packet, const UserEntry& user, const ImportRun& run)
      : mailbox_(mailbox),
        packet_(packet),
        user_(user),
        run_(run),
        work_(run.Workers, kHeldPerStage * static_cast<std::size_t>(run.Workers + 1), kMaxHeldBytes,
              [&user, &run](Batch& batch) {
                for (std::size_t i = 0; i < batch.Used; ++i)
                  ConvertMessage(batch.Messages[i], user, run);
              }) {}

  std::size_t Run() {
    std::thread cutter([this] { Cut(); });
    std::size_t count = 0;
    while (std::unique_ptr<Batch> batch = work_.Take()) {
      for (std::size_t i = 0; i < batch->Used; ++i, ++count) {
        CharsetMessage& message = batch->Messages[i];
        WriteCharsetMessage(message, mailbox_, packet_, user_, run_);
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
      CharsetMessage& message = batch->Messages[batch->Used++];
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

std::size_t ImportWithCharset(Mailbox& mailbox, Packet& packet, const UserEntry& user,
                              const ImportRun& run) {
  return CharsetImport(mailbox, packet, user, run).Run();
}

}  // namespace zelta
