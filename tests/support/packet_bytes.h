// Packets as bytes for the tests, made and taken apart byte by byte,
// independent of the packet code, so that a test sees a packet as another
// FidoNet program would: builders with the header fields the export looks
// at, and a parser of what the import wrote.
#ifndef TESTS_SUPPORT_PACKET_BYTES_H_
#define TESTS_SUPPORT_PACKET_BYTES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/fido_address.h"

namespace test_support {

struct TestMessage {
  std::uint16_t Attribute = 0;
  std::string DateTime = "05 Jan 95  12:00:00";
  std::string ToName = "Gate";
  std::string FromName = "Ivan Petrov";
  std::string Subject = "Hello";
  std::string Text;  // raw text bytes; the terminating NUL is added
};

// The 16-bit little-endian word at offset, the bytes grown to hold it.
void PutWord(std::string& bytes, std::size_t offset, std::uint16_t value);

// A type-2 packet header: zones at 34/36 and again at 46/48 (the zones the
// export compares), nets at 20/22, nodes at 0/2, points at 50/52.
std::string PacketHeaderBytes(const common::FidoAddress& origin,
                              const common::FidoAddress& destination);

// A packed message: type 2, the attribute, cost 0, the strings.
std::string MessageBytes(const TestMessage& m);
// A whole packet: header, messages, end marker.
std::string PacketBytes(const common::FidoAddress& origin, const common::FidoAddress& destination,
                        const std::vector<TestMessage>& messages);

struct ParsedMessage {
  std::uint16_t Type = 0;
  std::uint16_t OrigNode = 0;
  std::uint16_t DestNode = 0;
  std::uint16_t OrigNet = 0;
  std::uint16_t DestNet = 0;
  std::uint16_t Attribute = 0;
  std::uint16_t Cost = 0;
  std::string DateTime;
  std::string ToName;
  std::string FromName;
  std::string Subject;
  std::vector<std::string> Lines;  // the text split at CR; the last one ends at the NUL
};

struct ParsedPacket {
  bool WellFormed = false;  // header, messages, end marker and nothing after it
  std::string Header;       // the 58 header bytes
  std::vector<ParsedMessage> Messages;
};

// The word at offset; 0 past the end.
std::uint16_t WordAt(const std::string& bytes, std::size_t offset);
ParsedPacket ParsePacket(const std::string& bytes);

}  // namespace test_support

#endif  // TESTS_SUPPORT_PACKET_BYTES_H_
