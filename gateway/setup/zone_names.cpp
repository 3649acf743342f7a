#include "gateway/setup/zone_names.h"

#include <string>

#include "common/short_string.h"
#include "gateway/import/mail_date.h"

namespace zelta {

std::optional<int> MailZoneMinutes(std::string_view name) {
  // One word only: a date reader takes what follows its zone as a comment.
  if (name.empty() || name.find_first_of(" \t") != std::string_view::npos) return std::nullopt;
  // Dates also write "+03" and "+03:00"; TIMEZONE takes the one form only.
  if ((name[0] == '+' || name[0] == '-') &&
      (name.size() != 5 || name.find_first_not_of("0123456789", 1) != std::string_view::npos))
    return std::nullopt;
  const std::string date = "1 Jan 2000 12:00:00 " + std::string(name);
  std::optional<HeaderDate> parsed = ParseMailDate(common::ShortString(date));
  if (!parsed) return std::nullopt;
  return parsed->ZoneMinutes;
}

}  // namespace zelta
