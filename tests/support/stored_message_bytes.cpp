#include "tests/support/stored_message_bytes.h"

#include <algorithm>
#include <cstddef>

namespace test_support {
namespace {

void PutField(std::string& header, std::size_t offset, std::size_t size, const std::string& text) {
  header.replace(offset, std::min(text.size(), size - 1), text, 0, size - 1);
}

}  // namespace

std::string StoredMessageBytes(const TestStoredMessage& m) {
  std::string header(190, '\0');
  PutField(header, 0, 36, m.FromName);
  PutField(header, 36, 36, m.ToName);
  PutField(header, 72, 72, m.Subject);
  PutField(header, 144, 20, m.DateTime);
  header[186] = static_cast<char>(m.Attribute & 0xFF);
  header[187] = static_cast<char>(m.Attribute >> 8);
  return header + m.Text;
}

std::string StoredMessage(const std::string& to_name, const std::string& text,
                          std::uint16_t attribute) {
  return StoredMessageBytes({.ToName = to_name, .Attribute = attribute, .Text = text});
}

}  // namespace test_support
