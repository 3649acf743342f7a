#include "gateway/import/import_user_mailbox.h"

#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/cp866.h"
#include "common/files.h"
#include "gateway/import/import_journal.h"
#include "gateway/import/import_lines.h"
#include "gateway/import/import_mailbox.h"
#include "gateway/import/import_recovery.h"
#include "gateway/import/mailbox.h"
#include "gateway/import/return_packets.h"
#include "gateway/packets/packet.h"
#include "gateway/run_log.h"
#include "platform/console.h"
#include "platform/file_io.h"
#include "platform/host_path.h"
#include "platform/mailbox_lock.h"
#include "platform/stop_signal.h"

namespace zelta {

using common::operator""_cp866;
using common::ShortString;
using platform::LogPriority;

ShortString MailboxFolder(const ShortString& rmail_path) {
  int cut = 0;
  for (int pos = 1; pos <= static_cast<int>(rmail_path.size()); ++pos) {
    unsigned char c = rmail_path.At(pos);
    if (c == '\\' || c == '/' || c == ':') cut = pos;
  }
  return rmail_path.Copy(1, cut) + "MAIL\\BOXES\\";
}

ShortString MailboxName(const ShortString& mailbox_folder, const UserEntry& user) {
  return mailbox_folder + user.Login;
}

namespace {

// The backup's copy made while the mailbox is imported: on a thread of its
// own (MailboxLock::WriteCopy) where the cores allow, as copying the 200 MB
// benchmark mailbox took about a sixth of a plain import's time on the
// importing thread; else by the mailbox's reader (Written gives the
// outcome). The thread calls nothing of the lock but WriteCopy, so the
// lock's owner may read the descriptor meanwhile and must make no other
// call of the lock before Wait; it is joined at the latest when this goes,
// which must be before the lock is released.
class BackupCopy {
 public:
  BackupCopy() = default;
  ~BackupCopy() { Wait(); }
  BackupCopy(const BackupCopy&) = delete;
  BackupCopy& operator=(const BackupCopy&) = delete;

  void Start(platform::MailboxLock& lock, std::uint64_t size) {
    thread_ = std::thread(
        [this, &lock, size] { error_ = lock.WriteCopy(BackupName(lock.Path()), size); });
    started_ = true;
  }
  void Written(int error) {
    error_ = error;
    started_ = true;
  }
  // The copy's outcome once it has ended; none when none was made.
  std::optional<int> Wait() {
    if (thread_.joinable()) thread_.join();
    return started_ ? std::optional<int>(error_) : std::nullopt;
  }

 private:
  bool started_ = false;
  int error_ = 0;
  std::thread thread_;
};

std::string PacketFailureText(const Packet& packet) {
  if (packet.ErrorCode() == -2)
    return FailureText("Как создать "_cp866, packet.FileName(), packet.ErrorDosError());
  if (packet.ErrorDosError() == 0) return packet.ErrorText();
  return packet.ErrorText() + " (" + platform::DosErrorReason(packet.ErrorDosError()) + ")";
}

// The user's import in hand: the packet being made and what it holds.
class UserImportRun {
 public:
  UserImportRun(const ImportRun& run, const UserEntry& user, RunReport& report)
      : config_(run.Config),
        run_(run),
        user_(user),
        report_(report),
        line_(user.Login.str() + ": ") {}

  UserImport Run(const ShortString& mailbox_name, std::chrono::milliseconds lock_wait) {
    if (run_.Records != nullptr) run_.Records->clear();
    bool have_mailbox = false;
    switch (lock_.Lock(mailbox_name, lock_wait)) {
      case platform::MailboxLock::Outcome::kNoMailbox:
        break;
      case platform::MailboxLock::Outcome::kBusy:
        line_.Fail("ящик занят, пропускаю"_cp866, LogPriority::kWarning);
        report_.Later();
        return UserImport::kDone;
      case platform::MailboxLock::Outcome::kRefused:
        line_.Fail(RefusalText(lock_), LogPriority::kErr);
        report_.NeedsOperator();
        return UserImport::kDone;
      case platform::MailboxLock::Outcome::kLocked:
        // Emptied mailboxes stay in place: one is a mailbox without mail.
        have_mailbox = lock_.Size() > 0;
        if (!have_mailbox) lock_.Unlock();
        break;
    }
    const std::vector<ReturnPacket> returns = FindReturns(config_, user_);
    if (!have_mailbox && returns.empty()) {
      line_.Say("Ничего"_cp866);
      return UserImport::kDone;
    }
    packet_.Create(user_.InFolder, config_.GateAddress, user_.Address);
    if (packet_.Failed()) return Abandon(PacketFailureText(packet_));
    journal_.WorkingPacket = packet_.FileName();
    if (have_mailbox && !ImportMailboxPart()) return outcome_;
    for (const ReturnPacket& returned : returns) {
      if (platform::StopRequested()) return Stopped();
      platform::ConsoleWrite(std::string(returned.Messages, '.'));
      int error = 0;
      if (!CopyReturnMessages(config_, returned, packet_, &error))
        return Abandon(
            FailureText("Как прочитать "_cp866, config_.ReturnsFolder() + returned.Name, error));
      journal_.Returns.push_back(returned.Name);
    }
    if (!packet_.CompleteFile()) return Abandon(PacketFailureText(packet_));
    if (platform::StopRequested()) return Stopped();
    int error = 0;
    if (!WriteImportJournal(config_.ImportJournalFile(), journal_, &error))
      return Unjournal(FailureText("Как записать "_cp866, config_.ImportJournalFile(), error));
    if (!packet_.MakeFinal(&error))
      return Unjournal(FailureText("Как переименовать "_cp866, journal_.WorkingPacket, error));
    LogImported();
    const bool finished = FinishImport(config_, have_mailbox ? &lock_ : nullptr, journal_, line_,
                                       report_, backup_.Wait());
    line_.End();
    return finished ? UserImport::kDone : UserImport::kJournalLeft;
  }

 private:
  // The first N bytes of the locked mailbox into the packet; false when the
  // import ends there (outcome_).
  bool ImportMailboxPart() {
    journal_.Mailbox = lock_.Path();
    journal_.Size = lock_.Size();
    // Only with room for the copy and a packet beside it: on a nearly full
    // disk the packet must come first, as when the copy is made after it,
    // and no room is reserved that the journal may need.
    const bool roomy = lock_.HasRoomBeside(2 * lock_.Size());
    if (roomy && run_.Workers > 0) backup_.Start(lock_, lock_.Size());
    // Plain mail packs to about the mailbox's size (headers shrink, bodies
    // stay as they are).
    if (roomy) packet_.ReserveRoom(lock_.Size());
    // The lock's descriptor was opened for it: the reading starts at byte 0.
    Mailbox mailbox;
    mailbox.Attach(lock_.Descriptor(), lock_.Size());
    // On one core the copy is written from the bytes as they are read: a
    // second read of the file cost a seventh of a plain import.
    const bool copying =
        roomy && run_.Workers == 0 && lock_.StartCopy(BackupName(lock_.Path()), lock_.Size()) == 0;
    if (copying) mailbox.CopyInto(lock_.CopyDescriptor());
    mailbox.SkipLine();
    ImportMailbox(mailbox, packet_, user_, run_);
    messages_end_ = packet_.Stream().Position();
    if (mailbox.Stopped() || platform::StopRequested()) {
      outcome_ = Stopped();
      return false;
    }
    // A file cut shorter under the locks cannot be the one whose size was
    // taken.
    const bool whole = mailbox.BytesRead() == lock_.Size();
    if (mailbox.Failed() || !whole) {
      outcome_ = Abandon(std::string("Что-то случилось с "_cp866) +
                         common::ShownName(lock_.Path()) + " (" +
                         platform::DosErrorReason(mailbox.Failed() ? mailbox.ErrorCode()
                                                                   : platform::kDosAccessDenied) +
                         ")");
      return false;
    }
    journal_.Crc = mailbox.ReadCrc();
    if (copying) backup_.Written(lock_.EndCopy(mailbox.CopyError()));
    return true;
  }

  // The packet is final: its messages are imported, whatever the mailbox's
  // clean-up says next.
  void LogImported() {
    if (run_.Records == nullptr) return;
    const std::string result = "imported into " + platform::ShownPath(packet_.FinalName());
    std::vector<ImportedMessage>& records = *run_.Records;
    for (std::size_t i = 0; i < records.size(); ++i) {
      const std::uint32_t end = i + 1 < records.size() ? records[i + 1].Offset : messages_end_;
      records[i].Record.Bytes = end - records[i].Offset;
      records[i].Record.Result = result;
      LogMessage(LogPriority::kInfo, records[i].Record);
    }
    records.clear();
  }

  // The working packet deleted: the mailbox and the returns stay as they are.
  UserImport Abandon(std::string_view text) {
    line_.Fail(text, LogPriority::kErr);
    DeleteWorkingPacket();
    report_.NeedsOperator();
    return UserImport::kDone;
  }

  // Abandon once the journal may name the working packet: a journal left
  // without its packet would tell the next run that the packet is final, so
  // the journal goes first (or is found never written), and while it stays
  // the packet stays with it for the recovery to delete.
  UserImport Unjournal(std::string_view text) {
    int error = 0;
    if (ClearImportJournal(config_.ImportJournalFile(), &error) || ImportJournalClear(config_))
      return Abandon(text);
    line_.Fail(text, LogPriority::kErr);
    line_.Fail(FailureText("Как записать "_cp866, config_.ImportJournalFile(), error),
               LogPriority::kErr);
    report_.NeedsOperator();
    return UserImport::kJournalLeft;
  }

  UserImport Stopped() {
    line_.Fail("остановлено, ящик не тронут"_cp866, LogPriority::kWarning);
    DeleteWorkingPacket();
    report_.Later();
    return UserImport::kStopped;
  }

  void DeleteWorkingPacket() {
    int error = 0;
    if (!packet_.Discard(&error)) {
      line_.Fail(FailureText("Как удалить "_cp866, packet_.FileName(), error), LogPriority::kErr);
      report_.NeedsOperator();
    }
  }

  const GatewayConfig& config_;
  const ImportRun& run_;
  const UserEntry& user_;
  RunReport& report_;
  ConsoleLine line_;
  platform::MailboxLock lock_;
  BackupCopy backup_;  // after lock_: joined before the lock goes
  Packet packet_;
  ImportJournal journal_;
  UserImport outcome_ = UserImport::kDone;
  std::uint32_t messages_end_ = 0;  // where the mailbox's messages end in the packet
};

}  // namespace

UserImport ImportUserMailbox(const ImportRun& run, const UserEntry& user,
                             const ShortString& mailbox_folder, RunReport& report,
                             std::chrono::milliseconds lock_wait) {
  platform::ConsoleWrite("  " + user.Login + ": ");
  platform::ConsoleFlush();
  return UserImportRun(run, user, report).Run(MailboxName(mailbox_folder, user), lock_wait);
}

}  // namespace zelta
