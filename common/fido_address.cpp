#include "common/fido_address.h"

#include <cstdio>

#include "common/cp866.h"
#include "common/text.h"

namespace common {
namespace {

using common::operator""_cp866;

const DelimSet kAddressDelims = {':', '/', '.'};

}  // namespace

bool TryParseFidoAddress(const ShortString& text, FidoAddress* address) {
  std::uint16_t* fields[4] = {&address->Zone, &address->Net, &address->Node, &address->Point};
  for (int k = 1; k <= 4; ++k) {
    std::int32_t number = 0;
    if (!ParseLong(NthWord(k, text, kAddressDelims), &number)) return false;
    *fields[k - 1] = static_cast<std::uint16_t>(static_cast<std::uint32_t>(number) & 0xFFFFu);
  }
  return true;
}

bool ParseFidoAddress(const ShortString& text, FidoAddress* address, Failure* failure) {
  if (TryParseFidoAddress(text, address)) return true;
  return Fail(failure, MessageFailure("Странное число"_cp866));
}

// Formatted here rather than through the process-wide capture channel, so
// that any thread may call it.
ShortString FidoAddressToText(const FidoAddress& address) {
  char text[4 * 6];
  const int size =
      std::snprintf(text, sizeof text, "%u:%u/%u.%u", unsigned{address.Zone}, unsigned{address.Net},
                    unsigned{address.Node}, unsigned{address.Point});
  return ShortString(std::string_view(text, static_cast<std::size_t>(size)));
}

}  // namespace common
