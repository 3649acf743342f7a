// The export's hand-over through one SMTP session a run (the SMTP keyword),
// instead of one run of the mail program a message, and what the server's
// replies mean for each message.
#ifndef GATEWAY_EXPORT_HAND_TO_SMTP_H_
#define GATEWAY_EXPORT_HAND_TO_SMTP_H_

#include <string>
#include <string_view>
#include <vector>

#include "gateway/export/export_message.h"
#include "gateway/gateway_config.h"
#include "gateway/packets/packet_message.h"
#include "platform/smtp_session.h"

namespace zelta {

// "SMTP localhost:25", "SMTP [::1]:587": the server as the lines name it.
std::string SmtpServerName(const GatewayConfig& config);

// What one message's delivery means: the answer as the rmail path gives it
// (kHandedOver, kRefused for good, kNotNow), the recipients a return names
// and, for a message some recipients took and others refused for good,
// those that took it.
struct SmtpAnswer {
  RmailAnswer Answer;
  std::vector<std::string> Refused;
  std::vector<std::string> HandedTo;
};

// Sorts the replies to one message sent to recipients: every 2xx handed
// over; a 5xx to MAIL FROM, DATA or the end of the data, or to every RCPT,
// refuses the message for good (RCPT refusals of some recipients refuse
// only those); a 4xx, a lost connection or a time-out keep it for a later
// run; a refusal of the session itself (greeting, EHLO, STARTTLS, AUTH) is
// no fault of the message: it waits, and 5xx there needs the operator.
SmtpAnswer SortDelivery(const platform::SmtpDelivery& delivery,
                        const std::vector<std::string>& recipients, std::string_view server);

// The run's SMTP session. Not safe for concurrent use; the run's main
// thread opens it, exports through it and closes it.
class SmtpHandOver {
 public:
  // Reads the password file and prepares the session (the connection comes
  // with the first message). False with the console line in *failure: the
  // password file is missing, unreadable or open to others, or libcurl
  // cannot be set up; the export then does not start.
  bool Open(const GatewayConfig& config, std::string* failure);
  // As ExportMessage: the message's text in memory, as the work file would
  // hold it, a point, the SMTP transaction. A lost connection before the
  // end of the data is made anew once in a run and the message sent again.
  MessageHandOver Export(const GatewayConfig& config, const UserEntry& user,
                         PacketMessage& message);
  void Close() { session_.Close(); }

 private:
  platform::SmtpSession session_;
  std::string server_;
  bool reconnected_ = false;
};

// zelta --check: connects, says EHLO (STARTTLS and AUTH as configured) and
// NOOP. Empty when the server answered; else the line of the problem.
std::string CheckSmtp(const GatewayConfig& config);

}  // namespace zelta

#endif  // GATEWAY_EXPORT_HAND_TO_SMTP_H_
