#include "gateway/export/export_message.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>

#include "gateway/packets/packet.h"
#include "tests/support/byte_files.h"
#include "tests/support/gateway_config_builder.h"
#include "tests/support/packet_bytes.h"
#include "tests/support/temp_folder.h"

namespace zelta {
namespace {

using test_support::TestMessage;

GatewayConfig TestConfig() {
  return test_support::GatewayConfigBuilder()
      .Internet()
      .Zone()
      .NewsServer("")
      .Rmail("true")
      .Area("fido.talk", "TALK")
      .ServerAreas(false)
      .Build();
}

UserEntry TestUser() {
  UserEntry user;
  user.Login = "ivan";
  return user;
}

struct Exported {
  std::string WorkFile;  // with the Message-Id stamp replaced by STAMP
  std::string Stamp;
  std::vector<std::string> Recipients;
  std::string NextSubject;  // of the message after it: the text was read to its end
};

// Writes the message and a second one into a packet, exports the first into a
// work file and reads the header of the second.
Exported ExportFirst(const TestMessage& m, const test_support::TestFolder& dir) {
  TestMessage next;
  next.Subject = "next";
  test_support::WriteBytes(dir / "t.pkt", test_support::PacketBytes({}, {}, {m, next}));
  Packet packet;
  packet.Open(common::ShortString(std::string_view(dir / "t.pkt")));
  std::optional<PacketMessage> message = PacketMessage::ReadNext(packet);
  common::TextWriter out;
  EXPECT_TRUE(out.Create(common::ShortString(std::string_view(dir / "w.uu"))));
  Exported e;
  AttachRefusal refusal;
  e.Recipients = WriteWorkFile(TestConfig(), TestUser(), *message, out, &refusal).Arguments;
  out.Close();
  std::optional<PacketMessage> second = PacketMessage::ReadNext(packet);
  if (second) e.NextSubject = second->Subject().str();
  packet.Close();
  e.WorkFile = test_support::ReadBytes(dir / "w.uu");
  std::smatch match;
  // The id made from the MSGID, or from the clock stamp and a serial.
  static const std::regex kStamp("Message-Id: <([^@>]+)@gate\\.example\\.org>\n");
  if (std::regex_search(e.WorkFile, match, kStamp)) {
    e.Stamp = match[1];
    e.WorkFile.replace(static_cast<std::size_t>(match.position(1)), e.Stamp.size(), "STAMP");
  }
  return e;
}

std::string Header(const std::string& to, const std::string& tail = "",
                   const std::string& from = "Ivan Petrov",
                   const std::string& date = "Thu, 05 Jan 1995 12:00:00") {
  return "To: " + to +
         "\nMessage-Id: <STAMP@gate.example.org>\n"
         "Organization: Example Point\n"
         "From: " +
         from +
         " <ivan@gate.example.org>\n"
         "Date: " +
         date +
         " +0300\n"
         "Subject: Hello\n" +
         tail + "\n";
}

struct Case {
  const char* name;
  std::uint16_t attribute;
  std::string text;
  std::vector<std::string> recipients;
  std::string to;  // the To: value
  std::string extra_headers;
  std::string body;
};

using Args = std::vector<std::string>;
const std::string kServer = "news@srv.example.org";
const std::string kReply =
    "\x01REPLY: 2:5020/1234.1 " + std::string(90, 'r') + "@gated.example.org";
const std::string kUrl = "http://example.org/" + std::string(181, 'u');
const Case kCases[] = {
    {"netmail with TO: line after kludges",
     0,
     "\x01INTL 2:1/1 2:1/2\r\x01MSGID: 2:1/2 1\rTO: a@b.org\r\rHello\r\rBye\r",
     {"a@b.org"},
     "a@b.org",
     "",
     "Hello\n\nBye\n"},
    {"lower-case to: keeps the address's case",
     0,
     "to:  Mixed@Case.Org \rText",
     {"Mixed@Case.Org"},
     "Mixed@Case.Org",
     "",
     "Text\n"},
    {"a kludge over 79 columns before TO:",
     0,
     kReply + "\rTO: a@b.org\rx\r",
     {"a@b.org"},
     "a@b.org",
     "In-Reply-To: <MSGID_2=3A5020=2F1234.1_" + std::string(90, 'r') +
         "=40gated.example.org@gate.example.org>\n"
         "References: <MSGID_2=3A5020=2F1234.1_" +
         std::string(90, 'r') + "=40gated.example.org@gate.example.org>\n",
     "x\n"},
    {"a 200-character URL line",
     0,
     "TO: a@b.org\r" + kUrl + "\r",
     {"a@b.org"},
     "a@b.org",
     "",
     kUrl + "\n"},
    {"Name <addr>",
     0,
     "TO: Jane Doe <jane@example.org>\rx",
     {"jane@example.org"},
     "Jane Doe <jane@example.org>",
     "",
     "x\n"},
    {"addr (Name)",
     0,
     "TO: jane@example.org (Jane Doe)\rx",
     {"jane@example.org"},
     "jane@example.org (Jane Doe)",
     "",
     "x\n"},
    {"two addresses with a comma",
     0,
     "TO: a@x.org, b@y.org\rx",
     {"a@x.org", "b@y.org"},
     "a@x.org, b@y.org",
     "",
     "x\n"},
    {"two addresses with a blank",
     0,
     "TO: a@b.org c@d.org\rx\r",
     {"a@b.org", "c@d.org"},
     "a@b.org, c@d.org",
     "",
     "x\n"},
    {"a group",
     0,
     "TO: Team: a@x.org, b@y.org;\rx",
     {"a@x.org", "b@y.org"},
     "Team: a@x.org, b@y.org;",
     "",
     "x\n"},
    {"no address: the words",
     0,
     "TO: Petrov, Ivan\rx",
     {"Petrov,", "Ivan"},
     "\"Petrov, Ivan\":;",
     "",
     "x\n"},
    {"only one empty line after TO: goes", 0, "TO: a@b\r\r\rx\r", {"a@b"}, "a@b", "", "\nx\n"},
    {"address line after an empty line is body",
     0,
     "\x01MSGID: 1\r\rTO: a@b\rbody\r",
     {"Gate"},
     "Gate:;",
     "",
     "\nTO: a@b\nbody\n"},
    {"text only a TO: line", 0, "TO: a@b", {"a@b"}, "a@b", "", ""},
    {"TO: line and an empty last line", 0, "TO: a@b\r", {"a@b"}, "a@b", "", ""},
    {"empty text", 0, "", {"Gate"}, "Gate:;", "", ""},
    {"kludges only", 0, "\x01MSGID: 1\r\x01PID: x", {"Gate"}, "Gate:;", "", ""},
    {"last line without CR", 0, "a\rb", {"Gate"}, "Gate:;", "", "a\nb\n"},
    {"kludges dropped anywhere", 0, "a\r\x01VIA x\rb\r\x01Via y", {"Gate"}, "Gate:;", "", "a\nb\n"},
    {"echomail of a mapped area: SEEN-BY dropped",
     0,
     "AREA:TALK\r\x01MSGID: 1\rText\r--- tear\r * Origin: x (2:1/1)\rSEEN-BY: 1/1\r"
     "SEEN-BY: 1/2\r\x01PATH: 1/1\r",
     {kServer},
     kServer,
     "Newsgroups: fido.talk\n",
     "Text\n--- tear\n * Origin: x (2:1/1)\n"},
    {"SEEN-BY inside echomail stays",
     0,
     "AREA:TALK\rSEEN-BY: 1/1\rmore\r",
     {kServer},
     kServer,
     "Newsgroups: fido.talk\n",
     "SEEN-BY: 1/1\nmore\n"},
    {"SEEN-BY of netmail stays",
     0,
     "TO: a@b\rSEEN-BY: 1/1\r",
     {"a@b"},
     "a@b",
     "",
     "SEEN-BY: 1/1\n"},
    {"echomail of the FROMSERVER area",
     0,
     "AREA:SRV.MAIL\rTO: x@y\r",
     {kServer},
     kServer,
     "",
     "TO: x@y\n"},
    {"echomail of the NEWSSERVER area",
     0,
     "AREA:SRV.NEWS\rGROU a\r",
     {kServer},
     kServer,
     "",
     "GROU a\n"},
    {"unknown tag", 0, "AREA:NOWHERE\rx\r", {kServer}, kServer, "Newsgroups: \n", "x\n"},
    {"tag in lower case", 0, "AREA:talk\rx\r", {kServer}, kServer, "Newsgroups: \n", "x\n"},
    {"return receipt after Newsgroups",
     0x1000 | 0x0001,
     "AREA:TALK\rx\r",
     {kServer},
     kServer,
     "Newsgroups: fido.talk\nReturn-Receipt-To: ivan@gate.example.org\n",
     "x\n"},
    {"return receipt of netmail",
     0x1000,
     "TO: a@b\rx\r",
     {"a@b"},
     "a@b",
     "Return-Receipt-To: ivan@gate.example.org\n",
     "x\n"},
    {"H restored in the body",
     0,
     "\x80H \x80HH H\rHELLO\r",
     {"Gate"},
     "Gate:;",
     "",
     "\x80\x8D \x80\x8D\x8D H\nHELLO\n"},
    {"line of 100 KB",
     0,
     std::string(100000, 'x'),
     {"Gate"},
     "Gate:;",
     "",
     std::string(100000, 'x') + "\n"},
};

TEST(WriteWorkFile, HeaderAndBodyFollowTheOpeningLines) {
  test_support::TestFolder dir;
  for (const Case& c : kCases) {
    TestMessage m;
    m.Attribute = c.attribute;
    m.Text = c.text;
    Exported e = ExportFirst(m, dir);
    EXPECT_EQ(e.Recipients, c.recipients) << c.name;
    EXPECT_EQ(e.WorkFile, Header(c.to, c.extra_headers) + c.body) << c.name;
    EXPECT_EQ(e.NextSubject, "next") << c.name;
  }
}

TEST(WriteWorkFile, FromNameAndDateForms) {
  struct FromCase {
    const char* name;
    std::string from_name, date_time, from, date;
  };
  const FromCase cases[] = {
      {"plain name", "Ivan Petrov", "05 Jan 95  12:00:00", "Ivan Petrov",
       "Thu, 05 Jan 1995 12:00:00"},
      {"name with a comma", "Petrov, Ivan", "05 Jan 95  12:00:00", "\"Petrov, Ivan\"",
       "Thu, 05 Jan 1995 12:00:00"},
      {"name with a dot", "J. Smith", "24 Dec 26  12:00:00", "\"J. Smith\"",
       "Thu, 24 Dec 2026 12:00:00"},
      {"SEAdog date", "Ivan Petrov", "Thu 24 Dec 26 12:00", "Ivan Petrov",
       "Thu, 24 Dec 2026 12:00:00"},
      {"unreadable date: the packet's", "Ivan Petrov", "yesterday", "Ivan Petrov",
       "Sat, 02 Mar 2024 10:11:12"},
  };
  test_support::TestFolder dir;
  for (const FromCase& c : cases) {
    TestMessage m;
    m.FromName = c.from_name;
    m.DateTime = c.date_time;
    m.Text = "TO: a@b.org\rx";
    std::string packet = test_support::PacketBytes({}, {}, {m});
    for (auto [offset, value] : {std::pair{4, 2024}, {6, 2}, {8, 2}, {10, 10}, {12, 11}, {14, 12}})
      test_support::PutWord(packet, static_cast<std::size_t>(offset),
                            static_cast<std::uint16_t>(value));
    test_support::WriteBytes(dir / "f.pkt", packet);
    Packet p;
    p.Open(common::ShortString(std::string_view(dir / "f.pkt")));
    std::optional<PacketMessage> message = PacketMessage::ReadNext(p);
    common::TextWriter out;
    ASSERT_TRUE(out.Create(common::ShortString(std::string_view(dir / "f.uu"))));
    AttachRefusal refusal;
    WriteWorkFile(TestConfig(), TestUser(), *message, out, &refusal);
    out.Close();
    std::string file = test_support::ReadBytes(dir / "f.uu");
    EXPECT_NE(file.find("\nFrom: " + c.from + " <ivan@gate.example.org>\n"), std::string::npos)
        << c.name << "\n"
        << file;
    EXPECT_NE(file.find("\nDate: " + c.date + " +0300\n"), std::string::npos) << c.name << "\n"
                                                                              << file;
  }
}

// The writer's own zone wins over the gate's; without either the zone is
// unknown.
TEST(WriteWorkFile, DateZoneFromTzutcElseTimeZone) {
  struct ZoneCase {
    const char* text;
    const char* time_zone;
    const char* zone;
  };
  const ZoneCase cases[] = {
      {"\x01TZUTC: 0200\rTO: a@b.org\rx", "+0300", "+0200"},
      {"\x01MSGID: 2:1/2 1\r\x01TZUTC: -0500\rTO: a@b.org\rx", "", "-0500"},
      {"\x01TZUTC: bogus\rTO: a@b.org\rx", "+0300", "+0300"},
      {"TO: a@b.org\rx", "", "-0000"},
  };
  test_support::TestFolder dir;
  for (const ZoneCase& c : cases) {
    TestMessage m;
    m.Text = c.text;
    test_support::WriteBytes(dir / "z.pkt", test_support::PacketBytes({}, {}, {m}));
    Packet p;
    p.Open(common::ShortString(std::string_view(dir / "z.pkt")));
    std::optional<PacketMessage> message = PacketMessage::ReadNext(p);
    common::TextWriter out;
    ASSERT_TRUE(out.Create(common::ShortString(std::string_view(dir / "z.uu"))));
    GatewayConfig config = TestConfig();
    config.TimeZone = c.time_zone;
    AttachRefusal refusal;
    WriteWorkFile(config, TestUser(), *message, out, &refusal);
    out.Close();
    p.Close();
    std::string file = test_support::ReadBytes(dir / "z.uu");
    EXPECT_NE(file.find("\nDate: Thu, 05 Jan 1995 12:00:00 " + std::string(c.zone) + "\n"),
              std::string::npos)
        << c.text << "\n"
        << file;
  }
}

TEST(WriteWorkFile, ValuesFromTheMessageCannotStartHeaderLines) {
  test_support::TestFolder dir;
  TestMessage m;
  m.ToName = "Ivan\nBcc: x";
  m.FromName = "A\nB";
  m.Subject = "Hi\nTo: evil\x01\x7F";
  m.DateTime = "05 Jan 95  12:00:00";
  m.Text = "\x80H\rTO \n: x\r";
  Exported e = ExportFirst(m, dir);
  EXPECT_EQ(e.Recipients, (std::vector<std::string>{"Ivan", "Bcc:", "x"}));
  EXPECT_EQ(e.WorkFile,
            "To: \"Ivan Bcc: x\":;\nMessage-Id: <STAMP@gate.example.org>\n"
            "Organization: Example Point\nFrom: A B <ivan@gate.example.org>\n"
            "Date: Thu, 05 Jan 1995 12:00:00 +0300\nSubject: Hi To: evil\x01\x7F\n\n"
            "\x80\x8D\nTO \n: x\n");
}

TEST(WriteWorkFile, SubjectKeepsItsH) {
  test_support::TestFolder dir;
  TestMessage m;
  m.Subject = "\x80H";
  m.Text = "x";
  EXPECT_NE(ExportFirst(m, dir).WorkFile.find("Subject: \x80H\n"), std::string::npos);
}

TEST(WriteWorkFile, MessageIdStampNeverRepeatsTheLastOne) {
  test_support::TestFolder dir;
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
