#include "gateway/export/export_message.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>

#include "gateway/export/export_test_support.h"
#include "gateway/packets/packet.h"
#include "platform/test_support.h"

namespace zelta {
namespace {

using testing::TestMessage;

GatewayConfig TestConfig() {
  GatewayConfig config;
  config.Domain = "gate.example.org";
  config.Organization = "Example Point";
  config.TimeZone = "+0300";
  config.Server = "news@srv.example.org";
  config.RmailPath = "true";
  config.Areas = {{"fido.talk", "TALK"}, {"FROMSERVER", "SRV.MAIL"}, {"NEWSSERVER", "SRV.NEWS"}};
  config.FromServerTag = "SRV.MAIL";
  config.NewsServerTag = "SRV.NEWS";
  return config;
}

UserEntry TestUser() {
  UserEntry user;
  user.Login = "ivan";
  return user;
}

struct Exported {
  std::string WorkFile;  // with the Message-Id stamp replaced by STAMP
  std::string Stamp;
  std::string Recipient;
  std::string NextSubject;  // of the message after it: the text was read to its end
};

// Writes the message and a second one into a packet, exports the first into a
// work file and reads the header of the second.
Exported ExportFirst(const TestMessage& m, const platform::testing::TestFolder& dir) {
  TestMessage next;
  next.Subject = "next";
  platform::testing::WriteBytes(dir / "t.pkt", testing::PacketBytes({}, {}, {m, next}));
  Packet packet;
  packet.Open(common::ShortString(std::string_view(dir / "t.pkt")));
  std::optional<PacketMessage> message = PacketMessage::ReadNext(packet);
  common::TextWriter out;
  EXPECT_TRUE(out.Create(common::ShortString(std::string_view(dir / "w.uu"))));
  Exported e;
  e.Recipient = WriteWorkFile(TestConfig(), TestUser(), *message, out).str();
  out.Close();
  std::optional<PacketMessage> second = PacketMessage::ReadNext(packet);
  if (second) e.NextSubject = second->Subject().str();
  packet.Close();
  e.WorkFile = platform::testing::ReadBytes(dir / "w.uu");
  std::smatch match;
  // The id made from the MSGID, or from the clock stamp and a serial.
  static const std::regex kStamp("Message-Id: <([^@>]+)@gate\\.example\\.org>\r\n");
  if (std::regex_search(e.WorkFile, match, kStamp)) {
    e.Stamp = match[1];
    e.WorkFile.replace(static_cast<std::size_t>(match.position(1)), e.Stamp.size(), "STAMP");
  }
  return e;
}

std::string Header(const std::string& to, const std::string& tail = "") {
  return "To: " + to +
         "\r\nMessage-Id: <STAMP@gate.example.org>\r\n"
         "Organization: Example Point\r\n"
         "From: Ivan Petrov <ivan@gate.example.org>\r\n"
         "Date: Thu, 05 Jan 95 12:00:00 +0300\r\n"
         "Subject: Hello\r\n" +
         tail + "\r\n";
}

// The body lines of one blank-free line of n bytes, cut every 79.
std::string WrappedBody(std::size_t n) {
  std::string body;
  for (std::size_t done = 0; done < n; done += 79)
    body += std::string(std::min<std::size_t>(79, n - done), 'x') + "\r\n";
  return body;
}

struct Case {
  const char* name;
  std::uint16_t attribute;
  std::string text;
  std::string recipient;
  std::string extra_headers;
  std::string body;
};

const std::string kServer = "news@srv.example.org";
const Case kCases[] = {
    {"netmail with TO: line after kludges", 0,
     "\x01INTL 2:1/1 2:1/2\r\x01MSGID: 2:1/2 1\rTO: a@b.org\r\rHello\r\rBye\r", "a@b.org", "",
     "Hello\r\n\r\nBye\r\n"},
    {"lower-case to: keeps the address's case", 0, "to:  Mixed@Case.Org \rText", "Mixed@Case.Org",
     "", "Text\r\n"},
    {"two addresses", 0, "TO: a@b.org c@d.org\rx\r", "a@b.org c@d.org", "", "x\r\n"},
    {"only one empty line after TO: goes", 0, "TO: a@b\r\r\rx\r", "a@b", "", "\r\nx\r\n"},
    {"address line after an empty line is body", 0, "\x01MSGID: 1\r\rTO: a@b\rbody\r", "Gate", "",
     "\r\nTO: a@b\r\nbody\r\n"},
    {"text only a TO: line", 0, "TO: a@b", "a@b", "", ""},
    {"TO: line and an empty last line", 0, "TO: a@b\r", "a@b", "", ""},
    {"empty text", 0, "", "Gate", "", ""},
    {"kludges only", 0, "\x01MSGID: 1\r\x01PID: x", "Gate", "", ""},
    {"last line without CR", 0, "a\rb", "Gate", "", "a\r\nb\r\n"},
    {"kludges dropped anywhere", 0, "a\r\x01VIA x\rb\r\x01Via y", "Gate", "", "a\r\nb\r\n"},
    {"echomail of a mapped area", 0,
     "AREA:TALK\r\x01MSGID: 1\rText\r--- tear\r * Origin: x (2:1/1)\rSEEN-BY: 1/1\r\x01PATH: 1/1\r",
     kServer, "Newsgroups: fido.talk\r\n",
     "Text\r\n--- tear\r\n * Origin: x (2:1/1)\r\nSEEN-BY: 1/1\r\n"},
    {"echomail of the FROMSERVER area", 0, "AREA:SRV.MAIL\rTO: x@y\r", kServer, "", "TO: x@y\r\n"},
    {"echomail of the NEWSSERVER area", 0, "AREA:SRV.NEWS\rGROU a\r", kServer, "", "GROU a\r\n"},
    {"unknown tag", 0, "AREA:NOWHERE\rx\r", kServer, "Newsgroups: \r\n", "x\r\n"},
    {"tag in lower case", 0, "AREA:talk\rx\r", kServer, "Newsgroups: \r\n", "x\r\n"},
    {"return receipt after Newsgroups", 0x1000 | 0x0001, "AREA:TALK\rx\r", kServer,
     "Newsgroups: fido.talk\r\nReturn-Receipt-To: ivan@gate.example.org\r\n", "x\r\n"},
    {"return receipt of netmail", 0x1000, "TO: a@b\rx\r", "a@b",
     "Return-Receipt-To: ivan@gate.example.org\r\n", "x\r\n"},
    {"H restored in the body", 0, "\x80H \x80HH H\rHELLO\r", "Gate", "",
     "\x80\x8D \x80\x8D\x8D H\r\nHELLO\r\n"},
    {"wrapped long line", 0, std::string(100, 'x') + "\r", "Gate", "",
     std::string(79, 'x') + "\r\n" + std::string(21, 'x') + "\r\n"},
    {"line of 100 KB", 0, std::string(100000, 'x'), "Gate", "", WrappedBody(100000)},
};

TEST(WriteWorkFile, HeaderAndBodyFollowTheOpeningLines) {
  platform::testing::TestFolder dir;
  for (const Case& c : kCases) {
    TestMessage m;
    m.Attribute = c.attribute;
    m.Text = c.text;
    Exported e = ExportFirst(m, dir);
    EXPECT_EQ(e.Recipient, c.recipient) << c.name;
    EXPECT_EQ(e.WorkFile, Header(c.recipient, c.extra_headers) + c.body) << c.name;
    EXPECT_EQ(e.NextSubject, "next") << c.name;
  }
}

TEST(WriteWorkFile, ValuesFromTheMessageCannotStartHeaderLines) {
  platform::testing::TestFolder dir;
  TestMessage m;
  m.ToName = "Ivan\nBcc: x";
  m.FromName = "A\nB";
  m.Subject = "Hi\nTo: evil\x01\x7F";
  m.DateTime = "05 Jan 95  12:00:00";
  m.Text = "\x80H\rTO \n: x\r";
  Exported e = ExportFirst(m, dir);
  EXPECT_EQ(e.Recipient, "Ivan Bcc: x");
  EXPECT_EQ(e.WorkFile,
            "To: Ivan Bcc: x\r\nMessage-Id: <STAMP@gate.example.org>\r\n"
            "Organization: Example Point\r\nFrom: A B <ivan@gate.example.org>\r\n"
            "Date: Thu, 05 Jan 95 12:00:00 +0300\r\nSubject: Hi To: evil\x01\x7F\r\n\r\n"
            "\x80\x8D\r\nTO \n: x\r\n");
}

TEST(WriteWorkFile, SubjectKeepsItsH) {
  platform::testing::TestFolder dir;
  TestMessage m;
  m.Subject = "\x80H";
  m.Text = "x";
  EXPECT_NE(ExportFirst(m, dir).WorkFile.find("Subject: \x80H\r\n"), std::string::npos);
}

TEST(WriteWorkFile, MessageIdStampNeverRepeatsTheLastOne) {
  platform::testing::TestFolder dir;
  TestMessage m;
  m.Text = "x";
  std::string previous = ExportFirst(m, dir).Stamp;
  for (int i = 0; i < 5; ++i) {
    std::string stamp = ExportFirst(m, dir).Stamp;
    ASSERT_TRUE(std::regex_match(stamp, std::regex("[0-9A-F]{8}\\.[0-9A-F]{8}"))) << stamp;
    EXPECT_NE(stamp, previous);
    previous = stamp;
  }
}

}  // namespace
}  // namespace zelta
