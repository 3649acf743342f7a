// The one codec of the little-endian words in packets, stored messages and
// the export's progress: written and read byte by byte, whatever the host's
// byte order.
#ifndef COMMON_LITTLE_ENDIAN_H_
#define COMMON_LITTLE_ENDIAN_H_

#include <cstddef>
#include <cstdint>
#include <span>

namespace common {

// The word at bytes[offset], bytes[offset + 1].
inline std::uint16_t GetWord(const std::uint8_t* bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

inline void PutWord(std::uint8_t* bytes, std::size_t offset, std::uint16_t value) {
  bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

// The 64-bit word at bytes[offset] to bytes[offset + 7].
inline std::uint64_t GetQuad(const std::uint8_t* bytes, std::size_t offset) {
  std::uint64_t value = 0;
  for (std::size_t i = 8; i-- > 0;) value = (value << 8) | bytes[offset + i];
  return value;
}

inline void PutQuad(std::uint8_t* bytes, std::size_t offset, std::uint64_t value) {
  for (std::size_t i = 0; i < 8; ++i)
    bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A word of a header struct and its offset in the bytes: one table of them
// serves the encoder and the decoder, so each offset meets its field once.
template <typename Header>
struct WordField {
  std::size_t Offset;
  std::uint16_t Header::*Member;
};

template <typename Header>
void PutWords(std::uint8_t* bytes, const Header& header,
              std::span<const WordField<Header>> fields) {
  for (const WordField<Header>& f : fields) PutWord(bytes, f.Offset, header.*f.Member);
}

template <typename Header>
void GetWords(const std::uint8_t* bytes, Header* header,
              std::span<const WordField<Header>> fields) {
  for (const WordField<Header>& f : fields) header->*f.Member = GetWord(bytes, f.Offset);
}

}  // namespace common

#endif  // COMMON_LITTLE_ENDIAN_H_
