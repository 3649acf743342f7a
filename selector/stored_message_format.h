// The stored message of a FidoNet mail folder (N.MSG): a 190-byte header,
// then the text, lines ending in CR, ended by a NUL byte. Numbers are
// unsigned 16-bit little-endian.
//
//   0  from-name (36)     36  to-name (36)      72  subject (72)
//   144 date text (20)    164 times read        166 destination node
//   168 origin node       170 cost              172 origin net
//   174 destination net   176 reserved (8)      184 reply-to
//   186 attribute word    188 next reply        190 text
#ifndef SELECTOR_STORED_MESSAGE_FORMAT_H_
#define SELECTOR_STORED_MESSAGE_FORMAT_H_

#include <cstddef>
#include <cstdint>

namespace vornik::stored_message {

inline constexpr std::size_t kFromNameOffset = 0;
inline constexpr std::size_t kNameSize = 36;
inline constexpr std::size_t kToNameOffset = 36;
inline constexpr std::size_t kSubjectOffset = 72;
inline constexpr std::size_t kSubjectSize = 72;
inline constexpr std::size_t kDateOffset = 144;
inline constexpr std::size_t kDateSize = 20;
inline constexpr std::size_t kTimesReadOffset = 164;
inline constexpr std::size_t kDestNodeOffset = 166;
inline constexpr std::size_t kOrigNodeOffset = 168;
inline constexpr std::size_t kCostOffset = 170;
inline constexpr std::size_t kOrigNetOffset = 172;
inline constexpr std::size_t kDestNetOffset = 174;
inline constexpr std::size_t kReservedOffset = 176;
inline constexpr std::size_t kReservedSize = 8;
inline constexpr std::size_t kReplyToOffset = 184;
inline constexpr std::size_t kAttributeOffset = 186;
inline constexpr std::size_t kNextReplyOffset = 188;
inline constexpr std::size_t kHeaderSize = 190;

// The date text as the request writes it: "dd Mon yy", two blanks, "hh:mm:ss".
inline constexpr std::size_t kDayMonthYearSize = 9;
inline constexpr std::size_t kTimeOffset = kDateOffset + kDayMonthYearSize + 2;
inline constexpr std::size_t kTimeSize = 8;

inline constexpr std::uint16_t kAttrSent = 0x0008;
inline constexpr std::uint16_t kAttrLocal = 0x0100;

}  // namespace vornik::stored_message

#endif  // SELECTOR_STORED_MESSAGE_FORMAT_H_
