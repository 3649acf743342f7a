// Dates of mail headers (RFC 5322 and its older forms) turned into the
// FidoNet date text "DD Mon YY  HH:MM:SS" in the gateway's own zone.
#ifndef GATEWAY_IMPORT_MAIL_DATE_H_
#define GATEWAY_IMPORT_MAIL_DATE_H_

#include <optional>
#include <string_view>

#include "common/calendar.h"
#include "common/short_string.h"

namespace zelta {

// The date and time as the header writes them.
struct HeaderDate : common::CalendarTime {
  // Offset of the header's zone from universal time in minutes; none for a
  // zone the gateway does not know (or a missing one).
  std::optional<int> ZoneMinutes;
};

// Optional weekday, day, month name, year of two to four digits, time with
// or without seconds, zone; anything after the zone is ignored. Nothing when
// the text is no date of that form or names an impossible one.
std::optional<HeaderDate> ParseMailDate(const common::ShortString& text);
// The same, word by word, without the quick reading of the common fixed
// layout "Ddd, DD Mon YYYY HH:MM:SS +ZZZZ" that ParseMailDate tries first.
std::optional<HeaderDate> ParseMailDateWords(const common::ShortString& text);

// ISO 8601: "YYYY-MM-DD", then "T" or a blank, the time with optional
// seconds and fraction, and "Z", "+hh:mm", "+hhmm", "+hh" or a zone name.
std::optional<HeaderDate> ParseIsoDate(std::string_view text);
// The date of an envelope line after "From ": the sender, an optional
// weekday, month, day, time, an optional zone and the year (the form of
// asctime). Its zone is not read: the time is the server's local time.
std::optional<HeaderDate> ParseEnvelopeDate(std::string_view envelope);

// Moves a valid date by minutes, carrying into day, month and year.
void AdjustDateHour(common::CalendarTime* date, int minutes);

// TIMEZONE read as a signed number of hours and minutes (+0300, -0130);
// a text that is not wholly a number counts as 0.
int TimeZoneMinutes(const common::ShortString& time_zone);
// TIMEZONE written as a zone name, read with the table of Date headers: the
// offset in minutes of a zone name (MSK: 180) or "+hhmm"; nothing for a
// text a Date header would not give as a zone. Fits GatewayConfig::ZoneReader.
std::optional<int> MailZoneMinutes(std::string_view name);

// The Fido date text of a Date header: the header's time moved from its own
// zone into the gate's, zone_minutes from universal time (an unknown zone
// leaves it as written); empty when the header is no date. *header_zone,
// when given, gets the header's zone.
common::ShortString FidoDateText(const common::ShortString& header, int zone_minutes,
                                 std::optional<int>* header_zone = nullptr);
// "DD Mon YY  HH:MM:SS" of a valid date.
common::ShortString FidoDateOf(const common::CalendarTime& date);
// The Fido date of a message, never empty: of its Date header, else of its
// envelope line (see ParseEnvelopeDate), else the date that now() reads.
// *header_zone, when given, gets the Date header's zone (none when the
// header gave no date or no known zone).
common::ShortString MessageDateText(const common::ShortString& header,
                                    const common::ShortString& envelope, int zone_minutes,
                                    common::CalendarTime (*now)(),
                                    std::optional<int>* header_zone = nullptr);
// The TZUTC kludge value of a zone: "hhmm", "-hhmm" west of universal time.
common::ShortString TzutcText(int zone_minutes);

}  // namespace zelta

#endif  // GATEWAY_IMPORT_MAIL_DATE_H_
