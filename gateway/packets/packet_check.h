// A look at a whole packet file before any of its messages is used, so that
// a cut or garbled packet is never half exported.
#ifndef GATEWAY_PACKETS_PACKET_CHECK_H_
#define GATEWAY_PACKETS_PACKET_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "gateway/packets/packet.h"

namespace zelta {

struct PacketCheck {
  bool HeaderRead = false;  // the file opened and holds a whole header
  PacketHeader Header;      // valid when HeaderRead
  // Every message reads to its end and the end marker follows: each message
  // has type 2, its four strings end within their longest lengths (date 20,
  // names 36, subject 72, NUL included) and its text ends with NUL.
  bool Whole = false;
  // The DOS error number when the file could not be opened or read, which
  // says nothing of its bytes; 0 otherwise.
  int ReadError = 0;
  std::size_t Messages = 0;  // the messages begun, all of them when Whole
  // When Whole: where the end marker begins (bytes after it are not read).
  std::uint64_t MessagesEnd = 0;
};

// Reads the file once from start to end; never fails the program.
PacketCheck CheckPacket(std::string_view file_name);

}  // namespace zelta

#endif  // GATEWAY_PACKETS_PACKET_CHECK_H_
