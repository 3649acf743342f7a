#include "gateway/export/hand_to_smtp.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/cp866.h"
#include "common/files.h"
#include "common/text.h"
#include "common/text_file.h"
#include "platform/console.h"
#include "platform/host_path.h"
#include "platform/secret_file.h"

namespace zelta {
namespace {

using common::operator""_cp866;

// clang 14 cannot build a std::string straight from the literal operator.
constexpr std::string_view kSentThrough = "Как отправить через "_cp866;
constexpr std::string_view kStopped = "прервана: запрошена остановка"_cp866;
constexpr std::string_view kCannotRead = "Как прочитать "_cp866;
constexpr std::string_view kPasswordFile = "Файл пароля "_cp866;
constexpr std::string_view kTooOpen = " доступен не только владельцу"_cp866;
constexpr std::string_view kNoAddress = "адрес нельзя передать по SMTP"_cp866;
constexpr std::string_view kNoRecipient = "нет адресата"_cp866;
constexpr std::string_view kCannotStart = "libcurl не запускается"_cp866;

// Bytes the command line "RCPT TO:<...>" can carry as they are.
bool IsSendable(std::string_view address) {
  if (address.empty()) return false;
  for (char c : address) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7f || c == '<' || c == '>') return false;
  }
  return true;
}

std::string ReplyText(const platform::SmtpReply& reply) {
  std::string text = common::LongToText(reply.Code).str();
  if (!reply.Text.empty()) text += " " + reply.Text;
  return text;
}

// "Как отправить через SMTP host:25 (550 no such user)?"
std::string RefusedLine(std::string_view server, std::string_view reason) {
  return std::string(kSentThrough) + std::string(server) + " (" + std::string(reason) + ")?";
}

// "Как отправить через SMTP host:25? (Connection refused)"
std::string FailedLine(std::string_view server, std::string_view reason) {
  return std::string(kSentThrough) + std::string(server) + "? (" + std::string(reason) + ")";
}

SmtpAnswer NotNow(std::string_view server, std::string reason, bool retry_mends, bool refused) {
  SmtpAnswer sorted;
  sorted.Answer.Verdict = RmailVerdict::kNotNow;
  sorted.Answer.RetryMends = retry_mends;
  sorted.Answer.Failure = refused ? RefusedLine(server, reason) : FailedLine(server, reason);
  sorted.Answer.Reason = std::move(reason);
  return sorted;
}

SmtpAnswer RefusedForGood(std::string_view server, std::vector<std::string> refused,
                          std::string reason) {
  SmtpAnswer sorted;
  sorted.Answer.Verdict = RmailVerdict::kRefused;
  sorted.Answer.Failure = RefusedLine(server, reason);
  sorted.Answer.Reason = std::move(reason);
  sorted.Refused = std::move(refused);
  return sorted;
}

// The transaction went through: each recipient by its own reply.
SmtpAnswer ByRecipient(const platform::SmtpDelivery& delivery,
                       const std::vector<std::string>& recipients, std::string_view server) {
  SmtpAnswer sorted;
  std::string reason;
  for (std::size_t i = 0; i < recipients.size(); ++i) {
    const platform::SmtpReply& reply = delivery.Recipients[i];
    if (reply.Code >= 200 && reply.Code < 300) {
      sorted.HandedTo.push_back(recipients[i]);
      continue;
    }
    sorted.Refused.push_back(recipients[i]);
    if (!reason.empty()) reason += "; ";
    reason += recipients[i] + ": " + ReplyText(reply);
  }
  // Handed over whole: HandedTo is only for a message partly refused.
  if (sorted.Refused.empty()) return SmtpAnswer();
  SmtpAnswer refused = RefusedForGood(server, std::move(sorted.Refused), std::move(reason));
  refused.HandedTo = std::move(sorted.HandedTo);
  return refused;
}

std::string SenderAddress(const GatewayConfig& config, const UserEntry& user) {
  return user.Login.str() + "@" + config.Domain.str();
}

platform::SmtpTls SessionTls(SmtpTls tls) {
  switch (tls) {
    case SmtpTls::kStartTls:
      return platform::SmtpTls::kStartTls;
    case SmtpTls::kTls:
      return platform::SmtpTls::kTls;
    case SmtpTls::kNone:
      break;
  }
  return platform::SmtpTls::kNone;
}

// The session's settings, the password read from its file; false with the
// console line when the file cannot be used.
bool ServerSettings(const GatewayConfig& config, platform::SmtpServer* server,
                    std::string* failure) {
  server->Host = config.SmtpHost;
  server->Port = config.SmtpPort;
  server->Tls = SessionTls(config.SmtpSecurity);
  server->User = config.SmtpUser.str();
  server->CaFile =
      config.SmtpCaFile.empty() ? std::string() : platform::HostPath(config.SmtpCaFile.view());
  server->HelloName = config.Domain.str();
  server->TimeoutSeconds = config.RmailTimeout;
  if (config.SmtpPassFile.empty()) return true;
  int dos_error = 0;
  switch (platform::ReadSecretFile(config.SmtpPassFile.view(), &server->Password, &dos_error)) {
    case platform::SecretFileState::kRead:
      return true;
    case platform::SecretFileState::kCannotRead:
      *failure = common::FailureText(kCannotRead, config.SmtpPassFile.view(), dos_error);
      return false;
    case platform::SecretFileState::kTooOpen:
      break;
  }
  *failure = std::string(kPasswordFile) + platform::ShownPath(config.SmtpPassFile.view()) +
             std::string(kTooOpen);
  return false;
}

bool OpenSession(const GatewayConfig& config, platform::SmtpSession& session,
                 std::string* failure) {
  platform::SmtpServer server;
  if (!ServerSettings(config, &server, failure)) return false;
  std::string reason;
  if (session.Open(std::move(server), &reason)) return true;
  *failure = FailedLine(SmtpServerName(config), kCannotStart);
  return false;
}

// Those the server never saw go back with the ones it refused; a message
// the others took is then handed over to them.
void AddUnsendable(std::string_view server, const std::vector<std::string>& sendable,
                   const std::vector<std::string>& unsendable, SmtpAnswer* sorted) {
  if (sorted->Answer.Verdict == RmailVerdict::kHandedOver) {
    *sorted = RefusedForGood(server, {}, std::string());
    sorted->HandedTo = sendable;
  }
  for (const std::string& address : unsendable) {
    sorted->Refused.push_back(address);
    if (!sorted->Answer.Reason.empty()) sorted->Answer.Reason += "; ";
    sorted->Answer.Reason += address + ": " + std::string(kNoAddress);
  }
  sorted->Answer.Failure = RefusedLine(server, sorted->Answer.Reason);
}

// A dropped connection: the message never reached the server when its data
// had not ended, so it may be sent once more.
bool MayResend(const platform::SmtpDelivery& delivery) {
  if (delivery.Stopped || delivery.DataEnded || delivery.SetupFailed) return false;
  // 421: the server closes the session, as a drop that says so.
  return delivery.ConnectionFailed || delivery.Final.Code == 421;
}

}  // namespace

std::string SmtpServerName(const GatewayConfig& config) {
  const bool v6 = config.SmtpHost.find(':') != std::string::npos;
  return "SMTP " + (v6 ? "[" + config.SmtpHost + "]" : config.SmtpHost) + ":" +
         std::to_string(config.SmtpPort);
}

SmtpAnswer SortDelivery(const platform::SmtpDelivery& delivery,
                        const std::vector<std::string>& recipients, std::string_view server) {
  if (delivery.Stopped) {
    SmtpAnswer sorted = NotNow(server, std::string(kStopped), true, false);
    sorted.Answer.Stopped = true;
    return sorted;
  }
  if (delivery.NotStarted) return NotNow(server, std::string(kCannotStart), false, false);
  if (delivery.ConnectionFailed)
    return NotNow(server, delivery.Failure, !delivery.SetupFailed, false);
  const int code = delivery.Final.Code;
  if (code >= 200 && code < 300) return ByRecipient(delivery, recipients, server);
  const std::string reason = ReplyText(delivery.Final);
  if (delivery.SessionRefused || code < 500 || code >= 600)
    return NotNow(server, reason, code < 500, true);
  return RefusedForGood(server, recipients, reason);
}

bool SmtpHandOver::Open(const GatewayConfig& config, std::string* failure) {
  server_ = SmtpServerName(config);
  reconnected_ = false;
  return OpenSession(config, session_, failure);
}

MessageHandOver SmtpHandOver::Export(const GatewayConfig& config, const UserEntry& user,
                                     PacketMessage& message) {
  MessageHandOver result;
  result.Record.Login = user.Login.str();
  std::string text;
  common::TextWriter writer;
  writer.OpenInMemory(&text);
  AttachRefusal refusal;
  const std::vector<std::string> all =
      WriteWorkFile(config, user, message, writer, &refusal, &result.Record).Arguments;
  writer.Close();
  ShowProgressPoint();
  if (!refusal.Failure.empty()) {
    result.Recipients = all;
    return RefusedForItsFile(std::move(result), refusal);
  }
  std::vector<std::string> sendable;
  std::vector<std::string> unsendable;
  for (const std::string& address : all)
    (IsSendable(address) ? sendable : unsendable).push_back(address);
  SmtpAnswer sorted;
  if (sendable.empty()) {
    sorted = RefusedForGood(server_, all, std::string(all.empty() ? kNoRecipient : kNoAddress));
  } else {
    const std::string from = SenderAddress(config, user);
    platform::SmtpDelivery delivery = session_.Send(from, sendable, text);
    if (!reconnected_ && MayResend(delivery)) {
      reconnected_ = true;
      delivery = session_.Send(from, sendable, text, true);
    }
    sorted = SortDelivery(delivery, sendable, server_);
  }
  if (!sendable.empty() && !unsendable.empty() && sorted.Answer.Verdict != RmailVerdict::kNotNow)
    AddUnsendable(server_, sendable, unsendable, &sorted);
  result.Answer = std::move(sorted.Answer);
  result.HandedTo = std::move(sorted.HandedTo);
  result.Recipients =
      result.Answer.Verdict == RmailVerdict::kRefused ? std::move(sorted.Refused) : all;
  return result;
}

std::string CheckSmtp(const GatewayConfig& config) {
  platform::SmtpSession session;
  std::string failure;
  if (!OpenSession(config, session, &failure)) return failure;
  const platform::SmtpDelivery said = session.Check();
  session.Close();
  const std::string server = SmtpServerName(config);
  if (said.ConnectionFailed) return FailedLine(server, said.Failure);
  if (said.NotStarted) return FailedLine(server, kCannotStart);
  if (said.Final.Code < 200 || said.Final.Code >= 300)
    return RefusedLine(server, ReplyText(said.Final));
  return std::string();
}

}  // namespace zelta
