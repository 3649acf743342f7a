// One user's mailbox imported into one new packet for the user's tosser.
#ifndef GATEWAY_IMPORT_IMPORT_USER_MAILBOX_H_
#define GATEWAY_IMPORT_IMPORT_USER_MAILBOX_H_

#include "common/short_string.h"
#include "gateway/gateway_config.h"

namespace zelta {

// The mail program's folder (RmailPath up to its last "\", "/" or ":")
// followed by "MAIL\BOXES\".
common::ShortString MailboxFolder(const common::ShortString& rmail_path);

// Prints the user's console line. Without a mailbox: "Ничего", nothing made.
// Otherwise every message goes into a packet in InFolder that becomes ".PKT"
// when complete, and then the mailbox becomes the backup login + ".BAK".
void ImportUserMailbox(const GatewayConfig& config, const UserEntry& user,
                       const common::ShortString& mailbox_folder);

}  // namespace zelta

#endif  // GATEWAY_IMPORT_IMPORT_USER_MAILBOX_H_
