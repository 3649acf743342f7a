// One message of a mailbox turned into one packed message: netmail, server
// mail, echomail of the newsgroup's area, or bad mail.
#ifndef GATEWAY_IMPORT_IMPORT_MESSAGE_H_
#define GATEWAY_IMPORT_IMPORT_MESSAGE_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/short_string.h"
#include "gateway/gateway_config.h"
#include "gateway/import/mailbox.h"
#include "gateway/mime/mime_body.h"
#include "gateway/packets/packet.h"
#include "gateway/packets/packet_message.h"
#include "gateway/run_log.h"

namespace zelta {

// Where a news article goes: the tag of the area of its first group that has
// one (BadMailTag when none has), and its first group as upper-cased.
struct NewsArea {
  common::ShortString Tag;
  common::ShortString FirstGroup;
};
NewsArea FindNewsArea(const GatewayConfig& config, std::string_view newsgroups);

// A message begun in the packet, for the log once the packet is final.
struct ImportedMessage {
  MessageRecord Record;
  std::uint32_t Offset = 0;  // where it begins in the packet
};

// What every message of one run shares, made once from the configuration,
// which must outlive it.
struct ImportRun {
  explicit ImportRun(const GatewayConfig& config);

  const GatewayConfig& Config;
  common::ShortString GateAddressText;  // the origin of the MSGIDs made
  common::ShortString ReplyTo;          // the REPLYTO value: address and GateName
  std::string OriginAddress;            // " (" GateAddress ")" of origin lines
  int ZoneMinutes = 0;                  // TimeZone in minutes
  // Where attachments are saved: with a CHARSET and a FILES folder only.
  std::optional<mime::AttachmentFiles> Files;
  // The CHARSET import's workers (import_mailbox.h has the threads' rules);
  // 0: its cutter converts. Without a CHARSET, more than 0 gives the plain
  // import its two workers, 0 imports all in the caller's thread.
  int Workers = 0;
  // When set, each message begun in a packet is added here (on the thread
  // writing the packet); the caller owns and empties it.
  std::vector<ImportedMessage>* Records = nullptr;
};

// What a packed message begins with, worked out from the headers of a mail
// message: its fields, identity lines and kludge values.
struct PackedHead {
  common::ShortString AreaTag;   // empty for netmail
  common::ShortString BadGroup;  // empty unless bad mail
  common::ShortString FromName;
  common::ShortString ToName;
  common::ShortString Subject;
  common::ShortString DateTime;
  common::ShortString Tzutc;  // the Date header's zone; empty: no kludge
  MessageIdLines Ids;
  std::string ReplyAddress;
  std::string RfcFrom;
  std::string Organization;  // empty: no kludge
  std::string LongSubject;   // the subject whole when the field cuts it
  std::string Newsgroups;    // when the article went to more than one
  std::string Origin;        // the origin line of an article; empty: none
  MessageRecord Logged;      // only when ImportRun::Records is set
};

// Gives up the room of values past what typical mail needs.
void TrimHeadRoom(PackedHead* start);

// Makes *start the start of the message whose headers and envelope line
// these are, for the user, in the room of the start before; with a CHARSET
// the header values are decoded first.
void MakePackedHead(const MailHeaders& headers, const common::ShortString& envelope,
                    const UserEntry& user, const ImportRun& run, PackedHead* start);
// A delivery report on a message of ours (its Message-ID one the export
// made from a MSGID) becomes a reply to that message.
void ReplyToReported(const ImportRun& run, std::string_view returned_id, PackedHead* start);
// Begins the message in the packet (open for writing), from GateAddress to
// the user, and adds it to run.Records when set.
PacketMessage BeginMessage(Packet& packet, const PackedHead& start, const UserEntry& user,
                           const ImportRun& run);

// Ends the message begun with BeginMessage: an article whose text does not
// end with an origin line gets a tear line and the start's origin line.
void EndMessage(PacketMessage& message, const PackedHead& start);
// Writes a body piece as Mailbox::ReadBodyLines gave it: a run of whole
// lines when lines is set, else a piece of one line.
void WriteBodyPiece(PacketMessage& message, std::string_view piece, bool ends, bool lines);

// Reads the next message of the mailbox and writes it into the packet (open
// for writing), its body as it came (no CHARSET); writes "." to the console.
// *start is room kept from one message to the next.
void ImportMessage(Mailbox& mailbox, Packet& packet, const UserEntry& user, const ImportRun& run,
                   PackedHead* start);

}  // namespace zelta

#endif  // GATEWAY_IMPORT_IMPORT_MESSAGE_H_
