#include "tests/support/packet_bytes.h"

namespace test_support {
namespace {

// Takes bytes up to the next NUL; false when there is none.
bool TakeString(const std::string& bytes, std::size_t* at, std::string* out) {
  std::size_t nul = bytes.find('\0', *at);
  if (nul == std::string::npos) return false;
  *out = bytes.substr(*at, nul - *at);
  *at = nul + 1;
  return true;
}

std::vector<std::string> SplitAtCr(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t cr = text.find('\r'); cr != std::string::npos; cr = text.find('\r', start)) {
    lines.push_back(text.substr(start, cr - start));
    start = cr + 1;
  }
  lines.push_back(text.substr(start));
  return lines;
}

}  // namespace

void PutWord(std::string& bytes, std::size_t offset, std::uint16_t value) {
  if (bytes.size() < offset + 2) bytes.resize(offset + 2, '\0');
  bytes[offset] = static_cast<char>(value & 0xFF);
  bytes[offset + 1] = static_cast<char>(value >> 8);
}

std::string PacketHeaderBytes(const common::FidoAddress& origin,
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

std::string MessageBytes(const TestMessage& m) {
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

std::string PacketBytes(const common::FidoAddress& origin, const common::FidoAddress& destination,
                        const std::vector<TestMessage>& messages) {
  std::string bytes = PacketHeaderBytes(origin, destination);
  for (const TestMessage& m : messages) bytes += MessageBytes(m);
  bytes += std::string(2, '\0');
  return bytes;
}

std::uint16_t WordAt(const std::string& bytes, std::size_t offset) {
  if (offset + 2 > bytes.size()) return 0;
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                                    static_cast<unsigned char>(bytes[offset + 1]) << 8);
}

ParsedPacket ParsePacket(const std::string& bytes) {
  ParsedPacket packet;
  if (bytes.size() < 58) return packet;
  packet.Header = bytes.substr(0, 58);
  std::size_t at = 58;
  while (at + 2 <= bytes.size() && WordAt(bytes, at) != 0) {
    if (at + 14 > bytes.size()) return packet;
    ParsedMessage m;
    m.Type = WordAt(bytes, at);
    m.OrigNode = WordAt(bytes, at + 2);
    m.DestNode = WordAt(bytes, at + 4);
    m.OrigNet = WordAt(bytes, at + 6);
    m.DestNet = WordAt(bytes, at + 8);
    m.Attribute = WordAt(bytes, at + 10);
    m.Cost = WordAt(bytes, at + 12);
    at += 14;
    std::string text;
    for (std::string* s : {&m.DateTime, &m.ToName, &m.FromName, &m.Subject, &text})
      if (!TakeString(bytes, &at, s)) return packet;
    m.Lines = SplitAtCr(text);
    packet.Messages.push_back(m);
  }
  packet.WellFormed = at + 2 == bytes.size();
  return packet;
}

}  // namespace test_support
