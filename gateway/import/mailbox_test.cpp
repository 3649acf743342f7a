#include "gateway/import/mailbox.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/test_support.h"

namespace zelta {
namespace {

using common::ShortString;

constexpr LineCopy kCopy{0x8D, 0x48, 0x01, '@', '\n'};

std::string Copied(const std::string& line) {
  std::string out;
  for (char c : line) {
    if (c == '\0') continue;
    bool replaced = static_cast<std::uint8_t>(c) == kCopy.Replaced;
    out += replaced ? static_cast<char>(kCopy.Replacement) : c;
  }
  if (!out.empty() && static_cast<std::uint8_t>(out[0]) == kCopy.LeadReplaced)
    out[0] = static_cast<char>(kCopy.LeadReplacement);
  return out;
}

// The body as ReadBodyText gives it with the given room, as "|" and a line
// per line.
std::string BodyText(Mailbox& mailbox, std::size_t room) {
  std::vector<std::uint8_t> out(room);
  std::string text;
  bool more = true;
  while (more) {
    std::size_t size = 0;
    more = mailbox.ReadBodyText(kCopy, out.data(), room, &size);
    EXPECT_LE(size, room);
    text.append(reinterpret_cast<const char*>(out.data()), size);
  }
  std::string lines;
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines += "|" + text.substr(start, end - start);
  return lines;
}

// Each message as its subject followed by "|" and a body line per line. The
// mailbox is read again as copied text, in the least room and in more,
// which must give the same lines with the copy's changes.
std::vector<std::string> Cut(const std::string& bytes) {
  platform::testing::TestFolder dir;
  platform::testing::WriteBytes(dir / "box", bytes);
  const std::size_t rooms[] = {0, Mailbox::kTextRoom, 1024};
  std::vector<std::string> messages[3];
  for (int pass = 0; pass < 3; ++pass) {
    Mailbox mailbox;
    EXPECT_TRUE(mailbox.Open(ShortString(dir / "box")));
    mailbox.SkipLine();
    while (!mailbox.AtEnd()) {
      std::string m = mailbox.ReadHeaders().Subject.str();
      if (pass == 0) {
        ShortString line;
        while (mailbox.ReadBodyLine(&line)) m += "|" + Copied(line.str());
      } else {
        m += BodyText(mailbox, rooms[pass]);
      }
      messages[pass].push_back(m);
    }
    EXPECT_FALSE(mailbox.Failed());
  }
  EXPECT_EQ(messages[0], messages[1]);
  EXPECT_EQ(messages[0], messages[2]);
  return messages[0];
}

struct CutCase {
  const char* Name;
  std::string Bytes;
  std::vector<std::string> Messages;
};

TEST(Mailbox, CutsIntoMessagesAtSeparatorsAfterEmptyLines) {
  const std::string x300(300, 'x');
  const CutCase cases[] = {
      {"CR LF", "From a\r\nSubject: one\r\n\r\nb1\r\n\r\nFrom b\r\nSubject: two\r\n\r\nb2\r\n",
       {"one|b1", "two|b2"}},
      {"LF", "From a\nSubject: one\n\nb1\n\nFrom b\nSubject: two\n\nb2\n", {"one|b1", "two|b2"}},
      {"CR", "From a\rSubject: one\r\rb1\r\rFrom b\rSubject: two\r\rb2", {"one|b1", "two|b2"}},
      {"mixed ends", "From a\nSubject: s\n\na\r\r\nb\n\rc", {"s|a||b||c"}},
      {"first line is whatever", "junk\nSubject: s\n\nb\n", {"s|b"}},
      {"From inside a body", "From a\nSubject: s\n\nFrom here\nx\nFrom there\n",
       {"s|From here|x|From there"}},
      {"From right after the headers", "From a\nSubject: s\n\nFrom b\nSubject: t\n",
       {"s|From b|Subject: t"}},
      {"not quite a separator", "From a\nSubject: s\n\nb\n\nfrom x\n\nFromx\n",
       {"s|b||from x||Fromx"}},
      {"two empty lines kept as one", "From a\nSubject: s\n\nb\n\n\nFrom b\nSubject: t\n\nc\n",
       {"s|b|", "t|c"}},
      {"three empty lines kept as two", "From a\nSubject: s\n\nb\n\n\n\nFrom b\n\n", {"s|b||", ""}},
      {"two empty lines at the end", "From a\nSubject: s\n\nb\n\n\n", {"s|b|"}},
      {"one empty line at the end", "From a\nSubject: s\n\nb\n\n", {"s|b"}},
      {"empty first body line", "From a\nSubject: s\n\n\nb\n", {"s||b"}},
      {"headers up to the end", "From a\nSubject: s", {"s"}},
      {"separator at the very end", "From a\nSubject: s\n\nb\n\nFrom b\n", {"s|b"}},
      {"empty", "", {}},
      {"only a separator", "From a\n", {}},
      {"Ctrl-Z ends the file", "From a\nSubject: s\n\nb1\nb\x1a" "2\n\nFrom c\nSubject: t\n",
       {"s|b1|b"}},
      {"Ctrl-Z after CR", "From a\nSubject: s\n\nb1\r\x1a\nmore", {"s|b1"}},
      {"long line cut", "From a\nSubject: s\n\n" + x300 + "\nnext\n",
       {"s|" + std::string(255, 'x') + "|next"}},
      {"NUL bytes dropped, 0x8D replaced", std::string("From a\nSubject: s\n\nb\0c\x8d\n", 24),
       {"s|bcH"}},
      {"a leading 0x01 replaced, after NULs", std::string("From a\n\n\x01x\x01\n\0\x01y\n", 16),
       {"|@x\x01|@y"}},
  };
  for (const CutCase& c : cases) EXPECT_EQ(Cut(c.Bytes), c.Messages) << c.Name;
}

TEST(Mailbox, LongLinesAcrossTheBufferEnd) {
  // Lines that straddle the read buffer, a CR LF split by it, and a line
  // longer than the buffer.
  std::string bytes = "From a\nSubject: s\n\n";
  bytes += std::string(Mailbox::kBufferSize - bytes.size() - 1, 'y') + "\r\nz\n";
  bytes += std::string(Mailbox::kBufferSize * 2, 'w') + "\nend";
  std::vector<std::string> messages = Cut(bytes);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "s|" + std::string(255, 'y') + "|z|" + std::string(255, 'w') + "|end");
}

TEST(Mailbox, LineEndsAtEveryPlaceAmongControlAndHighBytes) {
  // Bytes just below and above the line ends, NUL and high bytes in front
  // of the end, which falls at every place of a 32-byte vector.
  const std::string noise("a\t\x01\x19\x1b\x80\xff\0\x1c\x9a\x8d", 11);
  std::vector<std::size_t> lengths;
  for (std::size_t length = 1; length <= 70; ++length) lengths.push_back(length);
  for (std::size_t length = 236; length <= 275; ++length) lengths.push_back(length);
  for (std::size_t length : lengths) {
    std::string line;
    for (std::size_t i = 0; i < length; ++i) line += noise[i % noise.size()];
    for (char end : {'\r', '\n', '\x1a'}) {
      std::string kept = Copied(line.substr(0, ShortString::kCapacity));
      std::vector<std::string> expected = {"|" + kept + (end == '\x1a' ? "" : "|tail")};
      EXPECT_EQ(Cut("From a\n\n" + line + end + "tail\n"), expected)
          << length << " bytes, end " << static_cast<int>(end);
    }
  }
}

std::string Render(const MailHeaders& h) {
  return "F=" + h.From.str() + " T=" + h.To.str() + " S=" + h.Subject.str() + " D=" +
         h.Date.str() + " O=" + h.Organization.str() + " N=" + h.Newsgroups.str();
}

MailHeaders HeadersOf(const std::string& block) {
  platform::testing::TestFolder dir;
  platform::testing::WriteBytes(dir / "box", "From x\n" + block);
  Mailbox mailbox;
  EXPECT_TRUE(mailbox.Open(ShortString(dir / "box")));
  mailbox.SkipLine();
  return mailbox.ReadHeaders();
}

TEST(Mailbox, ReadsTheSixHeaders) {
  const struct {
    std::string Block;
    std::string Expected;
  } cases[] = {
      {"From: a\nTo: b\nSubject: c\nDate: d\nOrganization: e\nNewsgroups: f\n\nbody: x\n",
       "F=a T=b S=c D=d O=e N=f"},
      {"fRoM: a\nsubject:xyz\nNEWSGROUPS:  g\n", "F=a T= S=yz D= O= N= g"},
      {"Subject: one\nSubject: two\n", "F= T= S=two D= O= N="},
      {"Subject:\nFrom\nReply-To: x\nMessage-ID: <y>\n: z\n", "F= T= S= D= O= N="},
      {"Subject: long\n  and folded\n\tonce more\nX-Other: a\n more\n", "F= T= S=long  and folded\tonce more D= O= N="},
      {" leading continuation\nTo: t\n", "F= T=t S= D= O= N="},
      {"Newsgroups: a.b,\n c.d\nNo colon here\n e\n", "F= T= S= D= O= N=a.b, c.d"},
      {"From: a\n\nSubject: body\n", "F=a T= S= D= O= N="},
      // Names near the kept ones, and a colon beyond the longest kept name.
      {"Organizations: n\nXrom: n\nFROM-: n\nfrom : n\nDate:: n\nOrganizatioN: y\n",
       "F= T= S= D= n O=y N="},
      {"To-long-for-a-kept-name: a: b\nSUBJECT :x\nT\xcf: z\n", "F= T= S= D= O= N="},
  };
  for (const auto& c : cases) EXPECT_EQ(Render(HeadersOf(c.Block)), c.Expected) << c.Block;
}

TEST(Mailbox, FoldedValuesAreCutAt255) {
  MailHeaders h = HeadersOf("Subject: " + std::string(200, 's') + "\n " + std::string(200, 't') +
                            "\n");
  EXPECT_EQ(h.Subject.str(), std::string(200, 's') + " " + std::string(54, 't'));
}

TEST(Mailbox, KeepsTheIdentityHeadersUnfolded) {
  MailHeaders h = HeadersOf(
      "message-id: <a@b.c>\nIn-Reply-To: <p@b.c>\n (comment)\nREFERENCES: <r1@b.c>\n\t<r2@b.c>\n"
      "\nMessage-ID: <body@x>\n");
  EXPECT_EQ(h.MessageId, "<a@b.c>");
  EXPECT_EQ(h.InReplyTo, "<p@b.c> (comment)");
  EXPECT_EQ(h.References, "<r1@b.c>\t<r2@b.c>");
}

// The parent's id ends the References list: a long list keeps its end.
TEST(Mailbox, LongReferencesKeepTheirLastBytes) {
  std::string ids;
  for (int i = 0; i < 30; ++i) ids += " <id" + std::to_string(i) + "@example.org>\n";
  MailHeaders folded = HeadersOf("References:" + ids + " <last@example.org>\n");
  ASSERT_EQ(folded.References.size(), 255u);
  EXPECT_TRUE(folded.References.view().ends_with("<id29@example.org> <last@example.org>"));
  MailHeaders one_line = HeadersOf("References: <x>\n" + ids + "References: <only@x>\n");
  EXPECT_EQ(one_line.References, "<only@x>");
}

TEST(Mailbox, AMissingFileDoesNotOpen) {
  platform::testing::TestFolder dir;
  Mailbox mailbox;
  EXPECT_FALSE(mailbox.Open(ShortString(dir / "nobody")));
  EXPECT_TRUE(mailbox.AtEnd());
  EXPECT_FALSE(mailbox.Open(ShortString(dir.Path())));
}

TEST(Mailbox, AReadFailureEndsTheFileAndIsKept) {
  // Reading the process's own memory at offset 0 fails with EIO.
  platform::testing::TestFolder dir;
  std::filesystem::create_symlink("/proc/self/mem", dir / "box");
  Mailbox mailbox;
  if (!mailbox.Open(ShortString(dir / "box"))) GTEST_SKIP() << "no /proc/self/mem";
  EXPECT_TRUE(mailbox.AtEnd());
  EXPECT_TRUE(mailbox.Failed());
}

TEST(IsSeparatorLine, ExactlyFromAndABlank) {
  EXPECT_TRUE(IsSeparatorLine("From "));
  EXPECT_TRUE(IsSeparatorLine("From uucp Thu Jan  5 12:00:00 1995"));
  EXPECT_FALSE(IsSeparatorLine("From"));
  EXPECT_FALSE(IsSeparatorLine("from x"));
  EXPECT_FALSE(IsSeparatorLine(">From x"));
  EXPECT_FALSE(IsSeparatorLine("From:x"));
}

}  // namespace
}  // namespace zelta
