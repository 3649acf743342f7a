// The export of one user: the packets in the user's outbound folder that go
// from the user to the gateway.
#ifndef GATEWAY_EXPORT_EXPORT_USER_PACKETS_H_
#define GATEWAY_EXPORT_EXPORT_USER_PACKETS_H_

#include "gateway/export/export_message.h"
#include "gateway/export/export_progress.h"
#include "gateway/export/hand_to_smtp.h"
#include "gateway/gateway_config.h"
#include "gateway/run_report.h"

namespace zelta {

// Whether the export goes on with the next user.
enum class ExportFlow { kGoOn, kStop };

// Prints the user's progress line and exports every message of every
// matching packet, noting each message taken (handed over, or returned to
// its sender) in progress before the next, so a message is handed over once
// whatever stops the run; the taken messages of the packet in hand are
// skipped. A packet taken whole is deleted, or renamed to ".sent", or kept
// as taken whole in progress. A matching packet that does not read to its
// end is renamed to ".bad"; one that cannot be read is named with the
// reason; entries that are not regular files are left alone. kStop when the
// mail program cannot take mail now, the progress cannot be written or a
// stop was asked for: the message in hand and all after it wait. The
// messages go to the mail program through rmail, or with smtp through that
// session instead.
ExportFlow ExportUserPackets(const GatewayConfig& config, const UserEntry& user,
                             ExportProgress& progress, RunReport& report, RmailHandOver& rmail,
                             SmtpHandOver* smtp = nullptr);

}  // namespace zelta

#endif  // GATEWAY_EXPORT_EXPORT_USER_PACKETS_H_
