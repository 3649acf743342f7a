#include "platform/smtp_session.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(WireText, EveryLineEndsWithCrLf) {
  struct Case {
    std::string text;
    std::string wire;
  } cases[] = {
      {"", ""},
      {"a\nb\n", "a\r\nb\r\n"},
      {"a\r\nb", "a\r\nb\r\n"},
      {"lone\rcr\n", "lone\r\ncr\r\n"},
      {"\n\n", "\r\n\r\n"},
      {"end\r", "end\r\n"},
      {".\n..x\n", ".\r\n..x\r\n"},  // dot-stuffing is libcurl's
  };
  for (const Case& c : cases) EXPECT_EQ(WireText(c.text), c.wire) << c.text;
}

TEST(SmtpSession, RefusesANameThatCouldChangeTheUrl) {
  for (const char* host : {"", "user@host", "host/path", "host?x", "a b"}) {
    SmtpServer server;
    server.Host = host;
    server.HelloName = "gate.example.org";
    server.Password = "secret";
    SmtpSession session;
    std::string failure;
    EXPECT_FALSE(session.Open(server, &failure)) << host;
    EXPECT_FALSE(failure.empty());
    const SmtpDelivery none = session.Send("a@b", {"c@d", "e@f"}, "x\n");
    EXPECT_TRUE(none.NotStarted);
    EXPECT_EQ(none.Recipients.size(), 2u);
  }
}

}  // namespace
}  // namespace platform
