// Our packets against an independent tosser: what zelta IN writes must toss
// into the right areas, and what the tosser packs from a point's stored
// messages must export. Skipped when crashmail is not installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/e2e_support.h"
#include "tests/support/packet_bytes.h"
#include "tests/support/stored_message_bytes.h"

namespace {

bool HaveCrashmail() {
  return e2e::Run({"/bin/sh", "-c", "command -v crashmail"}, "/").ExitCode == 0;
}

// A scratch FidoNet point 2:250/100.5 whose uplink, 2:250/100.0, is the gate.
struct Point {
  e2e::TempFolder root;

  Point() {
    e2e::MakeCrashmailPoint(root.Path(), {"Point User", "2:250/100.5", "2:250/100.0", "TEST.ECHO"});
    for (const char* d : {"uucp/mail/boxes", "spool", "run"})
      std::filesystem::create_directories(root / d);
    const std::string rmail = e2e::LinkStandInRmail(root.Path());
    e2e::WriteFile(root / "ZELTA.CFG", e2e::GateConfigHead("2:250/100.0", rmail) +
                                           "USER point 2:250/100.5 Point_User " +
                                           (root / "inbound") + " " + (root / "packets") +
                                           "\n"
                                           "AREA test.group TEST.ECHO\nAREA FROMSERVER SRV.MAIL\n"
                                           "AREA NEWSSERVER SRV.NEWS\nAREA BADMAIL BAD\n");
  }
  e2e::RunResult Zelta(const std::string& parameter) {
    return e2e::Run(
        {ZELTA_BIN, parameter}, root / "run",
        {{"ZELTA", root.Path()}, {"TEMP", root / "tmp"}, {"STAND_IN_SPOOL", root / "spool"}});
  }
  e2e::RunResult Crashmail(const std::string& command) {
    return e2e::Run({"crashmail", "SETTINGS", root / "crashmail.prefs", command}, root.Path());
  }
  // The texts of the stored messages of an area, one after the other.
  std::string AreaText(const std::string& area) {
    return e2e::StoredMessagesText(root.Path(), area);
  }
};

// A NUL-terminated field of a stored message's header.
std::string Field(const std::string& message, std::size_t offset, std::size_t size) {
  if (message.size() < offset + size) return "(short message)";
  std::string field = message.substr(offset, size);
  return field.substr(0, field.find('\0'));
}

// A stored message of the point's own, not yet sent (Local set, Sent clear).
std::string LocalMessage(const std::string& from, const std::string& to, const std::string& subject,
                         const std::string& text) {
  return test_support::StoredMessageBytes({.FromName = from,
                                           .ToName = to,
                                           .Subject = subject,
                                           .DateTime = "22 Dec 26  10:00:00",
                                           .Attribute = 0x0100,
                                           .Text = text});
}

TEST(Peer, TheTosserTakesTheImportedPacket) {
  if (!HaveCrashmail()) GTEST_SKIP() << "needs crashmail";
  Point p;
  e2e::WriteFile(p.root / "uucp/mail/boxes/point",
                 "From ann@b.example.org Tue Dec 22 09:00:00 2026\n"
                 "From: Ann Smith <ann@b.example.org>\nTo: point@gate.example.org\n"
                 "Subject: Netmail for the point\nDate: Tue, 22 Dec 2026 09:00:00 +0300\n\n"
                 "A line of mail.\n\n"
                 "From news@srv.example.org Tue Dec 22 09:05:00 2026\n"
                 "From: Olga <olga@c.example.org>\nNewsgroups: test.group\n"
                 "Subject: An article\nDate: Tue, 22 Dec 2026 09:05:00 +0300\n\n"
                 "A line of news.\n");
  e2e::RunResult in = p.Zelta("IN");
  ASSERT_EQ(in.ExitCode, 0) << in.Output;
  ASSERT_EQ(e2e::ListFolder(p.root / "inbound").size(), 1u);

  e2e::RunResult toss = p.Crashmail("TOSS");
  EXPECT_EQ(toss.ExitCode, 0) << toss.Output;
  EXPECT_TRUE(e2e::ListFolder(p.root / "inbound").empty()) << "a packet it refused stays";
  EXPECT_NE(p.AreaText("netmail").find("A line of mail."), std::string::npos)
      << e2e::ReadFile(p.root / "crashmail.log");
  EXPECT_NE(p.AreaText("test.echo").find("A line of news."), std::string::npos)
      << e2e::ReadFile(p.root / "crashmail.log");
  EXPECT_EQ(p.AreaText("bad"), "") << e2e::ReadFile(p.root / "crashmail.log");

  const std::string netmail = p.AreaText("netmail");
  EXPECT_EQ(Field(netmail, 0, 36), "ann@b.example.org");
  EXPECT_EQ(Field(netmail, 36, 36), "Point User");
  EXPECT_EQ(Field(netmail, 72, 72), "Netmail for the point");
  EXPECT_EQ(Field(netmail, 144, 20), "22 Dec 26  09:00:00");
  EXPECT_NE(netmail.find("\x01REPLYADDR ann@b.example.org\r"), std::string::npos);
  EXPECT_NE(netmail.find("\x01RFC-From: ann@b.example.org (Ann Smith)\r"), std::string::npos);
  const std::string echo = p.AreaText("test.echo");
  EXPECT_EQ(Field(echo, 0, 36), "Olga");
  EXPECT_EQ(Field(echo, 72, 72), "An article");
  EXPECT_NE(echo.find("\x01REPLYADDR olga@c.example.org\r"), std::string::npos);
}

TEST(Peer, WhatTheTosserPacksIsExported) {
  if (!HaveCrashmail()) GTEST_SKIP() << "needs crashmail";
  Point p;
  e2e::WriteFile(p.root / "msg/test.echo/2.msg",
                 LocalMessage("Point User", "All", "From the point",
                              "Hello, newsgroup.\r--- \r * Origin: a point (2:250/100.5)\r"));
  const std::string url = "https://example.org/" + std::string(150, 'u');
  e2e::WriteFile(p.root / "msg/test.echo/3.msg",
                 LocalMessage("Point, User", "All", "Second",
                              url + "\r--- \r * Origin: a point (2:250/100.5)\r"));
  e2e::RunResult scan = p.Crashmail("SCAN");
  ASSERT_EQ(scan.ExitCode, 0) << scan.Output;
  ASSERT_FALSE(e2e::ListFolder(p.root / "packets").empty())
      << e2e::ReadFile(p.root / "crashmail.log");

  e2e::RunResult out = p.Zelta("OUT");
  ASSERT_EQ(out.ExitCode, 0) << out.Output;
  EXPECT_NE(out.Output.find("  point: ..\n"), std::string::npos) << out.Output;
  EXPECT_TRUE(e2e::ListFolder(p.root / "packets").empty()) << "exported packets are deleted";
  std::string mail = e2e::ReadFile(p.root / "spool/0001.mail");
  EXPECT_NE(mail.find("To: news@srv.example.org\n"), std::string::npos) << mail;
  EXPECT_NE(mail.find("From: Point User <point@gate.example.org>\n"), std::string::npos) << mail;
  EXPECT_NE(mail.find("Subject: From the point\n"), std::string::npos) << mail;
  EXPECT_NE(mail.find("Newsgroups: test.group\n"), std::string::npos) << mail;
  // The tosser's SEEN-BY lines do not reach the article.
  EXPECT_NE(mail.find("\n\nHello, newsgroup.\n--- \n * Origin: a point (2:250/100.5)\n"),
            std::string::npos)
      << mail;
  EXPECT_TRUE(mail.ends_with(" * Origin: a point (2:250/100.5)\n")) << mail;
  std::string second = e2e::ReadFile(p.root / "spool/0002.mail");
  EXPECT_NE(second.find("From: \"Point, User\" <point@gate.example.org>\n"), std::string::npos)
      << second;
  EXPECT_NE(second.find("\n\n" + url + "\n--- \n * Origin: a point (2:250/100.5)\n"),
            std::string::npos)
      << second;
  EXPECT_TRUE(second.ends_with(" * Origin: a point (2:250/100.5)\n")) << second;
}

TEST(Peer, AnArticleImportedTwiceIsADupe) {
  if (!HaveCrashmail()) GTEST_SKIP() << "needs crashmail";
  Point p;
  const std::string article =
      "From news@srv.example.org Tue Dec 22 09:05:00 2026\n"
      "From: Olga <olga@c.example.org>\nNewsgroups: test.group\n"
      "Subject: An article\nDate: Tue, 22 Dec 2026 09:05:00 +0300\n"
      "Message-ID: <article.1@c.example.org>\n\nOnce only.\n";
  for (int copy = 0; copy < 2; ++copy) {
    e2e::WriteFile(p.root / "uucp/mail/boxes/point", article);
    ASSERT_EQ(p.Zelta("IN").ExitCode, 0);
    e2e::RunResult toss = p.Crashmail("TOSS");
    ASSERT_EQ(toss.ExitCode, 0) << toss.Output;
  }
  const std::string log = e2e::ReadFile(p.root / "crashmail.log");
  std::string echo = p.AreaText("test.echo");
  std::size_t first = echo.find("Once only.");
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_EQ(echo.find("Once only.", first + 1), std::string::npos) << "tossed twice\n" << log;
  EXPECT_NE(p.AreaText("bad").find("Once only."), std::string::npos) << log;
}

// A point's own article (its MSGID written by the point's editor) comes back
// from the news server with the Message-ID the export made, and is tossed
// with the MSGID it had. (crashmail keeps the MSGIDs of tossed messages
// only, not of those it scans, so here it is the second copy from the
// server that is dropped.)
TEST(Peer, TheOwnArticleComesBackWithItsMsgid) {
  if (!HaveCrashmail()) GTEST_SKIP() << "needs crashmail";
  Point p;
  const std::string msgid = "\x01MSGID: 2:250/100.5 0badcafe\r";
  e2e::WriteFile(p.root / "msg/test.echo/2.msg",
                 LocalMessage("Point User", "All", "From the point", msgid + "Round trip.\r"));
  ASSERT_EQ(p.Crashmail("SCAN").ExitCode, 0);
  ASSERT_EQ(p.Zelta("OUT").ExitCode, 0);
  std::string mail = e2e::ReadFile(p.root / "spool/0001.mail");
  ASSERT_NE(mail.find("Message-Id: <MSGID_2=3A250=2F100.5_0badcafe@gate.example.org>\n"),
            std::string::npos)
      << mail;
  std::string returned = "From news@srv.example.org Tue Dec 22 10:00:00 2026\n";
  for (char c : mail)
    if (c != '\r') returned += c;
  for (int copy = 0; copy < 2; ++copy) {
    e2e::WriteFile(p.root / "uucp/mail/boxes/point", returned);
    ASSERT_EQ(p.Zelta("IN").ExitCode, 0);
    ASSERT_EQ(p.Crashmail("TOSS").ExitCode, 0);
  }
  const std::string log = e2e::ReadFile(p.root / "crashmail.log");
  std::string echo = p.AreaText("test.echo");
  std::size_t own = echo.find(msgid);
  ASSERT_NE(own, std::string::npos) << log;
  std::size_t back = echo.find(msgid, own + 1);
  ASSERT_NE(back, std::string::npos) << "the MSGID did not come back\n" << log;
  EXPECT_EQ(echo.find(msgid, back + 1), std::string::npos) << "tossed twice\n" << log;
  EXPECT_NE(p.AreaText("bad").find(msgid), std::string::npos) << log;
}

}  // namespace

namespace {

// The mailbox cuts that once lost mail: the tosser takes every message and
// puts none in BAD.
TEST(Peer, TheTosserTakesEveryMessageOfTheHardCuts) {
  if (!HaveCrashmail()) GTEST_SKIP() << "needs crashmail";
  Point p;
  const std::string head =
      "From ann@b.example.org Tue Dec 22 09:00:00 2026\n"
      "From: Ann Smith <ann@b.example.org>\n";
  const std::string long_line(10000, 'w');
  e2e::WriteFile(p.root / "uucp/mail/boxes/point",
                 head + "Subject: headers only\n\n" + head +
                     "Subject: Ctrl-Z\n\nbefore\x1a"
                     "after\n\n" +
                     head + "Subject: a long line\n\n" + long_line + "\n\n" + head +
                     "Subject:quoted\n\n>From the start\n>>From deeper\n\n" + head +
                     "Subject: no date\nMessage-ID: <1@b.example.org>\n\n\x01PATH: 1\nlast\n");
  e2e::RunResult in = p.Zelta("IN");
  ASSERT_EQ(in.ExitCode, 0) << in.Output;
  EXPECT_NE(in.Output.find("  point: .....\n"), std::string::npos) << in.Output;

  e2e::RunResult toss = p.Crashmail("TOSS");
  EXPECT_EQ(toss.ExitCode, 0) << toss.Output;
  EXPECT_TRUE(e2e::ListFolder(p.root / "inbound").empty()) << "a packet it refused stays";
  EXPECT_EQ(p.AreaText("bad"), "") << e2e::ReadFile(p.root / "crashmail.log");
  std::size_t stored = 0;
  for (const std::string& name : e2e::ListFolder(p.root / "msg/netmail"))
    stored += name.ends_with(".msg") ? 1 : 0;
  EXPECT_EQ(stored, 5u) << e2e::ReadFile(p.root / "crashmail.log");
  const std::string netmail = p.AreaText("netmail");
  for (const std::string& text : {std::string("before\x1a"
                                              "after\r"),
                                  long_line + "\r", std::string("From the start\r"),
                                  std::string(">From deeper\r"), std::string("@PATH: 1\r")})
    EXPECT_NE(netmail.find(text), std::string::npos) << text.substr(0, 40);
}

}  // namespace

namespace {

// A point's editor's replies, one netmail and one article, each with the
// writer's zone and the parent's MSGID, stored unsent.
void WriteTheWritersReplies(const e2e::TempFolder& root) {
  e2e::WriteFile(root / "msg/netmail/2.msg",
                 LocalMessage("Point User", "Ann Smith", "Re: Netmail for the point",
                              "\x01INTL 2:250/100 2:250/100\r\x01"
                              "FMPT 5\r"
                              "\x01MSGID: 2:250/100.5 0000beef\r"
                              "\x01REPLY: <ann.1@b.example.org> 1a2b3c4d\r\x01TZUTC: 0200\r"
                              "TO: ann@b.example.org\r\rThanks.\r"));
  e2e::WriteFile(root / "msg/test.echo/2.msg",
                 LocalMessage("Point User", "Olga", "Re: An article",
                              "\x01MSGID: 2:250/100.5 0000bef0\r"
                              "\x01REPLY: 2:250/100.5 0badcafe\r\x01TZUTC: -0530\r"
                              "Agreed.\r--- \r * Origin: a point (2:250/100.5)\r"));
}

// What a point's editor writes in a reply, its zone and the parent's MSGID,
// passes the tosser's scan and reaches the mail: the Date in the writer's
// zone (not the gate's TIMEZONE) and both thread headers.
TEST(Peer, TheWritersZoneAndParentReachTheMail) {
  if (!HaveCrashmail()) GTEST_SKIP() << "needs crashmail";
  Point p;
  WriteTheWritersReplies(p.root);
  e2e::RunResult scan = p.Crashmail("SCAN");
  ASSERT_EQ(scan.ExitCode, 0) << scan.Output;
  e2e::RunResult out = p.Zelta("OUT");
  ASSERT_EQ(out.ExitCode, 0) << out.Output;
  std::string mail, article;
  for (const std::string& name : e2e::ListFolder(p.root / "spool")) {
    if (!name.ends_with(".mail")) continue;
    const std::string text = e2e::ReadFile(p.root / ("spool/" + name));
    (text.find("\nNewsgroups: ") == std::string::npos ? mail : article) = text;
  }
  ASSERT_NE(mail, "") << out.Output << e2e::ReadFile(p.root / "crashmail.log");
  ASSERT_NE(article, "") << out.Output << e2e::ReadFile(p.root / "crashmail.log");
  EXPECT_NE(mail.find("\nDate: Tue, 22 Dec 2026 10:00:00 +0200\n"), std::string::npos) << mail;
  EXPECT_NE(mail.find("\nIn-Reply-To: <ann.1@b.example.org>\n"
                      "References: <ann.1@b.example.org>\n"),
            std::string::npos)
      << mail;
  const std::string parent = "<MSGID_2=3A250=2F100.5_0badcafe@gate.example.org>";
  EXPECT_NE(article.find("\nDate: Tue, 22 Dec 2026 10:00:00 -0530\n"), std::string::npos)
      << article;
  EXPECT_NE(article.find("\nIn-Reply-To: " + parent + "\nReferences: " + parent + "\n"),
            std::string::npos)
      << article;
}

// The stored messages of an area, each whole, in the order of their numbers.
std::vector<std::string> StoredMessages(const e2e::TempFolder& root, const std::string& area) {
  std::vector<std::pair<int, std::string>> numbered;
  for (const std::string& name : e2e::ListFolder(root / ("msg/" + area)))
    if (name.ends_with(".msg") && name != "1.msg")
      numbered.push_back({std::stoi(name), e2e::ReadFile(root / ("msg/" + area + "/" + name))});
  std::sort(numbered.begin(), numbered.end());
  std::vector<std::string> messages;
  for (auto& [number, bytes] : numbered) messages.push_back(std::move(bytes));
  return messages;
}

// The value of a kludge in a stored message's text ("" when it has none).
std::string KludgeValue(const std::string& message, const std::string& name) {
  const std::string mark = "\x01" + name + " ";
  const std::size_t at = message.find(mark);
  if (at == std::string::npos) return "";
  const std::size_t start = at + mark.size();
  return message.substr(start, message.find('\r', start) - start);
}

// Mail from the senders' From headers as today's mailers write them, tossed
// into the point's netmail, answered the two ways an editor answers gated
// netmail (to the from-name; with a "To:" line of the REPLYADDR) and
// exported: every answer goes to the sender's address.
TEST(Peer, AReplyGoesBackToTheSender) {
  if (!HaveCrashmail()) GTEST_SKIP() << "needs crashmail";
  Point p;
  const struct {
    std::string From;
    std::string Address;
  } senders[] = {
      {"poster@example.net(Petr Poster)", "poster@example.net"},
      {"Ivan Petrov <ivan@example.org> (Sales)", "ivan@example.org"},
      {"NoBlank<noblank@example.org>", "noblank@example.org"},
      {"\"Petrov, Ivan\" <petrov@example.org>", "petrov@example.org"},
  };
  std::string box;
  for (const auto& s : senders)
    box += "From x@example.org Tue Dec 22 09:00:00 2026\nFrom: " + s.From +
           "\nSubject: Question\nDate: Tue, 22 Dec 2026 09:00:00 +0100\n\nA question.\n\n";
  e2e::WriteFile(p.root / "uucp/mail/boxes/point", box);
  ASSERT_EQ(p.Zelta("IN").ExitCode, 0);
  ASSERT_EQ(p.Crashmail("TOSS").ExitCode, 0);
  const std::vector<std::string> tossed = StoredMessages(p.root, "netmail");
  ASSERT_EQ(tossed.size(), std::size(senders)) << e2e::ReadFile(p.root / "crashmail.log");

  std::vector<test_support::TestMessage> replies;
  for (std::size_t i = 0; i < tossed.size(); ++i) {
    const std::string from_name = Field(tossed[i], 0, 36);
    const std::string reply_addr = KludgeValue(tossed[i], "REPLYADDR");
    EXPECT_EQ(reply_addr, senders[i].Address) << senders[i].From;
    EXPECT_EQ(KludgeValue(tossed[i], "TZUTC:"), "0100") << senders[i].From;
    const std::string msgid = "\x01MSGID: 2:250/100.5 " + std::to_string(1000 + 2 * i) + "\r";
    replies.push_back({.ToName = from_name,
                       .FromName = "Point User",
                       .Subject = "Re: Question",
                       .Text = msgid + "An answer.\r"});
    replies.push_back({.ToName = "Gate",
                       .FromName = "Point User",
                       .Subject = "Re: Question",
                       .Text = "\x01MSGID: 2:250/100.5 " + std::to_string(1001 + 2 * i) + "\r" +
                               "To: " + reply_addr + "\r\rAn answer.\r"});
  }
  e2e::WriteFile(p.root / "packets/0000abcd.pkt",
                 test_support::PacketBytes({2, 250, 100, 5}, {2, 250, 100, 0}, replies));
  e2e::RunResult out = p.Zelta("OUT");
  ASSERT_EQ(out.ExitCode, 0) << out.Output;
  for (std::size_t i = 0; i < replies.size(); ++i) {
    char stem[24];
    std::snprintf(stem, sizeof stem, "%04zu", i + 1);
    const std::string mail = e2e::ReadFile(p.root / ("spool/" + std::string(stem) + ".mail"));
    const std::string args = e2e::ReadFile(p.root / ("spool/" + std::string(stem) + ".args"));
    const std::string address = senders[i / 2].Address;
    EXPECT_NE(("\n" + mail).find("\nTo: " + address + "\n"), std::string::npos) << mail;
    EXPECT_TRUE(args.ends_with("\n" + address + "\n")) << args;
  }
}

// What the import adds for FidoNet readers survives a tosser: the TZUTC
// kludge and the article's tear and origin lines.
TEST(Peer, TzutcAndTheOriginLineSurviveTheTosser) {
  if (!HaveCrashmail()) GTEST_SKIP() << "needs crashmail";
  Point p;
  e2e::WriteFile(p.root / "uucp/mail/boxes/point",
                 "From news@srv.example.org Tue Dec 22 09:05:00 2026\n"
                 "From: Olga <olga@c.example.org>\nNewsgroups: test.group\n"
                 "Subject: An article\nDate: Tue, 22 Dec 2026 09:05:00 -0330\n"
                 "Organization: Example Firm\n\nA line of news.\n");
  ASSERT_EQ(p.Zelta("IN").ExitCode, 0);
  ASSERT_EQ(p.Crashmail("TOSS").ExitCode, 0);
  const std::vector<std::string> echo = StoredMessages(p.root, "test.echo");
  ASSERT_EQ(echo.size(), 1u) << e2e::ReadFile(p.root / "crashmail.log");
  EXPECT_EQ(p.AreaText("bad"), "") << e2e::ReadFile(p.root / "crashmail.log");
  EXPECT_EQ(KludgeValue(echo[0], "TZUTC:"), "-0330");
  EXPECT_NE(echo[0].find("\rA line of news.\r---\r * Origin: Example Point (2:250/100.0)\r"),
            std::string::npos)
      << echo[0];
}

}  // namespace

namespace {

// The mbox form of what the stand-in mail program took: an envelope line and
// the text with LF line ends.
std::string AsMboxMessage(const std::string& envelope_from, const std::string& mail) {
  std::string message = "From " + envelope_from + " Tue Dec 22 10:00:00 2026\n";
  for (char c : mail)
    if (c != '\r') message += c;
  return message + "\n";
}

// A point's replies go out and come back in (to a second point, whose tosser
// has seen none of them): the writer's zone, the parent and the one origin
// line survive both directions.
TEST(Peer, ZoneParentAndOriginSurviveOutAndIn) {
  if (!HaveCrashmail()) GTEST_SKIP() << "needs crashmail";
  Point writer;
  WriteTheWritersReplies(writer.root);
  ASSERT_EQ(writer.Crashmail("SCAN").ExitCode, 0);
  e2e::RunResult out = writer.Zelta("OUT");
  ASSERT_EQ(out.ExitCode, 0) << out.Output;

  std::string box;
  for (const std::string& name : e2e::ListFolder(writer.root / "spool")) {
    if (!name.ends_with(".mail")) continue;
    const std::string text = e2e::ReadFile(writer.root / ("spool/" + name));
    const bool news = text.find("\nNewsgroups: ") != std::string::npos;
    box += AsMboxMessage(news ? "news@srv.example.org" : "point@gate.example.org", text);
  }
  Point reader;
  e2e::WriteFile(reader.root / "uucp/mail/boxes/point", box);
  e2e::RunResult in = reader.Zelta("IN");
  ASSERT_EQ(in.ExitCode, 0) << in.Output;
  ASSERT_EQ(reader.Crashmail("TOSS").ExitCode, 0);
  const std::string log = e2e::ReadFile(reader.root / "crashmail.log");
  const std::vector<std::string> netmail = StoredMessages(reader.root, "netmail");
  const std::vector<std::string> echo = StoredMessages(reader.root, "test.echo");
  ASSERT_EQ(netmail.size(), 1u) << log;
  ASSERT_EQ(echo.size(), 1u) << log;
  EXPECT_EQ(reader.AreaText("bad"), "") << log;

  EXPECT_EQ(KludgeValue(netmail[0], "TZUTC:"), "0200") << netmail[0];
  EXPECT_TRUE(KludgeValue(netmail[0], "REPLY:").starts_with("<ann.1@b.example.org> "))
      << netmail[0];
  EXPECT_EQ(KludgeValue(echo[0], "TZUTC:"), "-0530") << echo[0];
  EXPECT_EQ(KludgeValue(echo[0], "MSGID:"), "2:250/100.5 0000bef0") << echo[0];
  EXPECT_EQ(KludgeValue(echo[0], "REPLY:"), "2:250/100.5 0badcafe") << echo[0];
  const std::string origin = " * Origin: ";
  const std::size_t first = echo[0].find(origin);
  ASSERT_NE(first, std::string::npos) << echo[0];
  EXPECT_EQ(echo[0].find(origin, first + 1), std::string::npos) << "a second origin line\n"
                                                                << echo[0];
  EXPECT_NE(echo[0].find("Agreed.\r--- \r * Origin: a point (2:250/100.5)\r"), std::string::npos)
      << echo[0];
}

}  // namespace
