// TIMEZONE written as a zone name: the names the import reads in Date
// headers, so that one table serves both.
#ifndef GATEWAY_SETUP_ZONE_NAMES_H_
#define GATEWAY_SETUP_ZONE_NAMES_H_

#include <optional>
#include <string_view>

namespace zelta {

// The offset in minutes of a zone name (MSK: 180) or "+hhmm"; nothing for a
// text the import would not take as a zone. Fits GatewayConfig::ZoneReader.
std::optional<int> MailZoneMinutes(std::string_view name);

}  // namespace zelta

#endif  // GATEWAY_SETUP_ZONE_NAMES_H_
