// Exactly once, whenever a run is killed: how an import packet and the mail
// it took change hands, and how the next run finishes or undoes an import
// that a kill cut short.
//
// An import of a user, with the mailbox locked (platform/mailbox_lock.h) and
// its size N taken once all locks are held:
//   1. the mailbox's first N bytes and the user's return packets go into a
//      working packet ".ppp"; nothing else is touched;
//   2. the journal (config.ImportJournalFile()) is written and synced: the
//      mailbox, N, the CRC-32 of those bytes, the ".ppp" name, the returns;
//   3. the ".ppp" is renamed to ".pkt": from here the packet holds the mail;
//   4. the backup is written (a copy of the N bytes), the N bytes are taken
//      out of the mailbox in place, the returns are deleted; with two cores
//      or more, and room for the copy and the packet on the mailbox's file
//      system, the copy is made during 1 into a temporary file beside the
//      backup, renamed here, and removed when the import is undone (one
//      left by a kill is replaced by the next copy);
//   5. the journal is cleared.
// A run killed before 3 leaves the ".ppp" (or no journal at all, or one cut
// short, which reads as none); a run killed after 3 leaves no ".ppp". So
// RecoverImport, at the start of every run, decides by the ".ppp" alone:
//   - it is there: the packet was never final, the mailbox and the returns
//     are as they were: the ".ppp" is deleted;
//   - it is gone: the packet is final. If the mailbox still begins with N
//     bytes of that CRC, step 4 had not taken them (a deliverer only ever
//     appends), so it is done now, under the mailbox locks; otherwise they
//     were taken already. The returns are deleted (again).
// Either way the journal is then cleared. Step 4 and the recovery can both
// be repeated any number of times, so a kill during the recovery is mended
// by the next run. What stays open: a kill while bytes that a writer without
// locks appended during the import are moved to the front (TakeFront) can
// leave some taken mail in the mailbox, to be imported again.
#ifndef GATEWAY_IMPORT_IMPORT_RECOVERY_H_
#define GATEWAY_IMPORT_IMPORT_RECOVERY_H_

#include <chrono>
#include <optional>
#include <string>

#include "gateway/gateway_config.h"
#include "gateway/import/import_journal.h"
#include "gateway/import/import_lines.h"
#include "gateway/import/import_user_mailbox.h"
#include "gateway/run_report.h"
#include "platform/mailbox_lock.h"

namespace zelta {

// The backup of a mailbox (its host path).
std::string BackupName(const std::string& mailbox);

// Step 4 and 5 for a final packet: lock holds the mailbox of the journal
// (nullptr when its N bytes are no longer there to take). copy_written: the
// outcome (0 or the DOS error) of the backup's MailboxLock::WriteCopy made
// already; none: the copy is made here. Prints a line for each failure.
// False when the journal stays for the next run (the mail was not taken
// out, or the journal not cleared): no other import may run then.
bool FinishImport(const GatewayConfig& config, platform::MailboxLock* lock,
                  const ImportJournal& journal, ConsoleLine& line, RunReport& report,
                  std::optional<int> copy_written = std::nullopt);

// Finishes or undoes what the journal holds, printing a line for each
// failure. False when the journal stays (a busy or refused mailbox, a file
// that cannot be read or written): the run's import then waits.
bool RecoverImport(const GatewayConfig& config, RunReport& report,
                   std::chrono::milliseconds lock_wait = kMailboxLockWait);

// True when no journal is left for RecoverImport to finish.
bool ImportJournalClear(const GatewayConfig& config);

}  // namespace zelta

#endif  // GATEWAY_IMPORT_IMPORT_RECOVERY_H_
