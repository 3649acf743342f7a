#include "gateway/export/hand_to_smtp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/cp866.h"

namespace zelta {
namespace {

using common::operator""_cp866;
using platform::SmtpDelivery;
using platform::SmtpReply;

constexpr std::string_view kServer = "SMTP mx:25";

SmtpDelivery Replied(std::vector<SmtpReply> recipients, SmtpReply final_reply) {
  SmtpDelivery d;
  d.Recipients = std::move(recipients);
  d.Final = std::move(final_reply);
  return d;
}

SmtpDelivery Lost(bool setup = false) {
  SmtpDelivery d;
  d.Recipients.resize(2);
  d.ConnectionFailed = true;
  d.SetupFailed = setup;
  d.Failure = "Connection refused";
  return d;
}

// Every way a transaction can end, for a message to a and b.
TEST(SortDelivery, RepliesMapOntoTheHandOverOutcomes) {
  const SmtpReply ok{250, "OK"};
  const SmtpReply unknown{550, "no such user"};
  const SmtpReply later{451, "try later"};
  SmtpDelivery session_refused = Replied({{}, {}}, {535, "bad login"});
  session_refused.SessionRefused = true;
  SmtpDelivery greeting_later = Replied({{}, {}}, {421, "busy"});
  greeting_later.SessionRefused = true;
  SmtpDelivery stopped = Lost();
  stopped.Stopped = true;
  struct Case {
    const char* name;
    SmtpDelivery delivery;
    RmailVerdict verdict;
    bool retry_mends;
    std::vector<std::string> refused;
    std::vector<std::string> handed_to;
    std::string_view failure;
  } cases[] = {
      {"all taken", Replied({ok, ok}, ok), RmailVerdict::kHandedOver, false, {}, {}, ""},
      {"one refused",
       Replied({ok, unknown}, ok),
       RmailVerdict::kRefused,
       false,
       {"b"},
       {"a"},
       "Как отправить через SMTP mx:25 (b: 550 no such user)?"_cp866},
      {"both refused",
       Replied({unknown, unknown}, unknown),
       RmailVerdict::kRefused,
       false,
       {"a", "b"},
       {},
       "Как отправить через SMTP mx:25 (550 no such user)?"_cp866},
      {"data refused",
       Replied({ok, ok}, {554, "spam"}),
       RmailVerdict::kRefused,
       false,
       {"a", "b"},
       {},
       "Как отправить через SMTP mx:25 (554 spam)?"_cp866},
      {"one waits",
       Replied({ok, later}, later),
       RmailVerdict::kNotNow,
       true,
       {},
       {},
       "Как отправить через SMTP mx:25 (451 try later)?"_cp866},
      {"login refused",
       session_refused,
       RmailVerdict::kNotNow,
       false,
       {},
       {},
       "Как отправить через SMTP mx:25 (535 bad login)?"_cp866},
      {"greeting 421", greeting_later, RmailVerdict::kNotNow, true, {}, {}, ""},
      {"connection lost",
       Lost(),
       RmailVerdict::kNotNow,
       true,
       {},
       {},
       "Как отправить через SMTP mx:25? (Connection refused)"_cp866},
      {"certificate", Lost(true), RmailVerdict::kNotNow, false, {}, {}, ""},
      {"stopped", stopped, RmailVerdict::kNotNow, true, {}, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SmtpAnswer sorted = SortDelivery(c.delivery, {"a", "b"}, kServer);
    EXPECT_EQ(sorted.Answer.Verdict, c.verdict);
    EXPECT_EQ(sorted.Answer.RetryMends, c.retry_mends);
    EXPECT_EQ(sorted.Refused, c.refused);
    EXPECT_EQ(sorted.HandedTo, c.handed_to);
    if (!c.failure.empty()) {
      EXPECT_EQ(sorted.Answer.Failure, c.failure);
    }
    EXPECT_EQ(sorted.Answer.Stopped, std::string(c.name) == "stopped");
  }
}

TEST(SmtpServerName, BracketsAnIpv6Address) {
  GatewayConfig config;
  config.SmtpHost = "localhost";
  EXPECT_EQ(SmtpServerName(config), "SMTP localhost:25");
  config.SmtpHost = "::1";
  config.SmtpPort = 587;
  EXPECT_EQ(SmtpServerName(config), "SMTP [::1]:587");
}

}  // namespace
}  // namespace zelta
