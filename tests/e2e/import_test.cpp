// zelta IN and OutIn on users' mailboxes: the packets written, byte for byte
// with the clock fixed, the console lines, and what becomes of the mailboxes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <lockfile.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/e2e_support.h"
#include "tests/e2e/import_gate.h"
#include "tests/support/packet_bytes.h"

namespace {

using import_gate::Gateway;
using import_gate::ImportEnvironment;
using import_gate::kHead;
using import_gate::kInLine;
using import_gate::ManyMessages;
using import_gate::PacketSubjects;

using test_support::ParsedPacket;

const std::set<std::string> kGateKludges = {"TOPT",     "MSGID:",     "REPLYADDR",
                                            "REPLYTO",  "RFC-From:",  "RFC-Organization:",
                                            "Subject:", "Newsgroups:"};
const std::string kMsgidPrefix = "\x01MSGID: 2:5020/1234.0 ";
// Fake clock 2026-12-22 10:00:00 UTC: packet names are the hundredths since
// day 0 of the month, 0B8B5F80, plus a few.
constexpr unsigned kFirstStamp = ((22u * 24 + 10) * 60 * 60) * 100;

// The current size is passed as the offset, which puts the word right behind the last byte.
void AppendWord(std::string& bytes, std::uint16_t value) {
  test_support::PutWord(bytes, bytes.size(), value);
}

// The header of a packet from the gate to point 'point' made at the fake clock.
std::string ExpectedHeader(std::uint16_t point) {
  // The pieces add up to 58 bytes: 12 words, 2 single bytes, 8 zeros, 4 words, 2 zeros and 7
  // words. An empty packet is this header and two zero bytes.
  std::string h;
  // The fake clock's date and time start at the third word. The month counts from zero, so
  // December is 11.
  for (std::uint16_t w : {1234, 1234, 2026, 11, 22, 10, 0, 0, 0, 2, 5020, 5020}) AppendWord(h, w);
  h += '\0';
  h += '\x01';
  h += std::string(8, '\0');
  for (std::uint16_t w : {2, 2, 0, 0}) AppendWord(h, w);
  h += std::string(2, '\0');
  // The braced list needs one element type, so point is widened to int to match the literals; each
  // value is narrowed back to 16 bits when it is appended.
  for (int w : {0, 2, 2, 0, static_cast<int>(point), 0xB2A1, 1})
    AppendWord(h, static_cast<std::uint16_t>(w));
  return h;
}

// Builds one packed message: seven words, four strings each closed by a NUL and not padded, the
// lines each closed by CR, and a final NUL. An empty string in lines gives a lone CR, which is a
// blank text line.
std::string ExpectedMessage(const std::string& date, const std::string& to, const std::string& from,
                            const std::string& subject, const std::vector<std::string>& lines) {
  std::string m;
  for (std::uint16_t w : {2, 1234, 1234, 5020, 5020, 0, 0}) AppendWord(m, w);
  for (const std::string* s : {&date, &to, &from, &subject}) m += *s + '\0';
  for (const std::string& line : lines) m += line + '\r';
  return m + '\0';
}

// The MSGID serials replaced by "*": they only have to differ.
std::string MaskSerials(std::string bytes) {
  // Replaces what stands between the prefix and the next CR, so "2:5020/1234.0 0000abcd" becomes
  // "2:5020/1234.0 *". The search goes on one byte after the start of the prefix just handled,
  // which stays valid although the replacement shortens the string behind it.
  for (std::size_t at = bytes.find(kMsgidPrefix); at != std::string::npos;
       at = bytes.find(kMsgidPrefix, at + 1)) {
    std::size_t start = at + kMsgidPrefix.size();
    std::size_t end = bytes.find('\r', start);
    // A MSGID without a closing CR is left as it is, so a damaged packet still differs from the
    // expected bytes.
    if (end == std::string::npos) break;
    bytes.replace(start, end - start, "*");
  }
  return bytes;
}

// Accepts eight lowercase hexadecimal digits and the extension, dot included, hence the length of
// 12. The stamp must lie within one second of the fake start: 193680000 up to 193680099.
bool IsPacketName(const std::string& name, const std::string& extension) {
  if (name.size() != 12 || name.substr(8) != extension) return false;
  unsigned stamp = static_cast<unsigned>(std::stoul(name.substr(0, 8), nullptr, 16));
  // stoul stops quietly at the first character that is not a hexadecimal digit and also takes
  // capitals, so the digits are checked separately here.
  return name.substr(0, 8).find_first_not_of("0123456789abcdef") == std::string::npos &&
         stamp >= kFirstStamp && stamp < kFirstStamp + 100;
}

// Four messages for four destinations: private mail to ivan, a server reply for SRV.NEWS, an
// article whose second newsgroup is a known area, and one whose only newsgroup is unknown and goes
// to BAD. The body line "From the office." has no blank line before it and must stay text instead
// of starting a fifth message. The last message has no Date, so its envelope date is used.
const std::string kIvanMailbox =
    "From ann@b.org Thu Jan  5 12:00:00 1995\n"
    "From: Ann Smith <ann@b.org>\nTo: ivan@gate.example.org\nSubject: Hello\n"
    "Date: Thu, 05 Jan 1995 12:34:56 +0300\nOrganization: Example Firm\nMessage-ID: <1@b.org>\n"
    "\nHi Ivan,\nFrom the office.\n\nAnn\n\n\n"
    "From robot@srv.example.org Thu Jan  5 12:00:00 1995\n"
    "From: robot@srv.example.org\nSubject: Lists\nDate: Thu, 05 Jan 1995 23:10:00 -0500\n"
    "\nGROUP fido.talk\n1 first article\n\n"
    "From poster@news.org Thu Jan  5 12:00:00 1995\n"
    "From: poster@news.org (Poster Name)\nNewsgroups: alt.unknown,\n fido.talk\n"
    "Subject: [News] Topic\nDate: 5 Jan 1995 10:00 GMT\n\nArticle text.\n\n"
    "From x@y Thu Jan  5 12:00:00 1995\n"
    "From: \"Quoted\" <x@y.org>\nNewsgroups: alt.nowhere\nSubject: Lost\n\nLost text.\n";

std::string ExpectedIvanPacket() {
  const std::string topt = "\x01TOPT 1";
  const std::string msgid = kMsgidPrefix + "*";
  const std::string reply_to = "\x01REPLYTO 2:5020/1234.0 Zelta Gate";
  const std::string all = "\x82\xE1\xA5\xAC";  // "Всем" in CP866
  return ExpectedHeader(1) +
         ExpectedMessage(
             "05 Jan 95  12:34:56", "Ivan Petrov", "ann@b.org", "Hello",
             {topt, "\x01MSGID: <1@b.org> c7408566", "\x01REPLYADDR ann@b.org", reply_to,
              "\x01RFC-From: ann@b.org (Ann Smith)", "\x01RFC-Organization: Example Firm",
              "\x01TZUTC: 0300", "Hi Ivan,", "From the office.", "", "Ann", ""}) +
         ExpectedMessage("06 Jan 95  07:10:00", "ivan", "robot@srv.example.org", "Lists",
                         {"AREA:SRV.NEWS", topt, msgid, "\x01REPLYADDR robot@srv.example.org",
                          reply_to, "\x01RFC-From: robot@srv.example.org", "\x01TZUTC: -0500",
                          "GROUP fido.talk", "1 first article"}) +
         ExpectedMessage("05 Jan 95  13:00:00", all, "Poster Name", "Topic",
                         {"AREA:TALK", topt, msgid, "\x01REPLYADDR poster@news.org", reply_to,
                          "\x01RFC-From: poster@news.org (Poster Name)",
                          "\x01Newsgroups: alt.unknown, fido.talk", "\x01TZUTC: 0000",
                          "Article text.", "---", " * Origin: Example Point (2:5020/1234.0)"}) +
         ExpectedMessage(
             "05 Jan 95  12:00:00", all, "Quoted", "Lost",
             {"AREA:BAD", "AREA:ALT.NOWHERE", "FROM: 2:5020/1234.0", "REASON: Unknown area tag",
              topt, msgid, "\x01REPLYADDR x@y.org", reply_to, "\x01RFC-From: x@y.org (Quoted)",
              "Lost text.", "---", " * Origin: Example Point (2:5020/1234.0)"}) +
         std::string(2, '\0');
}

TEST(ZeltaIn, WritesOnePacketPerUserWithAMailbox) {
  if (!e2e::HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  Gateway g;
  e2e::WriteFile(g.Box("ivan"), kIvanMailbox);
  e2e::WriteFile(g.Box("ivan.bak"), "older mail");
  e2e::WriteFile(g.Box("olga"), "");
  e2e::RunResult r = g.Run("IN");
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Output, kHead + kInLine + "  ivan: ....\n  petr: Ничего\n  olga: Ничего\n\n");
  // The mailboxes stay, emptied in place; the backup is a copy.
  EXPECT_EQ(e2e::ListFolder(g.dir / "uucp/mail/boxes"),
            (std::vector<std::string>{"ivan", "ivan.bak", "olga"}));
  EXPECT_EQ(e2e::ReadFile(g.Box("ivan.bak")), kIvanMailbox);
  EXPECT_EQ(e2e::ReadFile(g.Box("ivan")), "");
  EXPECT_EQ(e2e::ReadFile(g.Box("olga")), "");

  std::map<std::string, std::string> packets = g.Packets();
  ASSERT_EQ(packets.size(), 1u);
  std::vector<std::string> ivan_msgids;
  for (const auto& [name, bytes] : packets) {
    EXPECT_TRUE(IsPacketName(name, ".pkt")) << name;
    ParsedPacket parsed = test_support::ParsePacket(bytes);
    EXPECT_TRUE(parsed.WellFormed);
    EXPECT_EQ(MaskSerials(bytes), ExpectedIvanPacket());
    for (const auto& m : parsed.Messages)
      for (const std::string& line : m.Lines)
        if (line.compare(0, kMsgidPrefix.size(), kMsgidPrefix) == 0) ivan_msgids.push_back(line);
  }
  ASSERT_EQ(ivan_msgids.size(), 3u);  // the fourth is made from the Message-ID
  for (std::size_t i = 1; i < ivan_msgids.size(); ++i) EXPECT_NE(ivan_msgids[i], ivan_msgids[0]);

  // A second run finds no mail and leaves the backups alone.
  r = g.Run("in");
  EXPECT_EQ(r.Output, kHead + kInLine + "  ivan: Ничего\n  petr: Ничего\n  olga: Ничего\n\n");
  EXPECT_EQ(g.Packets().size(), 1u);
  EXPECT_EQ(e2e::ReadFile(g.Box("ivan.bak")), kIvanMailbox);
}

// Each pass has a new Gateway, so nothing carries over from the first run. The maps hold names and
// unmasked bytes, so packet names and MSGID serials must repeat as well.
TEST(ZeltaIn, WithAFixedClockTheSameMailboxGivesTheSameBytes) {
  if (!e2e::HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  std::vector<std::map<std::string, std::string>> runs;
  for (int i = 0; i < 2; ++i) {
    Gateway g;
    e2e::WriteFile(g.Box("ivan"), kIvanMailbox);
    g.Run("IN");
    runs.push_back(g.Packets());
  }
  // Without this check two runs that wrote nothing would compare as equal.
  ASSERT_EQ(runs[0].size(), 1u);
  EXPECT_EQ(runs[0], runs[1]);
}

TEST(ZeltaIn, HostileMailboxesStillGiveWellFormedPackets) {
  if (!e2e::HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  const std::string megabyte_line(1 << 20, 'm');
  std::string binary;
  // Takes all byte values but 0x1A, which is replaced by a NUL here and has a case of its own
  // below. The string holds NULs, line ends and the kludge byte 0x01.
  for (int i = 0; i < 256; ++i) binary += static_cast<char>(i == 0x1A ? 0 : i);
  const struct {
    const char* Name;
    std::string Mailbox;
    // The number of messages the mailbox must be cut into, checked both as dots on the console and
    // in the packet. Text before the first separator counts as a message, which is why the first
    // case gives 2.
    std::size_t Messages;
  } cases[] = {
      {"no first separator", "Subject: a\n\nbody\n\nFrom b\nSubject: b\n\nx\n", 2},
      {"binary bytes", "From a\n" + binary + "\n\n" + binary + "\n\nFrom b\n\x01\x8D:\n\n\0\0\n",
       2},
      {"megabyte lines", "From a\nSubject: " + megabyte_line + "\n\n" + megabyte_line + "\n", 1},
      {"Ctrl-Z in the middle", "From a\nSubject: a\n\nx\n\nFrom b\n\nhalf\x1Arest\n\nFrom c\n\n",
       3},
      {"headers without values", "From a\nFrom:\nSubject:\nNewsgroups:\nDate:\n\nx\n", 1},
      {"From of one bracket", "From a\nFrom: (\n\n\nFrom b\nFrom: <\n\n", 2},
  };
  for (const auto& c : cases) {
    // A new gateway for each case keeps the in folder down to the one packet that is checked
    // below.
    Gateway g;
    e2e::WriteFile(g.Box("ivan"), c.Mailbox);
    e2e::RunResult r = g.Run("IN");
    EXPECT_EQ(r.ExitCode, 0) << c.Name;
    EXPECT_EQ(r.Output, kHead + kInLine + "  ivan: " + std::string(c.Messages, '.') +
                            "\n  petr: Ничего\n  olga: Ничего\n\n")
        << c.Name;
    std::map<std::string, std::string> packets = g.Packets();
    ASSERT_EQ(packets.size(), 1u) << c.Name;
    ParsedPacket parsed = test_support::ParsePacket(packets.begin()->second);
    EXPECT_TRUE(parsed.WellFormed) << c.Name;
    EXPECT_EQ(parsed.Messages.size(), c.Messages) << c.Name;
    for (const auto& m : parsed.Messages) {
      // The length limits apply to what the packet holds, so the subject of a megabyte must arrive
      // cut to 71 characters at most.
      EXPECT_LE(m.ToName.size(), 35u) << c.Name;
      EXPECT_LE(m.FromName.size(), 35u) << c.Name;
      EXPECT_LE(m.Subject.size(), 71u) << c.Name;
      // Only the gate's own lines may be kludges.
      for (const std::string& line : m.Lines) {
        if (line.empty() || line[0] != '\x01') continue;
        // Takes the name between the 0x01 and the first space, colon included: in "\x01MSGID: x"
        // the space is at index 7, so 6 characters are taken and give "MSGID:". Without a space
        // the rest of the line is taken. The entries of kGateKludges therefore carry a colon just
        // where the gate writes one.
        std::string name = line.substr(1, line.find(' ') - 1);
        EXPECT_TRUE(kGateKludges.count(name)) << c.Name << ": " << line;
      }
    }
  }
}

// Many messages, each cut and counted; the MSGID serials (32 a second of the
// fake clock) set the pace here, so the large mailboxes are left to the bench.
TEST(ZeltaIn, ThousandsOfMessages) {
  if (!e2e::HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  Gateway g;
  std::string mailbox;
  constexpr std::size_t kCount = 2000;
  for (std::size_t i = 0; i < kCount; ++i)
    mailbox += "From a\nFrom: a@b.org\nSubject: " + std::to_string(i) + "\n\nx\n\n";
  e2e::WriteFile(g.Box("ivan"), mailbox);
  e2e::RunResult r = g.Run("IN");
  EXPECT_EQ(r.ExitCode, 0);
  // The text before the dots and the newline after them fix their number at exactly 2000.
  EXPECT_NE(r.Output.find("  ivan: " + std::string(kCount, '.') + "\n"), std::string::npos);
  std::map<std::string, std::string> packets = g.Packets();
  ASSERT_EQ(packets.size(), 1u);
  ParsedPacket parsed = test_support::ParsePacket(packets.begin()->second);
  EXPECT_TRUE(parsed.WellFormed);
  ASSERT_EQ(parsed.Messages.size(), kCount);
  // The last subject must be 1999, so the messages kept their order to the end of the mailbox.
  EXPECT_EQ(parsed.Messages.back().Subject, std::to_string(kCount - 1));
}

// Both directions in one run, with the export first, as the order of the console sections shows.
TEST(ZeltaOutIn, ExportsThenImports) {
  if (!e2e::HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  Gateway g;
  test_support::TestMessage out;
  // The TO: line at the start of the text names the Internet recipient, and the empty line after
  // it separates it from the mail's own text.
  out.Text = "\x01MSGID: 2:5020/1234.1 1\rTO: ann@b.org\r\rReply text\r";
  e2e::WriteFile(g.dir / "ivan_out/00000001.pkt",
                 test_support::PacketBytes({2, 5020, 1234, 1}, {2, 5020, 1234, 0}, {out}));
  e2e::WriteFile(g.Box("ivan"), kIvanMailbox);
  e2e::RunResult r = g.Run("OutIn");
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Output, kHead + "Из Fido в INTERNET\n  ivan: .\n  petr: Ничего\n  olga: Ничего\n\n" +
                          kInLine + "  ivan: ....\n  petr: Ничего\n  olga: Ничего\n\n");
  EXPECT_EQ(e2e::ListFolder(g.dir / "spool"), (std::vector<std::string>{"0001.args", "0001.mail"}));
  EXPECT_NE(e2e::ReadFile(g.dir / "spool/0001.mail").find("Reply text"), std::string::npos);
  // An exported packet must be gone from the out folder, or the next run would send it again.
  EXPECT_EQ(e2e::ListFolder(g.dir / "ivan_out"), std::vector<std::string>{});
  std::map<std::string, std::string> packets = g.Packets();
  ASSERT_EQ(packets.size(), 1u);
  // The import must give the same packet as a run with IN alone, apart from the serials.
  EXPECT_EQ(MaskSerials(packets.begin()->second), ExpectedIvanPacket());
}

}  // namespace

namespace {

// A message as the tosser sees it: its four strings, its kludges (without
// the MSGID serial) and its text lines.
struct Arrived {
  std::string Date;
  std::string To;
  std::string From;
  std::string Subject;
  // Lines without a leading 0x01, in packet order. An AREA: line would land here as well.
  std::vector<std::string> Text;
  // The remaining kludges in packet order, with their leading 0x01 kept.
  std::vector<std::string> Kludges;
  // Compares all six members, so the order of text lines and kludges matters.
  bool operator==(const Arrived&) const = default;
};

// Used by GoogleTest to print a failed comparison. Lines are cut to 60 characters so that the
// 10,000-byte case stays readable, and a kludge is printed without its 0x01.
std::ostream& operator<<(std::ostream& out, const Arrived& m) {
  out << "[" << m.Date << "|" << m.To << "|" << m.From << "|" << m.Subject << "]";
  for (const std::string& line : m.Text) out << " {" << line.substr(0, 60) << "}";
  for (const std::string& line : m.Kludges) out << " <" << line.substr(1, 60) << ">";
  return out;
}

std::vector<Arrived> ArrivedMessages(const ParsedPacket& packet) {
  std::vector<Arrived> messages;
  for (const test_support::ParsedMessage& m : packet.Messages) {
    Arrived a{m.DateTime, m.ToName, m.FromName, m.Subject, {}, {}};
    // The text ends with CR and the NUL: the last piece is empty.
    for (std::size_t i = 0; i + 1 < m.Lines.size(); ++i) {
      const std::string& line = m.Lines[i];
      // The prefix "\x01REPLY" drops REPLYADDR and REPLYTO as well as REPLY:, so the expected
      // messages need not list them.
      if (!line.starts_with('\x01'))
        a.Text.push_back(line);
      else if (!line.starts_with(kMsgidPrefix) && !line.starts_with("\x01TOPT") &&
               !line.starts_with("\x01REPLY"))
        a.Kludges.push_back(line);
    }
    messages.push_back(a);
  }
  return messages;
}

// Expects a fresh Gateway, since packets of an earlier run would be counted too.
std::vector<Arrived> ImportedMessages(Gateway& g, const std::string& mailbox) {
  e2e::WriteFile(g.Box("ivan"), mailbox);
  e2e::RunResult r = g.Run("IN");
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  std::map<std::string, std::string> packets = g.Packets();
  // Returns an empty list unless there is exactly one packet, so the caller's comparison fails
  // instead of begin() being read from an empty map. ASSERT cannot be used here, because it needs
  // a function that returns void.
  if (packets.size() != 1) return {};
  ParsedPacket parsed = test_support::ParsePacket(packets.begin()->second);
  EXPECT_TRUE(parsed.WellFormed);
  return ArrivedMessages(parsed);
}

// The headers must each end with a newline, and the function adds the blank line after them. For
// another Letter to follow, the text must end with a blank line: an empty body has the one after
// the headers, any other body must bring its own.
std::string Letter(const std::string& envelope, const std::string& headers,
                   const std::string& body) {
  return "From " + envelope + "\nFrom: a@b.org\n" + headers + "\n" + body;
}

// tzutc: the TZUTC kludge's value, after the other kludges (empty: none).
Arrived Netmail(const std::string& date, const std::string& subject, std::vector<std::string> text,
                std::vector<std::string> kludges = {}, const std::string& tzutc = "0300") {
  kludges.insert(kludges.begin(), "\x01RFC-From: a@b.org");
  if (!tzutc.empty()) kludges.push_back("\x01TZUTC: " + tzutc);
  return {date, "Ivan Petrov", "a@b.org", subject, std::move(text), std::move(kludges)};
}

TEST(ZeltaIn, EveryMessageOfTheCutsArrivesWhole) {
  if (!e2e::HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  const std::string env = "a@b.org Tue Dec 22 09:00:00 2026";
  const std::string dated = "Date: Tue, 22 Dec 2026 08:00:00 +0300\n";
  const std::string line10k(10000, 'w');
  const std::string subject300(300, 's');
  const std::string now = "22 Dec 26  10:00:";  // the fake clock, to the minute
  const struct {
    const char* Name;
    std::string Mailbox;
    std::vector<Arrived> Messages;
  } cases[] = {
      {"a header-only message before another",
       Letter(env, dated + "Subject: one\n", "") + Letter(env, dated + "Subject: two\n", "b\n"),
       {Netmail("22 Dec 26  08:00:00", "one", {}), Netmail("22 Dec 26  08:00:00", "two", {"b"})}},
      {"Ctrl-Z in a body",
       Letter(env, dated + "Subject: z\n",
              "be\x1a"
              "fore\n\x1a\n\n") +
           Letter(env, dated + "Subject: after\n", "x\n"),
       {Netmail("22 Dec 26  08:00:00", "z",
                {"be\x1a"
                 "fore",
                 "\x1a"}),
        Netmail("22 Dec 26  08:00:00", "after", {"x"})}},
      {"a 10,000-byte line",
       Letter(env, dated + "Subject: long\n", line10k + "\nend\n"),
       {Netmail("22 Dec 26  08:00:00", "long", {line10k, "end"})}},
      {"From quoting",
       Letter(env, dated + "Subject: q\n", ">From here\n>>From there\n>Fromage\n"),
       {Netmail("22 Dec 26  08:00:00", "q", {"From here", ">From there", ">Fromage"})}},
      {"Subject:x and tabs",
       Letter(env, dated + "Subject:x\tand\n\ty\n", "b\n"),
       {Netmail("22 Dec 26  08:00:00", "x and y", {"b"})}},
      {"a long subject whole in its kludge",
       Letter(
           env,
           dated + "Subject: " + subject300.substr(0, 100) + "\n " + subject300.substr(100) + "\n",
           ""),
       {Netmail("22 Dec 26  08:00:00", subject300.substr(0, 71), {},
                {"\x01Subject: " + subject300.substr(0, 100) + " " + subject300.substr(100)})}},
      {"RFC 822 with a European zone name",
       Letter(env, "Date: Tue, 22 Dec 2026 08:00:00 CET\nSubject: d\n", ""),
       {Netmail("22 Dec 26  10:00:00", "d", {}, {}, "0100")}},
      {"a zone west of universal time, and a leap second",
       Letter(env, "Date: Tue, 22 Dec 2026 08:00:60 -0530\nSubject: d\n", ""),
       {Netmail("22 Dec 26  16:30:59", "d", {}, {}, "-0530")}},
      {"ISO 8601",
       Letter(env, "Date: 2026-12-22T05:30:00Z\nSubject: d\n", ""),
       {Netmail("22 Dec 26  08:30:00", "d", {}, {}, "0000")}},
      {"no Date: the envelope's",
       Letter(env, "Subject: d\n", ""),
       {Netmail("22 Dec 26  09:00:00", "d", {}, {}, "")}},
      {"an unreadable Date: the envelope's",
       Letter(env, "Date: soon\nSubject: d\n", ""),
       {Netmail("22 Dec 26  09:00:00", "d", {}, {}, "")}},
  };
  for (const auto& c : cases) {
    Gateway g;
    EXPECT_EQ(ImportedMessages(g, c.Mailbox), c.Messages) << c.Name;
  }
  // Neither a date nor an envelope date: the time of the import.
  Gateway g;
  std::vector<Arrived> undated = ImportedMessages(g, Letter("a@b.org", "Subject: d\n", ""));
  ASSERT_EQ(undated.size(), 1u);
  EXPECT_EQ(undated[0].Date.substr(0, now.size()), now);
  EXPECT_EQ(undated[0].Date.size(), 19u);
}

}  // namespace

namespace {

TEST(ZeltaIn, AMailboxHeldTooLongIsLeftForTheNextRun) {
  if (!e2e::HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  Gateway g;
  e2e::WriteFile(g.Box("ivan"), kIvanMailbox);
  // A live holder: this process.
  e2e::WriteFile(g.Box("ivan.lock"), std::to_string(getpid()) + "\n");
  // The minute's wait passes a hundred times faster on this clock.
  e2e::RunResult r =
      e2e::Run({"faketime", "-f", "+0 x100", ZELTA_BIN, "IN"}, g.dir / "run", ImportEnvironment(g));
  EXPECT_EQ(r.ExitCode, 75);
  EXPECT_EQ(r.Output,
            kHead + kInLine + "  ivan: ящик занят, пропускаю\n  petr: Ничего\n  olga: Ничего\n\n");
  EXPECT_EQ(e2e::ReadFile(g.Box("ivan")), kIvanMailbox);
  EXPECT_TRUE(g.Packets().empty());
}

// The packet holds the mail already: without a backup the mail still leaves
// the mailbox, or the next run would import it again.
TEST(ZeltaIn, ABackupThatCannotBeWrittenStillEmptiesTheMailbox) {
  if (!e2e::HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  Gateway g;
  e2e::WriteFile(g.Box("ivan"), kIvanMailbox);
  e2e::WriteFile(g.Box("olga"), kIvanMailbox);
  std::filesystem::create_directories(g.Box("ivan.bak") + "/taken");
  e2e::RunResult r = g.Run("IN");
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Output, kHead + kInLine + "  ivan: ....Как записать " + g.Box("ivan.bak") +
                          "? (Permission denied)\n  petr: Ничего\n  olga: ....\n\n");
  EXPECT_EQ(e2e::ReadFile(g.Box("ivan")), "");
  EXPECT_EQ(e2e::ReadFile(g.Box("olga.bak")), kIvanMailbox);
  EXPECT_EQ(e2e::ListFolder(g.dir / "uucp/mail/boxes"),
            (std::vector<std::string>{"ivan", "ivan.bak", "olga", "olga.bak"}));
  EXPECT_EQ(PacketSubjects(g),
            (std::map<std::string, int>{{"Hello", 2}, {"Lists", 2}, {"Topic", 2}, {"Lost", 2}}));
}

// A small file system of its own for the in-folder: only root can make one.
// With a CHARSET the packet is written while other threads still cut and
// convert messages.
TEST(ZeltaIn, AFullDiskLeavesTheMailboxAndNoPacket) {
  if (!e2e::HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a small tmpfs";
  for (const char* extra : {"", "CHARSET UTF-8\n"}) {
    SCOPED_TRACE(extra);
    Gateway g(extra);
    if (mount("tmpfs", (g.dir / "in").c_str(), "tmpfs", 0, "size=64k") != 0)
      GTEST_SKIP() << "cannot mount a tmpfs here";
    const std::string mailbox = ManyMessages();
    e2e::WriteFile(g.Box("ivan"), mailbox);
    e2e::RunResult r = g.Run("IN");
    const std::vector<std::string> left = e2e::ListFolder(g.dir / "in");
    umount((g.dir / "in").c_str());
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_NE(r.Output.find("Ошибка работы с \""), std::string::npos) << r.Output;
    EXPECT_TRUE(r.Output.ends_with("\n")) << r.Output;
    EXPECT_EQ(e2e::ReadFile(g.Box("ivan")), mailbox);
    EXPECT_FALSE(e2e::Exists(g.Box("ivan.lock")));
    for (const std::string& name : left) EXPECT_FALSE(name.ends_with(".pkt")) << name;
  }
}

}  // namespace
