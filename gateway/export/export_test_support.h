// Packets built byte by byte for the export's tests, independent of the
// packet writer, with the header fields the selection looks at.
#ifndef GATEWAY_EXPORT_EXPORT_TEST_SUPPORT_H_
#define GATEWAY_EXPORT_EXPORT_TEST_SUPPORT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "common/fido_address.h"

namespace zelta::testing {

struct TestMessage {
  std::uint16_t Attribute = 0;
  std::string DateTime = "05 Jan 95  12:00:00";
  std::string ToName = "Gate";
  std::string FromName = "Ivan Petrov";
  std::string Subject = "Hello";
  std::string Text;  // raw text bytes; the terminating NUL is added
};

inline void PutWord(std::string& bytes, std::size_t offset, std::uint16_t value) {
  if (bytes.size() < offset + 2) bytes.resize(offset + 2, '\0');
  bytes[offset] = static_cast<char>(value & 0xFF);
  bytes[offset + 1] = static_cast<char>(value >> 8);
}

// A type-2 packet header: zones at 34/36 and again at 46/48 (the zones the
// export compares), nets at 20/22, nodes at 0/2, points at 50/52.
inline std::string PacketHeaderBytes(const common::FidoAddress& origin,
                                     const common::FidoAddress& destination) {
  std::string h(58, '\0');
  PutWord(h, 0, origin.Node);
  PutWord(h, 2, destination.Node);
  PutWord(h, 18, 2);
  PutWord(h, 20, origin.Net);
  PutWord(h, 22, destination.Net);
  PutWord(h, 34, origin.Zone);
  PutWord(h, 36, destination.Zone);
  PutWord(h, 46, origin.Zone);
  PutWord(h, 48, destination.Zone);
  PutWord(h, 50, origin.Point);
  PutWord(h, 52, destination.Point);
  return h;
}

inline std::string MessageBytes(const TestMessage& m) {
  std::string bytes;
  PutWord(bytes, 0, 2);
  PutWord(bytes, 10, m.Attribute);
  PutWord(bytes, 12, 0);
  for (const std::string* s : {&m.DateTime, &m.ToName, &m.FromName, &m.Subject, &m.Text}) {
    bytes += *s;
    bytes += '\0';
  }
  return bytes;
}

inline std::string PacketBytes(const common::FidoAddress& origin,
                               const common::FidoAddress& destination,
                               const std::vector<TestMessage>& messages) {
  std::string bytes = PacketHeaderBytes(origin, destination);
  for (const TestMessage& m : messages) bytes += MessageBytes(m);
  bytes += std::string(2, '\0');
  return bytes;
}

}  // namespace zelta::testing

#endif  // GATEWAY_EXPORT_EXPORT_TEST_SUPPORT_H_
