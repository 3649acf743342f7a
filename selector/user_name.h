// The user's name as the lists address it: the whole 36-byte to-name field
// of the last list message scanned, bytes after its NUL included.
#ifndef SELECTOR_USER_NAME_H_
#define SELECTOR_USER_NAME_H_

#include <array>
#include <cstdint>
#include <string_view>

#include "selector/stored_message_format.h"

namespace vornik {

struct UserName {
  std::array<std::uint8_t, stored_message::kNameSize> Bytes{};

  // The text before the first NUL byte.
  std::string_view Text() const;
  bool IsEmpty() const { return Bytes[0] == 0; }
};

}  // namespace vornik

#endif  // SELECTOR_USER_NAME_H_
