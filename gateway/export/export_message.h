// One packed message turned into an RFC 5322 work file and handed to the
// mail program.
#ifndef GATEWAY_EXPORT_EXPORT_MESSAGE_H_
#define GATEWAY_EXPORT_EXPORT_MESSAGE_H_

#include <string>
#include <vector>

#include "common/text_file.h"
#include "gateway/export/file_attach.h"
#include "gateway/export/hand_to_rmail.h"
#include "gateway/export/mail_address.h"
#include "gateway/gateway_config.h"
#include "gateway/packets/packet_message.h"
#include "gateway/run_log.h"

namespace zelta {

// Reads the message's text to its end and writes the header lines and the
// body into out (lines end with LF). Returns the recipients: those of a TO:
// line, of the to-name, or Server for echomail. CR and LF in values taken
// from the message become blanks. When record is given, its MSGID,
// Message-ID, from, to (or newsgroups) and bytes are those of the mail.
// A file-attach netmail (SendsFiles) becomes a multipart/mixed message with
// its files; when one of them may not be sent, out is left unfinished, the
// text is read to its end and *refusal (when given) says why.
Recipients WriteWorkFile(const GatewayConfig& config, const UserEntry& user, PacketMessage& message,
                         common::TextWriter& out, MessageRecord* record = nullptr,
                         AttachRefusal* refusal = nullptr);

struct MessageHandOver {
  RmailAnswer Answer;
  std::vector<std::string> Recipients;  // as the mail program got them
  // Through SMTP, when some recipients took the message and others refused
  // it for good: those that took it (Recipients are then the refused).
  std::vector<std::string> HandedTo;
  // The work file could not be made (Answer is then kNotNow, its Failure
  // the line naming the file): the message is not to blame for it.
  bool WorkFileFailed = false;
  // A file the message names may not be sent (Answer is then kRefused):
  // the mail program never saw the message.
  bool FileRefused = false;
  // The message as the log names it; Direction and Result are the caller's.
  MessageRecord Record;
};

// Writes the work file in TempDir under a name of its own (created
// exclusively and locked while it exists), prints a point, hands the file
// over with HandToRmail (at most RmailTimeout seconds) and deletes it, so no
// work file outlives the message in any outcome.
MessageHandOver ExportMessage(const GatewayConfig& config, const UserEntry& user,
                              PacketMessage& message);

}  // namespace zelta

#endif  // GATEWAY_EXPORT_EXPORT_MESSAGE_H_
