// A FidoNet type-2 packet file (with the zone and point fields of the
// extended layout): created under a ".PPP" working name and renamed to
// ".PKT" when closed, or opened for reading.
#ifndef GATEWAY_PACKETS_PACKET_H_
#define GATEWAY_PACKETS_PACKET_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/checked_stream.h"
#include "common/fido_address.h"
#include "common/short_string.h"
#include "gateway/packets/packet_format.h"
#include "platform/clock.h"

namespace zelta {

// The 58-byte packet header, field by field (layout in packet_format.h).
struct PacketHeader {
  std::uint16_t OrigNode = 0;
  std::uint16_t DestNode = 0;
  std::uint16_t Year = 0;
  std::uint16_t Month = 0;  // 0 = January
  std::uint16_t Day = 0;
  std::uint16_t Hour = 0;
  std::uint16_t Minute = 0;
  std::uint16_t Second = 0;
  std::uint16_t Baud = 0;
  std::uint16_t PacketType = 0;
  std::uint16_t OrigNet = 0;
  std::uint16_t DestNet = 0;
  std::uint8_t ProductCode = 0;
  std::uint8_t SerialNumber = 0;
  std::uint8_t Password[8] = {};
  std::uint16_t OrigZone = 0;
  std::uint16_t DestZone = 0;
  std::uint16_t AuxNet = 0;
  std::uint16_t CapabilityCopy = 0;
  std::uint8_t ProductCodeHigh = 0;
  std::uint8_t MinorRevision = 0;
  std::uint16_t Capability = 0;
  std::uint16_t OrigZoneExt = 0;
  std::uint16_t DestZoneExt = 0;
  std::uint16_t OrigPoint = 0;
  std::uint16_t DestPoint = 0;
  std::uint16_t ProductData1 = 0;
  std::uint16_t ProductData2 = 0;

  // The addresses that identify a packet, as tossers read them: the plain
  // layout (zones at 34 and 36, or at 46 and 48 when those are empty), the
  // FSC-0039 type 2+ layout (zones at 46 and 48, a valid capability word)
  // and the FSC-0048 one (a point's net in AuxNet); points at 50 and 52.
  common::FidoAddress Origin() const;
  common::FidoAddress Destination() const;
};

// The header that Packet::Create writes for a packet made at that clock reading.
PacketHeader BuildPacketHeader(const common::FidoAddress& origin,
                               const common::FidoAddress& destination,
                               const platform::ClockReading& now);
PacketHeaderBytes EncodePacketHeader(const PacketHeader& header);
PacketHeader DecodePacketHeader(const PacketHeaderBytes& bytes);

class Packet {
 public:
  enum class Mode { kClosed, kWrite, kRead };

  Packet() = default;
  ~Packet();
  Packet(const Packet&) = delete;
  Packet& operator=(const Packet&) = delete;

  // Creates folder + 8 hex digits + ".ppp" exclusively (a base name for which
  // neither the ".ppp" nor the ".PKT" entry exists; mode 0600), locks it
  // until Close, and writes the header.
  void Create(std::string_view folder, const common::FidoAddress& origin,
              const common::FidoAddress& destination);
  // Write mode: room for a packet of about bytes is reserved on the disk
  // (common::CheckedStream::ReserveRoom); what is left over goes at close.
  void ReserveRoom(std::uint64_t bytes);
  // Opens an existing packet for reading and reads its header; the name may
  // be of any length.
  void Open(std::string_view file_name);
  // Write mode: end marker, close, rename to ".PKT"; returns false when the
  // file failed or the rename did (the packet then stays under its working
  // name, for the caller to delete; Failed tells which).
  // Read mode: closes the file if still open; returns true.
  bool Close();
  // Close of write mode in two steps, for a caller that notes the complete
  // file before it is visible: CompleteFile writes the end marker and closes
  // (false when the file failed), MakeFinal renames it to ".PKT" (false
  // with *dos_error set; the working file then stays).
  bool CompleteFile();
  bool MakeFinal(int* dos_error);
  // Write mode: the working file is closed and deleted, the packet left
  // unmade. False with *dos_error when the deletion failed.
  bool Discard(int* dos_error);

  Mode OpenMode() const { return mode_; }
  const PacketHeader& Header() const { return header_; }
  // True once the file failed to open, read or write (the stream's first
  // failure; from then on reads give nothing and writes are dropped);
  // ErrorText is its message. Kept after the file is closed.
  bool Failed() const { return !error_text_.empty() || (stream_ && stream_->Failed()); }
  std::string ErrorText() const;
  // The DOS error behind the failure (a short write counts as a full disk),
  // 0 when it has none.
  int ErrorDosError() const;
  // The stream's failure code (common::CheckedStream), 0 when none.
  int ErrorCode() const;
  // The name given to Create (working name) or Open.
  const std::string& FileName() const { return file_name_; }
  // The ".PKT" name that Close gives a created packet.
  std::string FinalName() const;

  // For the message layer.
  common::CheckedStream& Stream() { return *stream_; }
  bool IsFileOpen() const { return stream_.has_value(); }
  void CloseFile();

 private:
  Mode mode_ = Mode::kClosed;
  PacketHeader header_;
  std::string file_name_;
  std::optional<common::CheckedStream> stream_;
  int lock_fd_ = -1;        // held on the working name while it is written
  std::string error_text_;  // a failure of a stream no longer open
  int error_code_ = 0;      // and its code
  int error_dos_ = 0;       // and its DOS error
};

}  // namespace zelta

#endif  // GATEWAY_PACKETS_PACKET_H_
