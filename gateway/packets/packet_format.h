// The byte layout of a packet file, named once for reader and writer.
//
//   packet    := header(58) message* end-marker(2 zero bytes)
//   message   := message-header(14) date NUL to NUL from NUL subject NUL text NUL
//
// Packet header (all words 16-bit little-endian unless marked 8):
//    0 orig node       2 dest node       4 year            6 month (0 = Jan)
//    8 day            10 hour           12 minute         14 second
//   16 baud           18 packet type    20 orig net       22 dest net
//   24 product code(8) 25 serial/major revision(8)        26 password(8 bytes)
//   34 orig zone      36 dest zone      38 aux net        40 capability copy
//   42 product code high(8) 43 minor revision(8)          44 capability word
//   46 orig zone ext  48 dest zone ext  50 orig point     52 dest point
//   54 product data 1 56 product data 2
//
// Message header:
//    0 message type    2 orig node       4 dest node       6 orig net
//    8 dest net       10 attribute      12 cost
#ifndef GATEWAY_PACKETS_PACKET_FORMAT_H_
#define GATEWAY_PACKETS_PACKET_FORMAT_H_

#include <array>
#include <cstddef>
#include <cstdint>

namespace zelta {

inline constexpr std::size_t kPacketHeaderSize = 58;
inline constexpr std::size_t kEndMarkerSize = 2;
inline constexpr std::size_t kPasswordSize = 8;

inline constexpr std::size_t kPhOrigNode = 0;
inline constexpr std::size_t kPhDestNode = 2;
inline constexpr std::size_t kPhYear = 4;
inline constexpr std::size_t kPhMonth = 6;
inline constexpr std::size_t kPhDay = 8;
inline constexpr std::size_t kPhHour = 10;
inline constexpr std::size_t kPhMinute = 12;
inline constexpr std::size_t kPhSecond = 14;
inline constexpr std::size_t kPhBaud = 16;
inline constexpr std::size_t kPhPacketType = 18;
inline constexpr std::size_t kPhOrigNet = 20;
inline constexpr std::size_t kPhDestNet = 22;
inline constexpr std::size_t kPhProductCode = 24;
inline constexpr std::size_t kPhSerialNumber = 25;
inline constexpr std::size_t kPhPassword = 26;
inline constexpr std::size_t kPhOrigZone = 34;
inline constexpr std::size_t kPhDestZone = 36;
inline constexpr std::size_t kPhAuxNet = 38;
inline constexpr std::size_t kPhCapabilityCopy = 40;
inline constexpr std::size_t kPhProductCodeHigh = 42;
inline constexpr std::size_t kPhMinorRevision = 43;
inline constexpr std::size_t kPhCapability = 44;
inline constexpr std::size_t kPhOrigZoneExt = 46;
inline constexpr std::size_t kPhDestZoneExt = 48;
inline constexpr std::size_t kPhOrigPoint = 50;
inline constexpr std::size_t kPhDestPoint = 52;
inline constexpr std::size_t kPhProductData1 = 54;
inline constexpr std::size_t kPhProductData2 = 56;

// Values that every packet of ours carries.
inline constexpr std::uint16_t kPacketType = 2;
inline constexpr std::uint8_t kOurSerialNumber = 1;
inline constexpr std::uint16_t kOurProductData1 = 0xB2A1;
inline constexpr std::uint16_t kOurProductData2 = 1;

inline constexpr std::size_t kMessageHeaderSize = 14;
inline constexpr std::size_t kMhMessageType = 0;
inline constexpr std::size_t kMhOrigNode = 2;
inline constexpr std::size_t kMhDestNode = 4;
inline constexpr std::size_t kMhOrigNet = 6;
inline constexpr std::size_t kMhDestNet = 8;
inline constexpr std::size_t kMhAttribute = 10;
inline constexpr std::size_t kMhCost = 12;

inline constexpr std::uint16_t kMessageType = 2;

// Longest to-name and from-name, and longest subject, as written.
inline constexpr std::size_t kMaxNameLength = 35;
inline constexpr std::size_t kMaxSubjectLength = 71;

using PacketHeaderBytes = std::array<std::uint8_t, kPacketHeaderSize>;
using MessageHeaderBytes = std::array<std::uint8_t, kMessageHeaderSize>;

}  // namespace zelta

#endif  // GATEWAY_PACKETS_PACKET_FORMAT_H_
