// One user's mailbox and returned messages imported into one new packet for
// the user's tosser, exactly once (the steps in import_recovery.h).
#ifndef GATEWAY_IMPORT_IMPORT_USER_MAILBOX_H_
#define GATEWAY_IMPORT_IMPORT_USER_MAILBOX_H_

#include <chrono>

#include "common/short_string.h"
#include "gateway/gateway_config.h"
#include "gateway/import/import_message.h"
#include "gateway/run_report.h"

namespace zelta {

// The mail program's folder (RmailPath up to its last "\", "/" or ":")
// followed by "MAIL\BOXES\".
common::ShortString MailboxFolder(const common::ShortString& rmail_path);

// The user's mailbox in the mailbox folder.
common::ShortString MailboxName(const common::ShortString& mailbox_folder, const UserEntry& user);

// How long a run waits for a mailbox held by someone else.
inline constexpr std::chrono::milliseconds kMailboxLockWait = std::chrono::seconds(60);

enum class UserImport {
  kDone,         // imported, or failed alone: the next user may follow
  kStopped,      // a stop was asked for: abandoned, nothing changed
  kJournalLeft,  // the journal stays for the next run: no other import now
};

// Prints the user's console line. Without mail (no mailbox or an empty one)
// and returns: "Ничего", nothing made. A mailbox whose locks are not had in
// lock_wait is left for the next run (report.Later), and so is one
// refused (report.NeedsOperator); the user's returns then wait with it.
// Otherwise the mailbox's first Size() bytes, then the returns' messages go
// into a packet in InFolder; once it is final ".pkt" the mailbox's backup
// (login + ".BAK") is a copy of what was taken, which then leaves the
// mailbox. Any failure before that deletes the working packet and leaves the
// mailbox and the returns as they were.
UserImport ImportUserMailbox(const ImportRun& run, const UserEntry& user,
                             const common::ShortString& mailbox_folder, RunReport& report,
                             std::chrono::milliseconds lock_wait = kMailboxLockWait);

}  // namespace zelta

#endif  // GATEWAY_IMPORT_IMPORT_USER_MAILBOX_H_
