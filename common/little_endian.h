// The one codec of the 16-bit little-endian words in packets and stored
// messages: written and read byte by byte, whatever the host's byte order.
#ifndef COMMON_LITTLE_ENDIAN_H_
#define COMMON_LITTLE_ENDIAN_H_

#include <cstddef>
#include <cstdint>

namespace common {

// The word at bytes[offset], bytes[offset + 1].
inline std::uint16_t GetWord(const std::uint8_t* bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

inline void PutWord(std::uint8_t* bytes, std::size_t offset, std::uint16_t value) {
  bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace common

#endif  // COMMON_LITTLE_ENDIAN_H_
