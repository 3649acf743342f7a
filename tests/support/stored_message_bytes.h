// Stored messages (N.MSG) as bytes for the tests, made byte by byte and
// independent of the selector's code, as another FidoNet program would
// write them: the 190-byte header, then the text as given.
#ifndef TESTS_SUPPORT_STORED_MESSAGE_BYTES_H_
#define TESTS_SUPPORT_STORED_MESSAGE_BYTES_H_

#include <cstdint>
#include <string>

namespace test_support {

struct TestStoredMessage {
  std::string FromName = "Robot";
  std::string ToName;
  std::string Subject;
  std::string DateTime;
  std::uint16_t Attribute = 0;
  std::string Text;  // raw bytes after the header; no NUL is added
};

// Each header field is cut so that a NUL still ends it: names at 35 bytes
// (offsets 0 and 36), subject at 71 (72), date at 19 (144); the attribute
// word at 186.
std::string StoredMessageBytes(const TestStoredMessage& m);
// A message from "Robot" with only the to-name, attribute and text.
std::string StoredMessage(const std::string& to_name, const std::string& text,
                          std::uint16_t attribute = 0);

}  // namespace test_support

#endif  // TESTS_SUPPORT_STORED_MESSAGE_BYTES_H_
