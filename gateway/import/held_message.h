// A message of a mailbox imported with a CHARSET, held in memory between the
// thread that cuts it from the mailbox, the one that works out its start and
// converts its text, and the one that writes it into the packet.
#ifndef GATEWAY_IMPORT_HELD_MESSAGE_H_
#define GATEWAY_IMPORT_HELD_MESSAGE_H_

#include <cstddef>
#include <functional>
#include <string>

#include "common/short_string.h"
#include "gateway/gateway_config.h"
#include "gateway/import/import_message.h"
#include "gateway/import/mailbox.h"
#include "gateway/mime/mime_body.h"
#include "gateway/packets/packet.h"

namespace zelta {

struct HeldMessage {
  // As cut from the mailbox.
  MailHeaders Headers;
  common::ShortString Envelope;
  bool UsesMime = false;      // the body needs the MIME parser
  mime::MimeBody Mime;        // and is collected here
  std::string Declared;       // else the set its Content-Type names
  std::string Plain;          // and its lines so far, each ending in LF
  bool PlainEndsLine = true;  // false: the last one goes on
  bool Whole = true;          // false: the rest of the body is in the mailbox
  // As worked out.
  MessageStart Start;
  std::string Text;  // CP866 lines, each ending in LF
  bool TextEndsLine = true;

  // The bytes held for the message, about.
  std::size_t HeldBytes() const;
  // Gives up the room a large message left; what typical mail needs is
  // kept for the next message cut into this one.
  void TrimRoom();
};

// A body is held up to this size; the rest of it then streams from the
// mailbox when the message is written.
inline constexpr std::size_t kMaxHeldBody = 1024 * 1024;

// Reads the next message of the mailbox into *message, reusing its room: a
// body that needs the MIME parser is collected whole (up to the parser's
// limit), any other is held up to kMaxHeldBody. before_large is called once
// a body for the parser costs more than kMaxHeldBody, before it grows on.
void CutMessage(Mailbox& mailbox, HeldMessage* message, const std::function<void()>& before_large);
// Works out the message's start and its text: decoded, or converted line
// by line in the set its Content-Type declares, else the configured one.
// Uses only the message, the user and the run: safe beside other threads.
void WorkOutMessage(HeldMessage& message, const UserEntry& user, const ImportRun& run);
// Writes the message into the packet and "." to the console; the rest of a
// body that was not whole comes from the mailbox, converted line by line.
void WriteHeldMessage(HeldMessage& message, Mailbox& mailbox, Packet& packet, const UserEntry& user,
                      const ImportRun& run);

}  // namespace zelta

#endif  // GATEWAY_IMPORT_HELD_MESSAGE_H_
