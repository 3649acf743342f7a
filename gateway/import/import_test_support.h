// For the import's tests: packets taken apart byte by byte, independent of
// the packet reader, so that what the import wrote is seen as a tosser sees it.
#ifndef GATEWAY_IMPORT_IMPORT_TEST_SUPPORT_H_
#define GATEWAY_IMPORT_IMPORT_TEST_SUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zelta::testing {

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

inline std::uint16_t WordAt(const std::string& bytes, std::size_t offset) {
  if (offset + 2 > bytes.size()) return 0;
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                                    static_cast<unsigned char>(bytes[offset + 1]) << 8);
}

// Takes bytes up to the next NUL; false when there is none.
inline bool TakeString(const std::string& bytes, std::size_t* at, std::string* out) {
  std::size_t nul = bytes.find('\0', *at);
  if (nul == std::string::npos) return false;
  *out = bytes.substr(*at, nul - *at);
  *at = nul + 1;
  return true;
}

inline std::vector<std::string> SplitAtCr(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t cr = text.find('\r'); cr != std::string::npos; cr = text.find('\r', start)) {
    lines.push_back(text.substr(start, cr - start));
    start = cr + 1;
  }
  lines.push_back(text.substr(start));
  return lines;
}

inline ParsedPacket ParsePacket(const std::string& bytes) {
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

}  // namespace zelta::testing

#endif  // GATEWAY_IMPORT_IMPORT_TEST_SUPPORT_H_
