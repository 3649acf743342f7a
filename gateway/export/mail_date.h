// The Date: header of an exported message, from the FidoNet date text.
#ifndef GATEWAY_EXPORT_MAIL_DATE_H_
#define GATEWAY_EXPORT_MAIL_DATE_H_

#include <optional>
#include <string>
#include <string_view>

#include "common/calendar.h"
#include "gateway/packets/packet.h"
#include "platform/clock.h"

namespace zelta {

using common::CalendarTime;

// A FidoNet date text in either form: "DD Mon YY  HH:MM:SS" or the SEAdog
// "Www DD Mon YY HH:MM" (years 00-79 are 20xx), names in any letter case. Nothing when the text
// reads as neither or names a day or time that does not exist.
std::optional<CalendarTime> ParseFidoDate(std::string_view text);
// The creation time in a packet header, when it is a real one.
std::optional<CalendarTime> PacketDate(const PacketHeader& header);

// The zone of a TZUTC kludge value ("0300", "-0500", also with the "+"
// that some writers put) as "+0300"; nothing for any other value.
std::optional<std::string> ZoneOfTzutc(std::string_view value);
// The Date zone of a message: its TZUTC value when that reads, else the
// TIMEZONE offset, else "-0000" (RFC 5322: the local zone is not known).
std::string MailZone(std::string_view tzutc, std::string_view time_zone);

// "Www, DD Mon YYYY HH:MM:SS " + zone: the date text when it reads, else the
// packet's date, else now.
std::string DateHeaderText(std::string_view fido_date, const PacketHeader& packet,
                           const platform::ClockReading& now, std::string_view zone);

}  // namespace zelta

#endif  // GATEWAY_EXPORT_MAIL_DATE_H_
