#include "gateway/import/import_recovery.h"

#include <string>

#include "common/cp866.h"
#include "common/files.h"
#include "gateway/import/mailbox_crc.h"
#include "platform/file_io.h"

namespace zelta {

using common::operator""_cp866;
using platform::LogPriority;

std::string BackupName(const std::string& mailbox) { return mailbox + ".BAK"; }

bool FinishImport(const GatewayConfig& config, platform::MailboxLock* lock,
                  const ImportJournal& journal, ConsoleLine& line, RunReport& report,
                  std::optional<int> copy_written) {
  if (lock != nullptr) {
    // The packet holds the mail already: a backup that cannot be written is
    // the operator's to mend, but the mail leaves the mailbox all the same.
    int error = !copy_written        ? lock->CopyTo(BackupName(journal.Mailbox), journal.Size)
                : *copy_written == 0 ? lock->KeepCopy()
                                     : *copy_written;
    if (error != 0) {
      line.Fail(FailureText("Как записать "_cp866, BackupName(journal.Mailbox), error),
                LogPriority::kErr);
      report.NeedsOperator();
    }
    error = lock->TakeFront(journal.Size);
    if (error != 0) {
      line.Fail(FailureText("Как очистить "_cp866, journal.Mailbox, error), LogPriority::kErr);
      report.NeedsOperator();
      return false;
    }
  }
  for (const std::string& name : journal.Returns) {
    const std::string path = config.ReturnsFolder() + name;
    int error = 0;
    if (!platform::DeleteFile(path, &error) && error != platform::kDosFileNotFound) {
      line.Fail(FailureText("Как удалить "_cp866, path, error), LogPriority::kErr);
      report.NeedsOperator();
    }
  }
  int error = 0;
  if (!ClearImportJournal(config.ImportJournalFile(), &error)) {
    line.Fail(FailureText("Как записать "_cp866, config.ImportJournalFile(), error),
              LogPriority::kErr);
    report.NeedsOperator();
    return false;
  }
  return true;
}

bool RecoverImport(const GatewayConfig& config, RunReport& report,
                   std::chrono::milliseconds lock_wait) {
  ConsoleLine line(false);
  ImportJournal journal;
  int error = 0;
  switch (ReadImportJournal(config.ImportJournalFile(), &journal, &error)) {
    case JournalState::kEmpty:
      return true;
    case JournalState::kFailed:
      line.Fail(FailureText("Как прочитать "_cp866, config.ImportJournalFile(), error),
                LogPriority::kErr);
      report.NeedsOperator();
      return false;
    case JournalState::kFound:
      break;
  }
  if (common::FileExists(journal.WorkingPacket)) {
    // Never final: nothing else was touched. The journal goes first: left
    // without its packet it would say the packet is final. A packet that
    // cannot be deleted now is a leftover that the import removes later.
    if (!ClearImportJournal(config.ImportJournalFile(), &error)) {
      line.Fail(FailureText("Как записать "_cp866, config.ImportJournalFile(), error),
                LogPriority::kErr);
      report.NeedsOperator();
      return false;
    }
    if (!platform::DeleteFile(journal.WorkingPacket, &error)) {
      line.Fail(FailureText("Как удалить "_cp866, journal.WorkingPacket, error), LogPriority::kErr);
      report.NeedsOperator();
    }
    return true;
  }
  platform::MailboxLock lock;
  bool untaken = false;
  if (!journal.Mailbox.empty()) {
    switch (lock.Lock(journal.Mailbox, lock_wait)) {
      case platform::MailboxLock::Outcome::kNoMailbox:
        break;
      case platform::MailboxLock::Outcome::kBusy:
        line.Fail(std::string("Незаконченный приём ждёт: ящик занят, "_cp866) +
                      common::ShownName(journal.Mailbox),
                  LogPriority::kWarning);
        report.Later();
        return false;
      case platform::MailboxLock::Outcome::kRefused:
        line.Fail(RefusalText(lock), LogPriority::kErr);
        report.NeedsOperator();
        return false;
      case platform::MailboxLock::Outcome::kLocked:
        if (lock.Size() < journal.Size) break;
        std::uint32_t crc = 0;
        if (!CrcOfFront(lock.Descriptor(), journal.Size, &crc, &error)) {
          if (error == 0) {
            report.Later();  // stopped
            return false;
          }
          line.Fail(std::string("Что-то случилось с "_cp866) + common::ShownName(journal.Mailbox) +
                        " (" + platform::DosErrorReason(error) + ")",
                    LogPriority::kErr);
          report.NeedsOperator();
          return false;
        }
        untaken = crc == journal.Crc;
        break;
    }
  }
  return FinishImport(config, untaken ? &lock : nullptr, journal, line, report);
}

bool ImportJournalClear(const GatewayConfig& config) {
  ImportJournal journal;
  int error = 0;
  return ReadImportJournal(config.ImportJournalFile(), &journal, &error) == JournalState::kEmpty;
}

}  // namespace zelta
