// One user's mailbox imported into one new packet for the user's tosser.
#ifndef GATEWAY_IMPORT_IMPORT_USER_MAILBOX_H_
#define GATEWAY_IMPORT_IMPORT_USER_MAILBOX_H_

#include "common/short_string.h"
#include "gateway/gateway_config.h"
#include "gateway/import/import_message.h"

namespace zelta {

// The mail program's folder (RmailPath up to its last "\", "/" or ":")
// followed by "MAIL\BOXES\".
common::ShortString MailboxFolder(const common::ShortString& rmail_path);

// The user's mailbox in the mailbox folder.
common::ShortString MailboxName(const common::ShortString& mailbox_folder, const UserEntry& user);

// How long a run waits for a mailbox held by someone else.
inline constexpr int kMailboxLockWaitSeconds = 60;

// Prints the user's console line. Without a mailbox: "Ничего", nothing made;
// one whose lock is not had in lock_wait_seconds is left for the next run.
// Otherwise every message goes into a packet in InFolder that becomes ".PKT"
// when complete, and then the mailbox becomes the backup login + ".BAK".
void ImportUserMailbox(const ImportRun& run, const UserEntry& user,
                       const common::ShortString& mailbox_folder,
                       int lock_wait_seconds = kMailboxLockWaitSeconds);

}  // namespace zelta

#endif  // GATEWAY_IMPORT_IMPORT_USER_MAILBOX_H_
