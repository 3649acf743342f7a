// FidoNet addresses: zone:net/node.point.
#ifndef COMMON_FIDO_ADDRESS_H_
#define COMMON_FIDO_ADDRESS_H_

#include <cstdint>

#include "common/failure.h"
#include "common/short_string.h"

namespace common {

struct FidoAddress {
  std::uint16_t Zone = 0;
  std::uint16_t Net = 0;
  std::uint16_t Node = 0;
  std::uint16_t Point = 0;

  friend bool operator==(const FidoAddress&, const FidoAddress&) = default;
};

// Four numbers separated by runs of ':', '/' and '.'; false when a part is
// missing or not a number (fields read so far are set). Numbers are taken
// modulo 65536.
bool TryParseFidoAddress(const ShortString& text, FidoAddress* address);
// The same, the failure "Странное число" when the text is no address.
bool ParseFidoAddress(const ShortString& text, FidoAddress* address, Failure* failure);
// "2:463/12.0": the point is always written. Safe on any thread.
ShortString FidoAddressToText(const FidoAddress& address);

}  // namespace common

#endif  // COMMON_FIDO_ADDRESS_H_
