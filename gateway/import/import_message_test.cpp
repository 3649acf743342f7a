#include "gateway/import/import_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/calendar.h"
#include "common/cp866.h"
#include "platform/clock.h"
#include "tests/support/import_testing.h"
#include "tests/support/packet_bytes.h"

namespace zelta {
namespace {

using common::operator""_cp866;
using test_support::ParsedMessage;

using import_testing::ImportAll;
using import_testing::Imported;
using import_testing::TestConfig;

// The text lines with the MSGID serial masked; the line after the last CR
// (always empty) is left off.
std::vector<std::string> Text(const ParsedMessage& m) {
  std::vector<std::string> lines(m.Lines.begin(), m.Lines.end() - 1);
  EXPECT_EQ(m.Lines.back(), "");
  // Masked only when something follows the address, so a MSGID without a serial stays as it is and
  // fails against kMsgid.
  const std::string msgid = "\x01MSGID: 2:5020/1234.0 ";
  for (std::string& line : lines)
    if (line.compare(0, msgid.size(), msgid) == 0 && line.size() > msgid.size()) line = msgid + "*";
  return lines;
}

const std::string kTopt = "\x01TOPT 1";
const std::string kMsgid = "\x01MSGID: 2:5020/1234.0 *";
const std::string kReplyTo = "\x01REPLYTO 2:5020/1234.0 Zelta Gate";
const std::string kAll = std::string("Всем"_cp866);
const std::string kOrigin = " * Origin: Zelta Gate (2:5020/1234.0)";

TEST(ImportMessage, NetmailCarriesTheSenderInKludges) {
  Imported r = ImportAll(
      "From ann Thu Jan  5 12:00:00 1995\n"
      "Received: by x\nFrom: Ann Smith <ann@b.org>\nTo: ivan@gate.example.org\n"
      "Subject: Hi\nDate: Thu, 05 Jan 1995 12:34:56 +0300\nOrganization: Org\n\n"
      "Hello,\n\n\x01PATH: forged\nFrom me\n");
  ASSERT_EQ(r.Packet.Messages.size(), 1u);
  const ParsedMessage& m = r.Packet.Messages[0];
  EXPECT_EQ(m.Type, 2);
  EXPECT_EQ(m.OrigNode, 1234);
  EXPECT_EQ(m.OrigNet, 5020);
  EXPECT_EQ(m.DestNode, 1234);
  EXPECT_EQ(m.DestNet, 5020);
  EXPECT_EQ(m.Attribute, 0);
  EXPECT_EQ(m.Cost, 0);
  EXPECT_EQ(m.DateTime, "05 Jan 95  12:34:56");
  EXPECT_EQ(m.ToName, "Ivan Petrov");
  EXPECT_EQ(m.FromName, "ann@b.org");
  EXPECT_EQ(m.Subject, "Hi");
  EXPECT_EQ(Text(m), (std::vector<std::string>{kTopt, kMsgid, "\x01REPLYADDR ann@b.org", kReplyTo,
                                               "\x01RFC-From: ann@b.org (Ann Smith)",
                                               "\x01RFC-Organization: Org", "\x01TZUTC: 0300",
                                               "Hello,", "", "@PATH: forged", "From me"}));
  EXPECT_EQ(r.Console, ".");
}

struct RouteCase {
  const char* Name;
  // Whole header lines with their newlines; the loop puts an envelope line before them and a blank
  // line and "body" after.
  std::string Headers;
  std::string ToName;
  std::string FromName;
  std::vector<std::string> Opening;  // lines before TOPT
  std::string Subject = "s";
};

TEST(ImportMessage, ChoosesAreaAndNames) {
  const RouteCase cases[] = {
      {"other domain", "From: Bob <bob@x.org>\nSubject: s\n", "Ivan Petrov", "bob@x.org", {}},
      {"server domain",
       "From: Robot <robot@srv.example.org>\nSubject: s\n",
       "Ivan Petrov",
       "Robot",
       {"AREA:SRV.MAIL"}},
      {"server lists",
       "From: news@srv.example.org\nSubject: Lists\n",
       "ivan",
       "news@srv.example.org",
       {"AREA:SRV.NEWS"},
       "Lists"},
      {"domain letter case counts",
       "From: robot@SRV.example.org\nSubject: s\n",
       "Ivan Petrov",
       "robot@SRV.example.org",
       {}},
      {"no at sign",
       "From: srv.example.org\nSubject: s\n",
       "Ivan Petrov",
       "srv.example.org",
       {"AREA:SRV.MAIL"}},
      {"first known group",
       "From: A <a@x.org>\nSubject: s\nNewsgroups: alt.x, su.general,fido.talk\n",
       kAll,
       "A",
       {"AREA:GENERAL"}},
      {"blank before comma",
       "From: A <a@x.org>\nSubject: s\nNewsgroups: fido.talk ,su.general\n",
       kAll,
       "A",
       {"AREA:GENERAL"}},
      {"folded groups",
       "From: A <a@x.org>\nSubject: s\nNewsgroups: alt.x,\n\tFido.Talk\n",
       kAll,
       "A",
       {"AREA:TALK"}},
      {"unknown groups",
       "From: A <a@x.org>\nSubject: s\nNewsgroups: alt.unknown,alt.other\n",
       kAll,
       "A",
       {"AREA:BAD", "AREA:ALT.UNKNOWN", "FROM: 2:5020/1234.0", "REASON: Unknown area tag"}},
      {"group of the bad tag",
       "From: A <a@x.org>\nSubject: s\nNewsgroups: junk.group\n",
       kAll,
       "A",
       {"AREA:BAD", "AREA:JUNK.GROUP", "FROM: 2:5020/1234.0", "REASON: Unknown area tag"}},
      {"news prefix dropped",
       "From: A <a@x.org>\nSubject: [News] s\nNewsgroups: fido.talk\n",
       kAll,
       "A",
       {"AREA:TALK"}},
      {"news prefix kept in mail",
       "From: a@x.org\nSubject: [News] s\n",
       "Ivan Petrov",
       "a@x.org",
       {},
       "[News] s"},
      {"news without subject",
       "From: A <a@x.org>\nTo: group\nNewsgroups: fido.talk\n",
       "group",
       "A",
       {"AREA:TALK"},
       ""},
      {"no headers at all", "", "Ivan Petrov", "", {}, ""},
      {"long names cut",
       "From: " + std::string(40, 'n') + "@x.org\nSubject: s\n",
       "Ivan Petrov",
       std::string(35, 'n'),
       {}},
  };
  for (const RouteCase& c : cases) {
    Imported r = ImportAll("From x\n" + c.Headers + "\nbody\n");
    ASSERT_EQ(r.Packet.Messages.size(), 1u) << c.Name;
    const ParsedMessage& m = r.Packet.Messages[0];
    EXPECT_EQ(m.ToName, c.ToName) << c.Name;
    EXPECT_EQ(m.FromName, c.FromName) << c.Name;
    EXPECT_EQ(m.Subject, c.Subject) << c.Name;
    std::vector<std::string> text = Text(m);
    std::vector<std::string> opening(text.begin(),
                                     text.begin() + static_cast<long>(c.Opening.size()));
    EXPECT_EQ(opening, c.Opening) << c.Name;
    EXPECT_EQ(text.at(c.Opening.size()), kTopt) << c.Name;
    if (c.Headers.find("Newsgroups:") == std::string::npos) {
      EXPECT_EQ(text.back(), "body") << c.Name;
    } else {
      ASSERT_GE(text.size(), 3u) << c.Name;
      EXPECT_EQ(std::vector<std::string>(text.end() - 3, text.end()),
                (std::vector<std::string>{"body", "---", kOrigin}))
          << c.Name;
    }
  }
}

TEST(ImportMessage, ArticlesEndWithAnOriginLine) {
  const std::string article = "From x\nFrom: A <a@x.org>\nNewsgroups: fido.talk\n";
  const std::string long_name(80, 'o');
  const struct {
    const char* Name;
    std::string Organization;  // ORGANIZATION
    std::string Mail;          // the rest of the headers and the body
    std::vector<std::string> End;
  } cases[] = {
      {"the gate's name", "", "\nbody\n", {"body", "---", kOrigin}},
      {"the article's organization",
       "",
       "Organization: Firm\n\nbody\n",
       {"body", "---", " * Origin: Firm (2:5020/1234.0)"}},
      {"ORGANIZATION first",
       "Point",
       "Organization: Firm\n\nbody\n",
       {"body", "---", " * Origin: Point (2:5020/1234.0)"}},
      {"cut to 79 characters",
       long_name,
       "\nbody\n",
       {"body", "---", " * Origin: " + long_name.substr(0, 52) + " (2:5020/1234.0)"}},
      {"an origin line of its own",
       "",
       "\nbody\n--- x\n * Origin: Elsewhere (1:2/3)\n\n\n",
       {"body", "--- x", " * Origin: Elsewhere (1:2/3)", ""}},
      {"an origin line inside the text",
       "",
       "\n * Origin: quoted (1:2/3)\nbody\n",
       {"body", "---", kOrigin}},
      {"no body", "", "\n", {"---", kOrigin}},
  };
  for (const auto& c : cases) {
    // Each way of writing a packet: one message after another, streamed,
    // and held with a CHARSET.
    for (const auto& [charset, workers] : {std::pair{"", -1}, {"", 0}, {"UTF-8", 2}}) {
      GatewayConfig config = TestConfig();
      config.Organization = common::ShortString(c.Organization);
      config.Charset = common::ShortString(charset);
      Imported r = ImportAll(article + c.Mail, config, workers);
      ASSERT_EQ(r.Packet.Messages.size(), 1u) << c.Name;
      std::vector<std::string> text = Text(r.Packet.Messages[0]);
      ASSERT_GE(text.size(), c.End.size()) << c.Name;
      EXPECT_EQ(std::vector<std::string>(text.end() - static_cast<long>(c.End.size()), text.end()),
                c.End)
          << c.Name << " " << workers;
    }
  }
}

// The kludges after MSGID and before the body.
std::vector<std::string> Kludges(const ParsedMessage& m) {
  std::vector<std::string> kludges;
  // An empty line is no trouble for line[0], which gives a NUL there. Body lines cannot slip in,
  // as a 0x01 at their start arrives as '@'.
  for (const std::string& line : Text(m))
    if (line[0] == '\x01' && line != kTopt && line != kMsgid) kludges.push_back(line);
  return kludges;
}

TEST(ImportMessage, KludgesInTheirOrder) {
  const std::string s71(71, 'a');
  const std::string s72 = s71 + "b";
  const struct {
    const char* Name;
    std::string Headers;
    std::vector<std::string> Kludges;
  } cases[] = {
      {"address only",
       "From: a@x.org\n",
       {"\x01REPLYADDR a@x.org", kReplyTo, "\x01RFC-From: a@x.org"}},
      {"no From", "Subject: s\n", {"\x01REPLYADDR ", kReplyTo, "\x01RFC-From: "}},
      {"everything",
       "Organization: Firm\nFrom: \"A B\" <a@x.org>\nSubject: [News] " + s72 +
           "\nNewsgroups: fido.talk,Su.General\n",
       {"\x01REPLYADDR a@x.org", kReplyTo, "\x01RFC-From: a@x.org (A B)",
        "\x01RFC-Organization: Firm", "\x01Subject: " + s72,
        "\x01Newsgroups: fido.talk,Su.General"}},
      {"71 characters fit",
       "From: a@x.org\nSubject: " + s71 + "\nNewsgroups: fido.talk\n",
       {"\x01REPLYADDR a@x.org", kReplyTo, "\x01RFC-From: a@x.org"}},
  };
  for (const auto& c : cases) {
    Imported r = ImportAll("From x\n" + c.Headers + "\n");
    ASSERT_EQ(r.Packet.Messages.size(), 1u) << c.Name;
    EXPECT_EQ(Kludges(r.Packet.Messages[0]), c.Kludges) << c.Name;
  }
  Imported cut = ImportAll("From x\nSubject: " + s72 + "\n\n");
  EXPECT_EQ(cut.Packet.Messages[0].Subject, s71);
}

TEST(ImportMessage, DatesAndBytesTheTextCannotCarry) {
  Imported r = ImportAll(
      "From x\nDate: Thu, 05 Jan 95 23:10:00 -0500\nSubject: \x8D\n\n\x8D\xE0\n\n"
      "From y Tue Dec 22 10:00:00 2026\nDate: someday\n\n\n"
      "From z\n\n");
  const platform::ClockReading now = platform::ReadClock();
  ASSERT_EQ(r.Packet.Messages.size(), 3u);
  // 23:10 at -0500 is 04:10 UTC on the next day, and 07:10 at the +0300 of the test configuration.
  // The year of two digits is read as 1995.
  EXPECT_EQ(r.Packet.Messages[0].DateTime, "06 Jan 95  07:10:00");
  EXPECT_EQ(r.Packet.Messages[0].Subject, "\x8D");
  // 0x8D is the CP866 capital letter that looks like a Latin H, but in packed text it is a soft
  // return. The body therefore gets an H, while the subject keeps the byte.
  EXPECT_EQ(Text(r.Packet.Messages[0]).back(), "H\xE0");
  // Without a date to read, the envelope's; without that, the import's.
  EXPECT_EQ(r.Packet.Messages[1].DateTime, "22 Dec 26  10:00:00");
  // Adding 100 and dropping the first digit pads to two places: 5 becomes 105, then "05". Only the
  // date is compared, 11 characters with its two blanks; the time is checked by length alone, 11 +
  // 8 = 19.
  const std::string today = std::to_string(100 + now.Day).substr(1) + " " +
                            std::string(common::kMonthNames[now.Month]) + " " +
                            std::to_string(100 + now.Year % 100).substr(1) + "  ";
  EXPECT_EQ(r.Packet.Messages[2].DateTime.substr(0, 11), today);
  EXPECT_EQ(r.Packet.Messages[2].DateTime.size(), 19u);
  EXPECT_EQ(r.Console, "...");

  // A NUL in front of 0x01 would vanish in the packet and leave a kludge.
  Imported nul =
      ImportAll(std::string("From x\n\n\0\x01"
                            "PATH: 1\nok\0\n",
                            22));
  // The mailbox is built with an explicit length, as its NULs would otherwise end it early: 8
  // bytes up to the blank line, 2 for NUL and 0x01, 8 for the rest of the PATH line and 4 for
  // "ok", NUL and newline make 22.
  ASSERT_EQ(nul.Packet.Messages.size(), 1u);
  std::vector<std::string> text = Text(nul.Packet.Messages[0]);
  EXPECT_EQ(std::vector<std::string>(text.end() - 2, text.end()),
            (std::vector<std::string>{"@PATH: 1", "ok"}));
}

// FirstGroup is the first entry even when another supplies the tag, and keeps its blanks: three
// blanks without a comma are a group of that name. A lone comma gives an empty one. In "alt.x,
// fido.talk " the blank at the end stays in the name, so no area is found and the tag is BAD.
TEST(FindNewsArea, FirstGroupIsUpperCased) {
  GatewayConfig config = TestConfig();
  const struct {
    const char* Groups;
    const char* Tag;
    const char* FirstGroup;
  } cases[] = {
      {"fido.talk", "TALK", "FIDO.TALK"},
      {"alt.x,,su.general", "GENERAL", "ALT.X"},
      {"alt.x,  \t su.general", "GENERAL", "ALT.X"},
      {"alt.x, fido.talk ", "BAD", "ALT.X"},
      {",", "BAD", ""},
      {"   ", "BAD", "   "},
  };
  for (const auto& c : cases) {
    NewsArea area = FindNewsArea(config, c.Groups);
    EXPECT_EQ(area.Tag, c.Tag) << c.Groups;
    EXPECT_EQ(area.FirstGroup, c.FirstGroup) << c.Groups;
  }
}

}  // namespace
}  // namespace zelta

namespace zelta {
namespace {

TEST(ImportMessage, ADeliveryReportAnswersOnlyAMessageOfOurs) {
  GatewayConfig config = import_testing::TestConfig();
  config.Domain = "gate.example.org";
  const ImportRun run(config);
  const struct {
    const char* Returned;
    const char* Reply;
  } cases[] = {
      {"<MSGID_2=3A5020=2F1234.1_0badcafe@gate.example.org>", "2:5020/1234.1 0badcafe"},
      {"<MSGID_2=3A5020=2F1234.1_0badcafe@other.example.org>", ""},
      {"<abc.1@gate.example.org>", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    PackedHead start;
    ReplyToReported(run, c.Returned, &start);
    EXPECT_EQ(start.Ids.Reply.str(), c.Reply) << c.Returned;
  }
}

}  // namespace
}  // namespace zelta
