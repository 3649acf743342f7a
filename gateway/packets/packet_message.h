// One packed message inside a Packet: written with its fixed header, four
// strings, opening lines and kludges, or read line by line.
#ifndef GATEWAY_PACKETS_PACKET_MESSAGE_H_
#define GATEWAY_PACKETS_PACKET_MESSAGE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/fido_address.h"
#include "common/short_string.h"
#include "gateway/packets/packet.h"
#include "gateway/packets/packet_format.h"

namespace zelta {

struct PackedMessageHeader {
  std::uint16_t MessageType = 0;
  std::uint16_t OrigNode = 0;
  std::uint16_t DestNode = 0;
  std::uint16_t OrigNet = 0;
  std::uint16_t DestNet = 0;
  std::uint16_t Attribute = 0;
  std::uint16_t Cost = 0;
};

MessageHeaderBytes EncodeMessageHeader(const PackedMessageHeader& header);
PackedMessageHeader DecodeMessageHeader(const MessageHeaderBytes& bytes);

// Sets up the source of MSGID serials; called once at program start.
void SeedMessageSerial();

// The identity lines a written message opens with: the MSGID value (empty:
// the origin address and the next serial) and the REPLY value (empty: no
// REPLY line).
struct MessageIdLines {
  common::ShortString Msgid;
  common::ShortString Reply;
};

// What a written message begins with. The texts are views of the caller's
// short strings, which must outlive Create.
struct NewMessage {
  std::string_view AreaTag;   // empty: netmail, no AREA line
  std::string_view BadGroup;  // not empty: bad mail of this group, from BadAddress
  common::FidoAddress BadAddress;
  common::FidoAddress Origin;
  common::FidoAddress Destination;
  std::string_view FromName;
  std::string_view ToName;
  std::string_view Subject;
  std::string_view DateTime;
  std::uint16_t Attribute = 0;
  MessageIdLines Ids;
  // Origin as text, for a MSGID made here: the same in every message of a
  // run, so the caller makes it once; empty: made from Origin.
  std::string_view OriginText;
};

class PacketMessage {
 public:
  // Readers take 0x8D (the capital EN of CP866) as a soft line break: text
  // lines carry it as kSoftBreakStandIn.
  static constexpr std::uint8_t kSoftBreak = 0x8D;
  static constexpr std::uint8_t kSoftBreakStandIn = 0x48;

  // Begins a message in a packet opened for writing.
  static PacketMessage Create(Packet& packet, const NewMessage& message);
  // The next message of a packet opened for reading, or nothing at the end
  // marker (the packet's file is then closed).
  static std::optional<PacketMessage> ReadNext(Packet& packet);

  // Text from outside is made safe here, and only here: a NUL byte (inside
  // a line or one of the four strings of Create) is dropped, as it would end
  // the text or the string early in the file; kSoftBreak is written as
  // kSoftBreakStandIn; a line whose first byte is the kludge mark begins
  // with '@' instead, so that no text line turns into a kludge.
  void WriteLine(const common::ShortString& line);
  // WriteLine for bytes of any length.
  void WriteLineBytes(std::string_view line);
  // A line given in parts: the line goes on until a part that ends it.
  void WriteLinePart(std::string_view part, bool ends);
  // Whole lines, each ending in LF and none holding CR, written as
  // WriteLinePart(line, true) writes each: in one pass where no line needs
  // a NUL dropped or a kludge mark changed.
  void WriteLines(std::string_view lines);
  // The value is written whole, however long.
  void WriteKludgeValue(std::string_view name, std::string_view value);
  void PutChar(std::uint8_t c);
  // Write mode: the last text line that was not empty is an origin line
  // (FTS-0004: " * Origin: ").
  bool EndsWithOrigin() const { return ends_with_origin_; }

  // The next text line, whole, up to the CR or NUL that ends it; LastChar()
  // is then that byte: NUL after the last line.
  void ReadWholeLine(std::string* line);
  // ReadWholeLine cut to a short string's 255 bytes.
  common::ShortString ReadLine();
  std::uint8_t LastChar() const { return last_char_; }

  // Write mode: ends the text with NUL. Read mode: nothing.
  void Close();

  const PackedMessageHeader& Header() const { return header_; }
  const common::ShortString& DateTime() const { return date_time_; }
  const common::ShortString& ToName() const { return to_name_; }
  const common::ShortString& FromName() const { return from_name_; }
  const common::ShortString& Subject() const { return subject_; }
  // The packet the message is read from or written to.
  const Packet& OwningPacket() const { return *packet_; }

 private:
  explicit PacketMessage(Packet* packet) : packet_(packet) {}
  void WriteString(std::string_view text, std::size_t max_length);
  void WriteLinesOneByOne(std::string_view lines);

  Packet* packet_;
  PackedMessageHeader header_;
  std::uint8_t last_char_ = 0;
  bool at_line_start_ = true;  // nothing of the current text line written yet
  bool ends_with_origin_ = false;
  common::ShortString date_time_;
  common::ShortString to_name_;
  common::ShortString from_name_;
  common::ShortString subject_;
  std::string line_;  // ReadLine's buffer, kept to save allocations
};

}  // namespace zelta

#endif  // GATEWAY_PACKETS_PACKET_MESSAGE_H_
