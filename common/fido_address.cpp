#include "common/fido_address.h"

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

ShortString FidoAddressToText(const FidoAddress& address) {
  CaptureWrite(static_cast<std::int32_t>(address.Zone));
  CaptureWrite(":");
  CaptureWrite(static_cast<std::int32_t>(address.Net));
  CaptureWrite("/");
  CaptureWrite(static_cast<std::int32_t>(address.Node));
  CaptureWrite(".");
  CaptureWrite(static_cast<std::int32_t>(address.Point));
  return TakeCaptured();
}

}  // namespace common
