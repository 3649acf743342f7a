// A message imported with a CHARSET: its header values and body read in the
// mail's character sets (MIME decoded) and turned into CP866 before anything
// uses them. Such a message is cut from the mailbox by the thread that reads
// it, converted in any thread, and written by the reading thread again.
#ifndef GATEWAY_IMPORT_MAIL_CHARSET_H_
#define GATEWAY_IMPORT_MAIL_CHARSET_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "common/short_string.h"
#include "gateway/import/from_header.h"
#include "gateway/import/import_message.h"
#include "gateway/import/mailbox.h"
#include "gateway/mime/mime_body.h"
#include "gateway/packets/packet_message.h"

namespace zelta {

// Header values (To, Subject, Organization) decoded to CP866: encoded
// words and 8-bit sets, as the charset configured reads them.
void DecodeMailHeaders(std::string_view charset, MailHeaders* headers);
// The parts of the From header, taken apart as it came (an encoded word
// cannot hide a "<" or "(" then), decoded the same way.
void DecodeSender(std::string_view charset, Sender* sender);

// Every message imported with a CHARSET says its text is CP866.
void WriteCharsetKludge(PacketMessage& message);

struct ConvertedMessage {
  // As cut from the mailbox.
  MailHeaders Headers;
  common::ShortString Envelope;
  bool UsesMime = false;      // the body needs the MIME parser
  mime::MimeBody Mime;        // and is collected here
  std::string Declared;       // else the set its Content-Type names
  std::string Plain;          // and its lines so far, each ending in LF
  bool PlainEndsLine = true;  // false: the last one goes on
  bool Whole = true;          // false: the rest of the body is in the mailbox
  // As converted.
  MessageStart Start;
  std::string Text;  // CP866 lines, each ending in LF
  bool TextEndsLine = true;

  // The bytes held for the message, about.
  std::size_t HeldBytes() const;
  // Gives up the room a large message left; what typical mail needs is
  // kept for the next message cut into this one.
  void TrimRoom();
};

// A plain body is held up to this size; the rest of it then streams from
// the mailbox when the message is written.
inline constexpr std::size_t kMaxHeldPlainBody = 1024 * 1024;

// Reads the next message of the mailbox into *message, reusing its room: a
// body that needs the MIME parser is collected whole (up to the parser's
// limit), any other up to kMaxHeldPlainBody.
void CutMessage(Mailbox& mailbox, ConvertedMessage* message);
// Works out the message's start and its text: decoded, or converted line by
// line in the set its Content-Type declares, else the configured one. Uses
// only the message, the user and the run: safe beside other threads.
void ConvertMessage(ConvertedMessage& message, const UserEntry& user, const ImportRun& run);
// Writes the converted message into the packet; the rest of a body that was
// not whole comes from the mailbox, converted line by line.
void WriteConvertedMessage(ConvertedMessage& message, Mailbox& mailbox, Packet& packet,
                           const UserEntry& user, const ImportRun& run);

}  // namespace zelta

#endif  // GATEWAY_IMPORT_MAIL_CHARSET_H_
